// Image storage.
#include "imaging/image.h"

namespace tessarine::imaging {

Image::Image(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel, 0)
{
}

bool hasNonZeroAlpha(const Image& image)
{
    const auto pixels = image.pixels();
    for (std::size_t i = 3; i < pixels.size(); i += Image::kBytesPerPixel) {
        if (pixels[i] != 0)
            return true;
    }
    return false;
}

void makeOpaque(Image& image)
{
    const auto pixels = image.pixels();
    for (std::size_t i = 3; i < pixels.size(); i += Image::kBytesPerPixel)
        pixels[i] = 255;
}

} // namespace tessarine::imaging
