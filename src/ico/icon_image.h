// An icon image as the file stores it: a colour bitmap and a 1-bit mask, rows bottom-up.
#pragma once

#include "codecs/icon_file_reader.h"
#include "imaging/image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessarine::ico {

struct IconImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32; // 1, 4, 8, 24 or 32
    std::vector<std::array<std::uint8_t, 4>> colourTable; // B, G, R, 0; 2^bpp entries at 8 bpp or less
    std::vector<std::uint8_t> colourBits; // bottom row first, rows padded to 4 bytes
    std::vector<std::uint8_t> maskBits; // 1 bpp, bottom row first, rows padded to 4 bytes; 1 = transparent
    codecs::Hotspot hotspot; // written only in a cursor
};

// An empty slot stands for an image that could not be made; the writer skips it.
using IconSlot = std::optional<IconImage>;

// The frame's exact pixels at 32 bpp (straight alpha, colour of transparent pixels kept) and a mask bit
// set wherever alpha is 0. An empty image gives an empty slot.
IconSlot makeIcon(const imaging::Image& image);

} // namespace tessarine::ico
