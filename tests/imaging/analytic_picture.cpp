// The analytic test picture and the closeness measure for resampling.
#include "analytic_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tessarine::test {

namespace {

// Premultiplied colour, each channel 0..1.
struct Rgba {
    // The zeros matter: drawAnalyticPicture starts its sums from a default Rgba.
    double r = 0, g = 0, b = 0, a = 0;
};

// Puts top in front of bottom. Premultiplied channels follow the same formula as alpha, so no
// division is needed: alpha 0.8 over an opaque bottom gives 0.8 + 1 * 0.2 = 1.
Rgba over(const Rgba& top, const Rgba& bottom)
{
    const double rest = 1 - top.a;
    return { top.r + bottom.r * rest, top.g + bottom.g * rest, top.b + bottom.b * rest,
        top.a + bottom.a * rest };
}

// A straight colour with alpha, scaled by coverage, premultiplied.
Rgba paint(double r, double g, double b, double alpha, double coverage)
{
    // Partial coverage acts as lower alpha: the 0.55 tile at half coverage counts as 0.275.
    const double a = alpha * coverage;
    return { r * a, g * a, b * a, a };
}

// Coverage of a shape at signed distance d (negative inside) with an edge softened over width.
double soft(double d, double width)
{
    // The ramp is centred on the edge: d = 0 gives 0.5, half a width inside gives 1 and half a
    // width outside gives 0. The cubic flattens both ends. width must be above zero.
    const double t = std::clamp(0.5 - d / width, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double disc(double x, double y, double cx, double cy, double radius)
{
    return std::hypot(x - cx, y - cy) - radius;
}

double roundedBox(double x, double y, double cx, double cy, double half, double corner)
{
    // Measured from the box shrunk by the corner radius; taking that radius off again at the end
    // rounds the corners. At the centre, with half 0.2 and corner 0.06, both values are -0.14 and
    // the result is -0.14 - 0.06 = -0.2, the distance to the nearest side.
    const double qx = std::abs(x - cx) - half + corner;
    const double qy = std::abs(y - cy) - half + corner;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - corner;
}

// The picture at (x, y) in the unit square.
Rgba sample(double x, double y)
{
    // A soft shadow, a glowing disc, a translucent blue tile, a green ring and a band of fine white stripes.
    Rgba out = paint(0, 0, 0, 0.35, soft(disc(x, y, 0.53, 0.55, 0.40), 0.08));
    // Distance from a highlight set off from the disc's centre, in units of the disc's radius, so
    // r exceeds 1 near the far rim.
    const double r = std::hypot(x - 0.45, y - 0.42) / 0.42;
    out = over(paint(1.0 - 0.3 * r, 0.65 - 0.6 * r, 0.1, 1.0, soft(disc(x, y, 0.5, 0.5, 0.42), 0.006)), out);
    out = over(paint(0.15, 0.35, 0.95, 0.55, soft(roundedBox(x, y, 0.64, 0.36, 0.2, 0.06), 0.004)), out);
    // The absolute value turns the disc into a ring, here between radii 0.148 and 0.172.
    out = over(paint(0.2, 0.85, 0.3, 0.8, soft(std::abs(disc(x, y, 0.34, 0.63, 0.16)) - 0.012, 0.003)), out);
    // Repeats each time x + y grows by 0.05, which makes the stripes diagonal. At x + y = 1.025
    // the remainder is 0.025, the middle of a stripe, and the result is -0.008.
    const double stripe = std::abs(std::fmod(x + y, 0.05) - 0.025) - 0.008;
    const double band = std::max(std::abs(x - 0.5) - 0.34, std::abs(y - 0.86) - 0.05);
    // Multiplying the coverages keeps the stripes inside the band, x from 0.16 to 0.84 and y from
    // 0.81 to 0.91.
    out = over(paint(1, 1, 1, 0.7, soft(stripe, 0.003) * soft(band, 0.004)), out);
    return out;
}

std::uint8_t to8(double v)
{
    // The clamp comes before the cast because the disc's green term, 0.65 - 0.6 * r, drops below
    // zero once r passes about 1.08.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

} // namespace

imaging::Image drawAnalyticPicture(int side, int samplesPerAxis)
{
    imaging::Image image(side, side);
    const double step = 1.0 / (static_cast<double>(side) * samplesPerAxis);
    const double count = static_cast<double>(samplesPerAxis) * samplesPerAxis;
    for (int py = 0; py < side; ++py) {
        auto* p = image.row(py);
        for (int px = 0; px < side; ++px, p += imaging::Image::kBytesPerPixel) {
            Rgba sum;
            for (int sy = 0; sy < samplesPerAxis; ++sy) {
                // Samples sit in the middle of their cells: with side 2 and 4 samples, pixel 1
                // starts at 4.5 / 8 = 0.5625.
                const double y = (py * samplesPerAxis + sy + 0.5) * step;
                for (int sx = 0; sx < samplesPerAxis; ++sx) {
                    const Rgba s = sample((px * samplesPerAxis + sx + 0.5) * step, y);
                    sum = { sum.r + s.r, sum.g + s.g, sum.b + s.b, sum.a + s.a };
                }
            }
            const std::uint8_t alpha = to8(sum.a / count);
            // Also keeps a sum.a of zero out of the divisions below. The pixel stays as the new
            // image had it, and p still advances in the loop header.
            if (alpha == 0)
                continue;
            // Dividing by the summed alpha instead of the count gives back the straight colour: a
            // pixel half opaque white and half empty becomes 255 with alpha 128, not grey.
            p[0] = to8(sum.b / sum.a);
            p[1] = to8(sum.g / sum.a);
            p[2] = to8(sum.r / sum.a);
            p[3] = alpha;
        }
    }
    return image;
}

imaging::Image analyticSource()
{
    return drawAnalyticPicture(kAnalyticSourceSide, 4);
}

imaging::Image analyticDirect(int side)
{
    // At side 256 this takes as many samples as the source does, about 16.8 million.
    return drawAnalyticPicture(side, 16);
}

double premultipliedPsnr(const imaging::Image& a, const imaging::Image& b)
{
    const auto pa = a.pixels();
    const auto pb = b.pixels();
    double sum = 0;
    for (std::size_t i = 0; i < pa.size(); i += imaging::Image::kBytesPerPixel) {
        for (std::size_t c = 0; c < 3; ++c) {
            const double d = pa[i + c] * pa[i + 3] / 255.0 - pb[i + c] * pb[i + 3] / 255.0;
            sum += d * d;
        }
        const double d = double(pa[i + 3]) - double(pb[i + 3]);
        sum += d * d;
    }
    // Equal images would divide by zero; infinity passes any lower bound a test sets.
    if (sum == 0)
        return std::numeric_limits<double>::infinity();
    // size() counts channels, not pixels, so this is the mean over channels: if each is off by 1,
    // the result is 10 * log10(65025), about 48.1 dB.
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(pa.size()) / sum);
}

} // namespace tessarine::test
