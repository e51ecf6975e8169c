// PNG encoding of an image, so icon entries can be extracted with their exact pixels.
#pragma once

#include "imaging/image.h"

#include <cstdint>
#include <vector>

namespace tessarine::ico {

// The image as an 8-bit RGBA PNG file in memory, straight alpha, every pixel exact.
// Empty for a null image or when libpng fails.
std::vector<std::uint8_t> encodePng(const imaging::Image& image);

} // namespace tessarine::ico
