// Small helpers shared by the icon tests: icon images of any size and depth, little-endian reads,
// running the other tools that read icons.
#pragma once

#include "ico/icon_file_writer.h"

#include "ico/icon_image.h"
#include "imaging/image.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tessarine::ico::test {

inline std::uint16_t getU16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::uint32_t getU32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8)
        | (static_cast<std::uint32_t>(bytes[at + 2]) << 16)
        | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// A consistent icon image: bit arrays of the sizes width, height and bpp need, filled with a pattern
// that depends on seed, and a full colour table at 8 bpp or less.
inline IconImage patternedIcon(int width, int height, int bpp, unsigned seed = 1)
{
    IconImage icon;
    icon.width = width;
    icon.height = height;
    icon.bitsPerPixel = bpp;
    const auto colourRow = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp) + 31) / 32 * 4;
    const auto maskRow = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    icon.colourBits.resize(colourRow * static_cast<std::size_t>(height));
    icon.maskBits.resize(maskRow * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < icon.colourBits.size(); ++i)
        icon.colourBits[i] = static_cast<std::uint8_t>(i * 7 + seed);
    for (std::size_t i = 0; i < icon.maskBits.size(); ++i)
        icon.maskBits[i] = static_cast<std::uint8_t>(i * 13 + seed);
    if (bpp <= 8) {
        icon.colourTable.resize(std::size_t { 1 } << bpp);
        for (std::size_t i = 0; i < icon.colourTable.size(); ++i) {
            const auto v = static_cast<std::uint8_t>(i + seed);
            icon.colourTable[i]
                = { v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v * 3), 0 };
        }
    }
    return icon;
}

// Every pixel different, with opaque, half and fully transparent ones (the last keep their colour).
inline imaging::Image patternedImage(int width, int height)
{
    imaging::Image image(width, height);
    auto pixels = image.pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 29 + i / 7);
    for (std::size_t i = 3; i < pixels.size(); i += 20)
        pixels[i] = 0;
    return image;
}

// The pixels the entry stands for, as B, G, R, A rows top-down: the colour of its index where the mask is
// clear, transparent black where it is set.
inline imaging::Image pixelsOf(const IconImage& icon)
{
    imaging::Image image(icon.width, icon.height);
    const auto width = static_cast<std::size_t>(icon.width);
    const std::size_t colourRow = (width * static_cast<std::size_t>(icon.bitsPerPixel) + 31) / 32 * 4;
    const std::size_t maskRow = (width + 31) / 32 * 4;
    for (int y = 0; y < icon.height; ++y) {
        const auto fileRow = static_cast<std::size_t>(icon.height - 1 - y);
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.row(y) + x * 4;
            if (icon.maskBits[fileRow * maskRow + x / 8] & (0x80u >> (x % 8)))
                continue;
            const std::size_t bit = x * static_cast<std::size_t>(icon.bitsPerPixel);
            const std::uint8_t byte = icon.colourBits[fileRow * colourRow + bit / 8];
            const auto shift = 8 - icon.bitsPerPixel - static_cast<int>(bit % 8);
            const auto index = static_cast<std::size_t>((byte >> shift) & ((1 << icon.bitsPerPixel) - 1));
            const auto colour
                = index < icon.colourTable.size() ? icon.colourTable[index] : std::array<std::uint8_t, 4> {};
            p[0] = colour[0];
            p[1] = colour[1];
            p[2] = colour[2];
            p[3] = 255;
        }
    }
    return image;
}

// 8-, 4- and 1-bit entries, small and dithered, own palettes and the standard one, of every size's pattern.
inline std::vector<IconSlot> paletteIcons()
{
    return { makePaletteIcon(patternedImage(16, 16), { 8, false, false }),
        makePaletteIcon(patternedImage(32, 32), { 4, false, false }),
        makePaletteIcon(patternedImage(24, 24), { 4, false, true }),
        makePaletteIcon(patternedImage(48, 48), { 8, true, false }),
        makePaletteIcon(patternedImage(33, 7), { 1, false, false }) };
}

// Everything the command prints, stdout and stderr together.
inline std::string run(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
    std::string output;
    if (!pipe)
        return output;
    char buffer[512];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        output.append(buffer, n);
    return output;
}

} // namespace tessarine::ico::test

namespace tessarine::ico {

// The count a write reports, 0 when it failed.
inline int imagesWritten(const WriteResult& result)
{
    return result.ok() ? result.value() : 0;
}

} // namespace tessarine::ico
