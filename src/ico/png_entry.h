// Small PNG data for large icon entries, the form icon readers have accepted since 256-pixel icons came.
#pragma once

#include "ico/icon_image.h"

#include <cstdint>
#include <vector>

namespace tessarine::ico {

// The 32-bpp icon image (colour bits bottom-up, B, G, R, A) as an 8-bit RGBA PNG of exactly its
// pixels; the mask is left out. Empty when the image is not 32 bpp, its bits do not match its size, or
// memory runs out.
std::vector<std::uint8_t> encodePngEntry(const IconImage& image);

} // namespace tessarine::ico
