// Device-independent bitmaps: header parsing and pixel decoding shared by BMP files and icon entries.
#include "codecs/dib.h"

#include "imaging/dimensions.h"

#include <bit>
#include <string>

namespace tessarine::codecs {
namespace {

using Colour = std::array<std::uint8_t, 4>; // B, G, R, A

constexpr Colour kMissingColour { 0, 0, 0, 255 }; // an index past the end of the colour table

bool isHeaderSize(std::uint32_t size)
{
    switch (size) {
    case 12:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
        return true;
    default:
        return false;
    }
}

std::optional<DecodeFailure> checkDepth(const DibHeader& header)
{
    const auto bpp = header.bitsPerPixel;
    bool valid = false;
    switch (header.compression) {
    case DibCompression::Rgb:
        valid = bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
        break;
    case DibCompression::Rle8:
        valid = bpp == 8;
        break;
    case DibCompression::Rle4:
        valid = bpp == 4;
        break;
    case DibCompression::BitFields:
    case DibCompression::AlphaBitFields:
        valid = bpp == 16 || bpp == 32;
        break;
    case DibCompression::Jpeg:
    case DibCompression::Png:
        return DecodeFailure { DecodeError::Unsupported, "DIB holding a JPEG or PNG stream" };
    default:
        return DecodeFailure { DecodeError::Corrupt,
            "DIB compression " + std::to_string(static_cast<std::uint32_t>(header.compression)) };
    }
    if (!valid)
        return DecodeFailure { DecodeError::Corrupt,
            "DIB of " + std::to_string(bpp) + " bits per pixel with compression "
                + std::to_string(static_cast<std::uint32_t>(header.compression)) };
    return std::nullopt;
}

// One colour channel of a bit-field pixel, brought to 0..255. Fields narrower than 8 bits expand by
// repeating their bits, as the Windows loader does (5 bits abcde become abcdeabc); wider ones round.
class BitField {
public:
    explicit BitField(std::uint32_t mask)
        : m_mask(mask)
        , m_shift(mask ? std::countr_zero(mask) : 0)
        , m_max(mask >> m_shift)
        , m_bits(static_cast<int>(std::bit_width(m_max)))
        , m_replicate(m_bits < 8 && std::has_single_bit(m_max + 1))
    {
    }

    bool present() const { return m_mask != 0; }
    std::uint8_t operator()(std::uint32_t pixel) const
    {
        if (!m_mask)
            return 0;
        const std::uint32_t value = (pixel & m_mask) >> m_shift;
        if (m_replicate) {
            std::uint32_t repeated = value;
            int filled = m_bits;
            for (; filled < 8; filled += m_bits)
                repeated = (repeated << m_bits) | value;
            return static_cast<std::uint8_t>(repeated >> (filled - 8));
        }
        return static_cast<std::uint8_t>((std::uint64_t { value } * 255 + m_max / 2) / m_max);
    }

private:
    std::uint32_t m_mask;
    int m_shift;
    std::uint32_t m_max;
    int m_bits;
    bool m_replicate;
};

struct ColourTable {
    std::array<Colour, 256> entries;

    ColourTable(Bytes table, std::size_t entrySize)
    {
        entries.fill(kMissingColour);
        const auto count = std::min<std::size_t>(table.size() / entrySize, entries.size());
        for (std::size_t i = 0; i < count; ++i)
            entries[i] = { u8(table, i * entrySize), u8(table, i * entrySize + 1),
                u8(table, i * entrySize + 2), 255 };
    }
};

void put(std::uint8_t* pixel, const Colour& colour)
{
    pixel[0] = colour[0];
    pixel[1] = colour[1];
    pixel[2] = colour[2];
    pixel[3] = colour[3];
}

void decodeIndexedRow(const std::byte* row, int width, int bpp, const ColourTable& table, std::uint8_t* out)
{
    const int perByte = 8 / bpp;
    const unsigned mask = (1u << bpp) - 1;
    for (int x = 0; x < width; ++x) {
        const auto byte = static_cast<unsigned>(row[x / perByte]);
        const int shift = 8 - bpp * (x % perByte + 1);
        put(out + x * 4, table.entries[(byte >> shift) & mask]);
    }
}

// Decodes one stored row of an uncompressed or bit-field DIB.
void decodeRow(const DibHeader& header, const std::byte* row, int width, const ColourTable& table,
    const std::array<BitField, 4>& fields, std::uint8_t* out)
{
    const auto at = [row](int i) { return static_cast<std::uint8_t>(row[i]); };
    switch (header.bitsPerPixel) {
    case 1:
    case 2:
    case 4:
    case 8:
        decodeIndexedRow(row, width, header.bitsPerPixel, table, out);
        return;
    case 16:
        for (int x = 0; x < width; ++x) {
            const auto pixel = static_cast<std::uint32_t>(at(x * 2) | (at(x * 2 + 1) << 8));
            put(out + x * 4,
                { fields[2](pixel), fields[1](pixel), fields[0](pixel),
                    fields[3].present() ? fields[3](pixel) : std::uint8_t { 255 } });
        }
        return;
    case 24:
        for (int x = 0; x < width; ++x)
            put(out + x * 4, { at(x * 3), at(x * 3 + 1), at(x * 3 + 2), 255 });
        return;
    case 32:
        if (header.compression == DibCompression::Rgb) {
            for (int x = 0; x < width; ++x)
                put(out + x * 4, { at(x * 4), at(x * 4 + 1), at(x * 4 + 2), at(x * 4 + 3) });
            return;
        }
        for (int x = 0; x < width; ++x) {
            const auto pixel
                = static_cast<std::uint32_t>(at(x * 4) | (at(x * 4 + 1) << 8) | (at(x * 4 + 2) << 16))
                | (static_cast<std::uint32_t>(at(x * 4 + 3)) << 24);
            put(out + x * 4,
                { fields[2](pixel), fields[1](pixel), fields[0](pixel),
                    fields[3].present() ? fields[3](pixel) : std::uint8_t { 255 } });
        }
        return;
    default:
        return;
    }
}

// RLE4 and RLE8: runs and absolute stretches of indices, rows bottom-up, with end-of-line, delta and
// end-of-bitmap escapes. Pixels the stream never reaches stay transparent.
DecodeResult decodeRle(const DibHeader& header, const DibLayout& layout, const ColourTable& table)
{
    if (layout.topDown)
        return { DecodeError::Corrupt, "RLE bitmap stored top-down" };
    Image image(layout.width, layout.height);
    const Bytes data = layout.bits;
    const bool rle4 = header.compression == DibCompression::Rle4;
    std::size_t at = 0;
    std::int64_t x = 0;
    std::int64_t y = 0; // stored row, from the bottom
    const auto plot = [&](unsigned index) {
        if (x < layout.width && y < layout.height)
            put(image.row(static_cast<int>(layout.height - 1 - y)) + x * 4, table.entries[index & 0xff]);
        ++x;
    };
    while (y < layout.height) {
        if (data.size() - at < 2)
            return { DecodeError::Truncated, "RLE data ends before the end-of-bitmap mark" };
        const unsigned count = u8(data, at);
        const unsigned value = u8(data, at + 1);
        at += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count && x < layout.width; ++i)
                plot(rle4 ? (i % 2 == 0 ? value >> 4 : value & 0x0f) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return image;
        case 2: // delta
            if (data.size() - at < 2)
                return { DecodeError::Truncated, "RLE delta cut short" };
            x += u8(data, at);
            y += u8(data, at + 1);
            at += 2;
            break;
        default: { // an absolute stretch of value indices, padded to a 16-bit boundary
            const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
            const std::size_t padded = bytes + (bytes % 2);
            if (data.size() - at < padded)
                return { DecodeError::Truncated, "RLE stretch cut short" };
            for (unsigned i = 0; i < value && x < layout.width; ++i) {
                const unsigned byte = u8(data, at + (rle4 ? i / 2 : i));
                plot(rle4 ? (i % 2 == 0 ? byte >> 4 : byte & 0x0f) : byte);
            }
            at += padded;
        }
        }
    }
    return image; // ran off the top without an end-of-bitmap mark
}

void applyMask(Image& image, Bytes mask, std::size_t maskStride, bool topDown)
{
    for (int row = 0; row < image.height(); ++row) {
        const auto y = topDown ? row : image.height() - 1 - row;
        auto* out = image.row(y);
        const auto* bits = mask.data() + static_cast<std::size_t>(row) * maskStride;
        for (int x = 0; x < image.width(); ++x) {
            const bool transparent = (static_cast<unsigned>(bits[x / 8]) >> (7 - x % 8)) & 1;
            out[x * 4 + 3] = transparent ? 0 : 255;
        }
    }
}

} // namespace

std::size_t DibHeader::colourTableEntries() const
{
    if (coloursUsed != 0)
        return coloursUsed;
    if (bitsPerPixel <= 8)
        return std::size_t { 1 } << bitsPerPixel;
    return 0;
}

DibHeaderResult readDibHeader(Bytes data)
{
    if (data.size() < 4)
        return DecodeFailure { DecodeError::Truncated, "DIB header cut short" };
    DibHeader header;
    header.headerSize = u32le(data, 0);
    if (!isHeaderSize(header.headerSize))
        return DecodeFailure { DecodeError::Unsupported,
            "DIB header of " + std::to_string(header.headerSize) + " bytes" };
    if (data.size() < header.headerSize)
        return DecodeFailure { DecodeError::Truncated, "DIB header cut short" };
    header.colourTableOffset = header.headerSize;
    if (header.headerSize == 12) {
        header.width = u16le(data, 4);
        header.height = u16le(data, 6);
        header.bitsPerPixel = u16le(data, 10);
        header.colourTableEntrySize = 3;
    } else {
        header.width = s32le(data, 4);
        header.height = s32le(data, 8);
        header.bitsPerPixel = u16le(data, 14);
        header.compression = static_cast<DibCompression>(u32le(data, 16));
        header.coloursUsed = u32le(data, 32);
        if (header.headerSize == 64 && static_cast<std::uint32_t>(header.compression) > 2)
            return DecodeFailure { DecodeError::Unsupported, "OS/2 bitmap compression" };
        const bool bitFields = header.compression == DibCompression::BitFields
            || header.compression == DibCompression::AlphaBitFields;
        if (header.headerSize == 40 && bitFields) {
            // The masks follow the header: three, or four with the alpha one.
            const std::size_t count = header.compression == DibCompression::AlphaBitFields ? 4 : 3;
            if (data.size() < 40 + count * 4)
                return DecodeFailure { DecodeError::Truncated, "DIB bit-field masks cut short" };
            for (std::size_t i = 0; i < count; ++i)
                header.masks[i] = u32le(data, 40 + i * 4);
            header.colourTableOffset = 40 + count * 4;
        } else if (header.headerSize != 64 && header.headerSize >= 52 && bitFields) {
            for (std::size_t i = 0; i < (header.headerSize >= 56 ? 4u : 3u); ++i)
                header.masks[i] = u32le(data, 40 + i * 4);
        }
    }
    if (auto failure = checkDepth(header))
        return *std::move(failure);
    if (header.compression == DibCompression::Rgb && header.bitsPerPixel == 16)
        header.masks = { 0x7c00, 0x03e0, 0x001f, 0 };
    return header;
}

DecodeResult decodeDibPixels(const DibHeader& header, const DibLayout& layout, DibAlpha alpha)
{
    const ColourTable table(layout.colourTable, header.colourTableEntrySize);
    if (header.compression == DibCompression::Rle4 || header.compression == DibCompression::Rle8)
        return decodeRle(header, layout, table);

    const auto width = static_cast<std::size_t>(layout.width);
    const auto height = static_cast<std::size_t>(layout.height);
    const auto rowBits = checkedMul(width, static_cast<std::size_t>(header.bitsPerPixel));
    const auto stride = rowBits ? std::optional((*rowBits + 31) / 32 * 4) : std::nullopt;
    const auto colourBytes = stride ? checkedMul(*stride, height) : std::nullopt;
    if (!colourBytes)
        return { DecodeError::Corrupt, "DIB rows overflow" };
    if (layout.bits.size() < *colourBytes)
        return { DecodeError::Truncated, "DIB pixel rows cut short" };

    Image image(layout.width, layout.height);
    const std::array<BitField, 4> fields { BitField(header.masks[0]), BitField(header.masks[1]),
        BitField(header.masks[2]), BitField(header.masks[3]) };
    for (std::size_t row = 0; row < height; ++row) {
        const auto y = layout.topDown ? row : height - 1 - row;
        decodeRow(header, layout.bits.data() + row * *stride, layout.width, table, fields,
            image.row(static_cast<int>(y)));
    }

    const bool fourthBytes = header.bitsPerPixel == 32 && header.compression == DibCompression::Rgb;
    const bool hasAlpha = fourthBytes || fields[3].present();
    const bool alphaUsed = hasAlpha && hasNonZeroAlpha(image);
    if (alpha == DibAlpha::File) {
        // Most 32-bit BI_RGB files leave the fourth bytes 0 and mean no transparency; an alpha bit field
        // is meant as written.
        if (fourthBytes && !alphaUsed)
            makeOpaque(image);
        return image;
    }

    if (alphaUsed)
        return image; // 32-bit icons carry their own transparency; the mask only serves old systems
    const auto maskStride = (width + 31) / 32 * 4;
    const auto maskBytes = maskStride * height;
    const auto mask = layout.bits.subspan(*colourBytes);
    if (mask.size() < maskBytes) {
        if (header.bitsPerPixel != 32)
            return { DecodeError::Truncated, "icon AND mask cut short" };
        makeOpaque(image); // a 32-bit entry without alpha or mask: nothing says any pixel is transparent
        return image;
    }
    applyMask(image, mask, maskStride, layout.topDown);
    return image;
}

} // namespace tessarine::codecs
