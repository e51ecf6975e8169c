// Crisp edges: hard edges land on whole pixels, the picture moves by at most half a pixel, and no halo.
#include "analytic_picture.h"
#include "codecs/svg_renderer.h"
#include "imaging/crisp.h"
#include "imaging/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace tessarine::imaging {
namespace {

struct Bgra {
    std::uint8_t b, g, r, a;
};

constexpr Bgra kTransparent { 0, 0, 0, 0 };
constexpr Bgra kTeal { 160, 128, 0, 255 };
constexpr Bgra kRed { 0, 0, 255, 255 };
constexpr Bgra kYellow { 0, 255, 255, 255 };

Bgra pixelAt(const Image& image, int x, int y)
{
    const auto* p = image.row(y) + static_cast<std::size_t>(x) * Image::kBytesPerPixel;
    return { p[0], p[1], p[2], p[3] };
}

// side x side of ground with the square [from, from + length) of ink.
Image squareOn(int side, int from, int length, Bgra ink, Bgra ground)
{
    Image image(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool inside = x >= from && x < from + length && y >= from && y < from + length;
            std::memcpy(image.row(y) + static_cast<std::size_t>(x) * Image::kBytesPerPixel,
                inside ? &ink : &ground, sizeof(Bgra));
        }
    return image;
}

int partlyCovered(const Image& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += pixelAt(image, x, y).a > 0 && pixelAt(image, x, y).a < 255;
    return count;
}

// Where the coverage is centred, in pixels.
std::pair<double, double> centroid(const Image& image)
{
    double sum = 0, x0 = 0, y0 = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double a = pixelAt(image, x, y).a;
            sum += a;
            x0 += a * (x + 0.5);
            y0 += a * (y + 0.5);
        }
    return { x0 / sum, y0 / sum };
}

// The fixture: 192 x 192 with a square of 96 from 45, so at 16, 24 and 32 its edges fall between pixels
// (at 3.75, 5.625 and 7.5) while its side is whole (8, 12 and 16).
const Image& hardEdged()
{
    static const Image image = squareOn(192, 45, 96, kTeal, kTransparent);
    return image;
}

TEST(CrispEdges, HalvesThePartlyCoveredPixelsMovingAtMostHalfAPixel)
{
    for (const int side : { 16, 24, 32 }) {
        const Image plain = scaleToFit(hardEdged(), side, side).value();
        const PixelSize size[] = { { side, side } };
        const Image crisp = scaleToSizes(hardEdged(), size, { .crisp = true }).value().front();
        EXPECT_LE(2 * partlyCovered(crisp), partlyCovered(plain))
            << side << ": " << partlyCovered(crisp) << " against " << partlyCovered(plain);
        // Half a pixel, and what rounding the alpha to 8 bits moves the centre by.
        const auto [px, py] = centroid(plain);
        const auto [cx, cy] = centroid(crisp);
        EXPECT_LE(std::abs(cx - px), 0.51) << side;
        EXPECT_LE(std::abs(cy - py), 0.51) << side;
    }
}

// A one-colour shape keeps its colour to its very edge; between two colours every pixel stays between them.
TEST(CrispEdges, AddsNoHalo)
{
    const Image oneColour = squareOn(192, 45, 96, kTeal, kTransparent);
    const Image twoColours = squareOn(192, 45, 96, kRed, kYellow);
    for (const int side : { 16, 24, 32, 48 }) {
        const PixelSize size[] = { { side, side } };
        const Image shape = scaleToSizes(oneColour, size, { .crisp = true }).value().front();
        const Image pair = scaleToSizes(twoColours, size, { .crisp = true }).value().front();
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const Bgra p = pixelAt(shape, x, y);
                if (p.a > 0) {
                    EXPECT_NEAR(p.b, kTeal.b, 1) << side << " at " << x << "," << y;
                    EXPECT_NEAR(p.g, kTeal.g, 1) << side << " at " << x << "," << y;
                    EXPECT_EQ(p.r, kTeal.r) << side << " at " << x << "," << y;
                }
                const Bgra q = pixelAt(pair, x, y);
                EXPECT_EQ(q.b, 0) << side << " at " << x << "," << y;
                EXPECT_EQ(q.r, 255) << side << " at " << x << "," << y;
                EXPECT_EQ(q.a, 255) << side << " at " << x << "," << y;
            }
    }
}

// Soft artwork has no edges to place: a blurred blob stays where plain scaling puts it, near enough.
TEST(CrispEdges, ChangesSoftArtworkLittle)
{
    constexpr int kSide = 192;
    Image blob(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double r2 = std::pow(x + 0.5 - 101, 2) + std::pow(y + 0.5 - 89, 2);
            const Bgra p { kTeal.b, kTeal.g, kTeal.r,
                static_cast<std::uint8_t>(std::lround(255 * std::exp(-r2 / 3200))) };
            std::memcpy(blob.row(y) + static_cast<std::size_t>(x) * Image::kBytesPerPixel, &p, sizeof p);
        }
    for (const int side : { 16, 24, 32, 48 }) {
        const PixelSize size[] = { { side, side } };
        EXPECT_GE(test::premultipliedPsnr(scaleToFit(blob, side, side).value(),
                      scaleToSizes(blob, size, { .crisp = true }).value().front()),
            40.0)
            << side;
    }
}

// Sharpening on its own, on the no-halo fixtures scaled plainly so that their edges lie between pixels:
// sharper, yet every premultiplied channel stays within its 3 x 3 neighbourhood's range in the input (one
// unit for rounding), a one-colour shape keeps its colour and two colours stay between them.
TEST(CrispEdges, SharpeningNeverOvershootsItsNeighbours)
{
    const auto premultiplied = [](const Image& image, int x, int y, int channel) {
        const Bgra p = pixelAt(image, x, y);
        const std::uint8_t values[] = { p.b, p.g, p.r, p.a };
        return channel == 3 ? p.a : values[channel] * p.a / 255.0;
    };
    const Image oneColour = squareOn(192, 45, 96, kTeal, kTransparent);
    const Image twoColours = squareOn(192, 45, 96, kRed, kYellow);
    for (const int side : { 16, 24, 40 }) {
        for (const Image* fixture : { &oneColour, &twoColours }) {
            const Image plain = scaleToFit(*fixture, side, side).value();
            const Image sharp = sharpenedLightly(plain);
            EXPECT_GT(edgeEnergy(sharp, Axis::X), 1.05 * edgeEnergy(plain, Axis::X)) << side;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    for (int channel = 0; channel < 4; ++channel) {
                        double low = 255, high = 0;
                        for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, side - 1); ++ny)
                            for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, side - 1); ++nx) {
                                low = std::min(low, premultiplied(plain, nx, ny, channel));
                                high = std::max(high, premultiplied(plain, nx, ny, channel));
                            }
                        const double value = premultiplied(sharp, x, y, channel);
                        EXPECT_TRUE(value >= low - 1 && value <= high + 1)
                            << side << " at " << x << "," << y << " channel " << channel;
                    }
                    const Bgra p = pixelAt(sharp, x, y);
                    if (fixture == &oneColour && p.a > 0) {
                        EXPECT_NEAR(p.b, kTeal.b, 1) << side << " at " << x << "," << y;
                        EXPECT_NEAR(p.g, kTeal.g, 1) << side << " at " << x << "," << y;
                    }
                    if (fixture == &twoColours) {
                        EXPECT_TRUE(p.b == 0 && p.r == 255 && p.a == 255) << side << " at " << x << "," << y;
                    }
                }
        }
    }
}

// A vector with edges between pixels gets the same placement.
TEST(CrispEdges, AppliesToVectors)
{
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="192" height="192">
        <rect x="45" y="45" width="96" height="96" fill="#008080"/></svg>)";
    auto loaded = codecs::loadSvg(std::as_bytes(std::span(svg.data(), svg.size())));
    ASSERT_TRUE(loaded.ok()) << loaded.detail();
    const PixelSize sizes[] = { { 16, 16 }, { 24, 24 }, { 32, 32 } };
    const auto plain = codecs::renderSvgToSizes(loaded.value(), sizes).value();
    const auto crisp = codecs::renderSvgToSizes(loaded.value(), sizes, { .crisp = true }).value();
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        EXPECT_LE(2 * partlyCovered(crisp[i]), partlyCovered(plain[i])) << sizes[i].width;
        EXPECT_LE(std::abs(centroid(crisp[i]).first - centroid(plain[i]).first), 0.51) << sizes[i].width;
    }
}

} // namespace
} // namespace tessarine::imaging
