// Pixel operations of the painting tools: exact pixel values, gap-free line segments and flood fill.
#pragma once

#include "imaging/image.h"

#include <cstdint>

namespace tessarine::imaging {

// A pixel's four values, straight alpha.
struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    bool operator==(const Rgba&) const = default;
};

// A point on a picture's pixel grid; it may lie outside the picture.
struct PixelPoint {
    int x = 0;
    int y = 0;

    bool operator==(const PixelPoint&) const = default;
};

// The pixels an operation changed, as a box; empty when it changed none.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = -1; // inclusive
    int bottom = -1;

    bool empty() const { return right < left || bottom < top; }
    bool operator==(const PixelBox&) const = default;
    // The smallest box holding both.
    PixelBox united(const PixelBox& other) const;
};

// The pixel at p, which must lie inside image.
Rgba pixelAt(const Image& image, PixelPoint p);

// Sets every pixel of the 8-connected line from `from` to `to` (both ends included) to exactly color, with
// no blending; pixels outside image are skipped. Each step moves to a neighbour, so there is never a gap;
// the cost is the line's length, whatever the picture's size. The box of the pixels whose bytes changed.
PixelBox paintSegment(Image& image, PixelPoint from, PixelPoint to, Rgba color);

// Fills the 4-connected area around seed of pixels that match the seed's pixel with color. With tolerance
// 0 only exactly equal pixels match; otherwise the distance of all four values (alpha as a fourth channel)
// may be up to tolerance percent (clamped to 0..100) of the largest one, transparent black to opaque white.
// No recursion; the extra memory is at most a byte and a span per pixel. A seed outside image changes
// nothing. The box of the pixels whose bytes changed.
PixelBox floodFill(Image& image, PixelPoint seed, Rgba color, int tolerance);

} // namespace tessarine::imaging
