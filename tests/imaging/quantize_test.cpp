// Palette pictures: exact colours where they fit, black for hidden pixels, a close palette where they do not.
#include "imaging/quantize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace tessarine::imaging {
namespace {

void setPixel(Image& image, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    std::uint8_t* p = image.row(y) + x * Image::kBytesPerPixel;
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
}

PaletteColour colourAt(const Quantized& q, const Image& image, int x, int y)
{
    return q.palette.at(q.indices.at(static_cast<std::size_t>(y * image.width() + x)));
}

TEST(Quantize, FewColoursComeThroughExactlyAndHiddenPixelsTakeBlack)
{
    // Alpha 127 is hidden, 128 visible: the icon mask's threshold.
    Image image(4, 1);
    setPixel(image, 0, 0, 200, 10, 30, 255);
    setPixel(image, 1, 0, 5, 250, 60, 128);
    setPixel(image, 2, 0, 0, 255, 0, 127); // hidden: its green must not reach the palette
    setPixel(image, 3, 0, 200, 10, 30, 255);

    const Quantized q = quantize(image, { .colours = 16, .dither = false, .fixed = {} });
    EXPECT_EQ(q.palette.size(), 3u);
    EXPECT_EQ(colourAt(q, image, 0, 0), (PaletteColour { 200, 10, 30 }));
    EXPECT_EQ(colourAt(q, image, 1, 0), (PaletteColour { 5, 250, 60 }));
    EXPECT_EQ(colourAt(q, image, 2, 0), (PaletteColour { 0, 0, 0 }));
    EXPECT_EQ(q.indices[0], q.indices[3]);
}

// A smooth two-axis gradient has 1,024 colours; its palette must stay close everywhere.
TEST(Quantize, ManyColoursReduceToAClosePalette)
{
    Image image(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            setPixel(
                image, x, y, static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 90, 255);
    setPixel(image, 0, 0, 0, 0, 0, 0); // one hidden pixel takes a black entry of its own

    for (const int colours : { 16, 256 }) {
        SCOPED_TRACE(colours);
        const Quantized q = quantize(image, { .colours = colours, .dither = false, .fixed = {} });
        EXPECT_LE(q.palette.size(), static_cast<std::size_t>(colours));
        EXPECT_EQ(colourAt(q, image, 0, 0), (PaletteColour { 0, 0, 0 }));
        double error = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                if (x == 0 && y == 0)
                    continue;
                const PaletteColour c = colourAt(q, image, x, y);
                error += std::abs(c[0] - x * 8.0) + std::abs(c[1] - y * 8.0) + std::abs(c[2] - 90.0);
            }
        }
        // Mean error per pixel, summed over the channels: an even 4 x 4 grid of 16 colours would leave 32
        // (the palette is chosen for the eye, not for sRGB, so a little more); one colour for all, over 120.
        EXPECT_LT(error / 1023, colours == 16 ? 45.0 : 15.0);
    }
}

TEST(Quantize, AFixedPaletteTakesTheNearestEntry)
{
    Image image(3, 1);
    setPixel(image, 0, 0, 250, 5, 5, 255);
    setPixel(image, 1, 0, 190, 190, 195, 255);
    setPixel(image, 2, 0, 9, 9, 120, 255);
    const Quantized q = quantize(image, { .colours = 16, .fixed = standardPalette16() });
    EXPECT_EQ(q.palette.size(), 16u);
    EXPECT_EQ(q.indices, (std::vector<std::uint8_t> { 9, 7, 4 })); // red, silver, navy
}

// Mid grey on black and white: flat without dithering, a mix of both with it.
TEST(Quantize, DitheringMixesWhereAPlainMappingCannot)
{
    Image image(48, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            setPixel(image, x, y, 188, 188, 188, 255); // about half as bright as white, in light

    const auto whiteShare = [&image](bool dither) {
        const Quantized q = quantize(image, { .colours = 2, .dither = dither, .fixed = blackAndWhite() });
        return static_cast<double>(std::count(q.indices.begin(), q.indices.end(), 1)) / 2304.0;
    };
    EXPECT_EQ(whiteShare(false), 1.0);
    EXPECT_NEAR(whiteShare(true), 0.5, 0.1);
}

TEST(Quantize, TheSamePictureGivesTheSameBytes)
{
    Image image(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            setPixel(image, x, y, static_cast<std::uint8_t>(x * 11 ^ y * 7),
                static_cast<std::uint8_t>(y * 10), static_cast<std::uint8_t>(x * y), 255);
    const Quantized first = quantize(image, { .colours = 16, .dither = false, .fixed = {} });
    const Quantized second = quantize(image, { .colours = 16, .dither = false, .fixed = {} });
    EXPECT_EQ(first.palette, second.palette);
    EXPECT_EQ(first.indices, second.indices);
}

} // namespace
} // namespace tessarine::imaging
