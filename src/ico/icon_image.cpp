// Frames into icon images: colour bits at 32 bpp or a palette depth and a 1-bit mask, both bottom-up.
#include "ico/icon_image.h"

#include "imaging/quantize.h"

#include <algorithm>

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

IconSlot makePaletteIcon(const imaging::Image& image, const PaletteOptions& options)
{
    const int bpp = options.bitsPerPixel;
    if (image.isNull() || (bpp != 1 && bpp != 4 && bpp != 8))
        return std::nullopt;

    imaging::QuantizeOptions quantizing;
    quantizing.colours = 1 << bpp;
    // Below 48 pixels every pixel is seen on its own and a dither pattern is only noise.
    quantizing.dither = options.dither && std::min(image.width(), image.height()) >= kDitherFromSide;
    if (bpp == 1)
        quantizing.fixed = imaging::blackAndWhite();
    else if (bpp == 4 && options.standardColours)
        quantizing.fixed = imaging::standardPalette16();
    const imaging::Quantized quantized = imaging::quantize(image, quantizing);

    IconImage icon;
    icon.width = image.width();
    icon.height = image.height();
    icon.bitsPerPixel = bpp;
    for (const imaging::PaletteColour& colour : quantized.palette)
        icon.colourTable.push_back({ colour[2], colour[1], colour[0], 0 });

    const auto width = static_cast<std::size_t>(icon.width);
    const auto height = static_cast<std::size_t>(icon.height);
    const std::size_t colourRow = (width * static_cast<std::size_t>(bpp) + 31) / 32 * 4;
    const std::size_t maskRow = (width + 31) / 32 * 4;
    icon.colourBits.resize(colourRow * height, 0);
    icon.maskBits.resize(maskRow * height, 0);
    const auto perByte = static_cast<std::size_t>(8 / bpp);
    for (std::size_t fileRow = 0; fileRow < height; ++fileRow) {
        const std::size_t y = height - 1 - fileRow; // the file stores the bottom row first
        const std::uint8_t* src = image.row(static_cast<int>(y));
        std::uint8_t* colour = icon.colourBits.data() + fileRow * colourRow;
        std::uint8_t* mask = icon.maskBits.data() + fileRow * maskRow;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t index = quantized.indices[y * width + x];
            const auto shift = static_cast<unsigned>(bpp) * static_cast<unsigned>(perByte - 1 - x % perByte);
            colour[x / perByte] |= static_cast<std::uint8_t>(index << shift);
            if (src[x * imaging::Image::kBytesPerPixel + 3] < imaging::kVisibleAlpha)
                mask[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        }
    }
    return icon;
}

} // namespace tessarine::ico
