// Frames into icon images: 32 bpp colour bits and a 1-bit mask, both bottom-up.
#include "ico/icon_image.h"

namespace tessarine::ico {

IconSlot makeIcon(const imaging::Image& image)
{
    if (image.isNull())
        return std::nullopt;

    IconImage icon;
    icon.width = image.width();
    icon.height = image.height();
    icon.bitsPerPixel = 32;

    const auto width = static_cast<std::size_t>(icon.width);
    const auto height = static_cast<std::size_t>(icon.height);
    const std::size_t colourRow = image.stride();
    const std::size_t maskRow = (width + 31) / 32 * 4;
    icon.colourBits.reserve(colourRow * height);
    icon.maskBits.resize(maskRow * height, 0);

    // The file stores the bottom row first; the image keeps rows top-down.
    for (std::size_t fileRow = 0; fileRow < height; ++fileRow) {
        const std::uint8_t* src = image.row(icon.height - 1 - static_cast<int>(fileRow));
        icon.colourBits.insert(icon.colourBits.end(), src, src + colourRow);
        std::uint8_t* mask = icon.maskBits.data() + fileRow * maskRow;
        for (std::size_t x = 0; x < width; ++x) {
            if (src[x * imaging::Image::kBytesPerPixel + 3] == 0)
                mask[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        }
    }
    return icon;
}

} // namespace tessarine::ico
