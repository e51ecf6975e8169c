// The SVG test drawing and its rendering from formulas.
#include "svg_drawing.h"

#include <algorithm>
#include <cmath>

namespace tessarine::test {

namespace {

// Gives one drawing twice, as SVG text and as an image worked out from formulas, so that a
// rendering of the first can be compared with the second. Both use the same 48-unit coordinates,
// so a shape, colour or opacity changed in one must change in the other too. Sample positions are
// brought from pixels to these units before a shape is tested.
constexpr double kNominal = 48;

bool inDisc(double x, double y, double cx, double cy, double r)
{
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
}

bool inRect(double x, double y, double left, double top, double width, double height)
{
    // Left and top edges count as inside, right and bottom edges do not, so rectangles that touch
    // share no point.
    return x >= left && x < left + width && y >= top && y < top + height;
}

} // namespace

std::string clippedMaskedSvg()
{
    return R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <defs>
    <clipPath id="band"><rect x="4" y="10" width="40" height="24"/></clipPath>
    <mask id="spot"><circle cx="30" cy="30" r="12" fill="#ffffff"/></mask>
  </defs>
  <circle cx="24" cy="24" r="20" fill="#2060c0" fill-opacity="0.8" clip-path="url(#band)"/>
  <rect x="6" y="6" width="36" height="36" fill="#e08020" fill-opacity="0.6" mask="url(#spot)"/>
</svg>
)svg";
}

imaging::Image clippedMaskedExact(int side)
{
    constexpr int kSamples = 32;
    imaging::Image image(side, side);
    const double unit = kNominal / side;
    for (int py = 0; py < side; ++py) {
        for (int px = 0; px < side; ++px) {
            double sum[4] = {}; // premultiplied B, G, R, A
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of their cells: at side 48, pixel 0 is sampled
                    // from 0.015625 to 0.984375, never on its edge.
                    const double x = (px + (sx + 0.5) / kSamples) * unit;
                    const double y = (py + (sy + 0.5) / kSamples) * unit;
                    double b = 0, g = 0, r = 0, a = 0;
                    if (inDisc(x, y, 24, 24, 20) && inRect(x, y, 4, 10, 40, 24)) {
                        a = 0.8;
                        b = 0xc0 / 255.0 * a;
                        g = 0x60 / 255.0 * a;
                        r = 0x20 / 255.0 * a;
                    }
                    // The mask's circle is opaque white, so it acts as a hard clip: full strength
                    // inside, nothing outside.
                    if (inRect(x, y, 6, 6, 36, 36) && inDisc(x, y, 30, 30, 12)) {
                        const double top = 0.6;
                        // Source-over on premultiplied values. Where both shapes overlap, alpha
                        // becomes 0.6 + 0.8 * 0.4 = 0.92; where the disc is absent it stays 0.6.
                        b = 0x20 / 255.0 * top + b * (1 - top);
                        g = 0x80 / 255.0 * top + g * (1 - top);
                        r = 0xe0 / 255.0 * top + r * (1 - top);
                        a = top + a * (1 - top);
                    }
                    sum[0] += b;
                    sum[1] += g;
                    sum[2] += r;
                    sum[3] += a;
                }
            }
            std::uint8_t* pixel
                = image.row(py) + static_cast<std::size_t>(px) * imaging::Image::kBytesPerPixel;
            const double alpha = sum[3] / (kSamples * kSamples);
            pixel[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
            // Dividing by the alpha sum undoes the premultiplication, and the sample count cancels
            // out. A pixel half covered by the disc alone gets alpha 102 but keeps blue at 0xc0.
            // An uncovered pixel is skipped, as it would divide zero by zero.
            if (sum[3] > 0)
                for (int c = 0; c < 3; ++c)
                    pixel[c]
                        = static_cast<std::uint8_t>(std::clamp(std::lround(sum[c] / sum[3] * 255), 0L, 255L));
        }
    }
    return image;
}

} // namespace tessarine::test
