// Image storage.
#include "imaging/image.h"

#include <stdexcept>
#include <utility>

namespace tessarine::imaging {

Image::Image(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel, 0)
{
}

Image::Image(int width, int height, std::vector<std::uint8_t> pixels)
    : m_width(width)
    , m_height(height)
    , m_pixels(std::move(pixels))
{
    const std::size_t size
        = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel;
    if (m_pixels.size() < size)
        throw std::length_error("Image: fewer pixels than its size");
    m_pixels.resize(size);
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
