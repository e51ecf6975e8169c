// Artwork the benchmarks encode: smooth gradients with a little texture and varying alpha.
#pragma once

#include "imaging/image.h"

#include <cstdint>

namespace tessarine::bench {

// Smooth gradients with a little texture and varying alpha, like an icon's artwork.
inline imaging::Image artwork(int side)
{
    imaging::Image image(side, side);
    std::uint32_t noise = 12345;
    for (int y = 0; y < side; ++y) {
        auto* p = image.row(y);
        for (int x = 0; x < side; ++x, p += 4) {
            noise = noise * 1664525u + 1013904223u;
            const auto grain = static_cast<int>(noise >> 29);
            p[0] = static_cast<std::uint8_t>(x * 255 / side);
            p[1] = static_cast<std::uint8_t>(y * 255 / side + grain);
            p[2] = static_cast<std::uint8_t>((x ^ y) & 0xff);
            p[3] = static_cast<std::uint8_t>(255 - (x + y) * 127 / side);
        }
    }
    return image;
}

} // namespace tessarine::bench
