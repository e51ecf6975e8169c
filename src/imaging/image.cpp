// Image storage.
#include "imaging/image.h"

namespace tessarine::imaging {

Image::Image(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel, 0)
{
}

} // namespace tessarine::imaging
