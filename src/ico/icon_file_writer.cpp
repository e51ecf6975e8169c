// The icon file layout (ICONDIR, ICONDIRENTRY, BITMAPINFOHEADER, colour table, colour bits, mask bits).
#include "ico/icon_file_writer.h"

#include "ico/png_entry.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tessarine::ico {

namespace {

// ICONDIR
constexpr std::size_t kDirType = 2;
constexpr std::size_t kDirCount = 4;
constexpr std::size_t kDirSize = 6;

// ICONDIRENTRY, from the start of each entry
constexpr std::size_t kEntryWidth = 0;
constexpr std::size_t kEntryHeight = 1;
constexpr std::size_t kEntryPlanes = 4;
constexpr std::size_t kEntryBitCount = 6;
constexpr std::size_t kEntryBytesInRes = 8;
constexpr std::size_t kEntryImageOffset = 12;
constexpr std::size_t kEntrySize = 16;

// BITMAPINFOHEADER, from the start of each image; compression, resolution and colour counts stay 0
constexpr std::size_t kInfoSize = 0;
constexpr std::size_t kInfoWidth = 4;
constexpr std::size_t kInfoHeight = 8;
constexpr std::size_t kInfoPlanes = 12;
constexpr std::size_t kInfoBitCount = 14;
constexpr std::size_t kInfoSizeImage = 20;
constexpr std::uint32_t kInfoHeaderSize = 40;

constexpr std::uint16_t kTypeIcon = 1;
constexpr std::size_t kColourEntrySize = 4;
constexpr std::uint64_t kMaxFileSize = std::numeric_limits<std::uint32_t>::max();

void putU16le(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putU32le(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

// Bytes of one row of width pixels at bpp, padded to 32 bits.
std::uint64_t rowBytes(std::uint64_t width, std::uint64_t bpp)
{
    return (width * bpp + 31) / 32 * 4;
}

// One usable image with the sizes of its parts.
struct Measured {
    const IconImage* image;
    std::uint32_t tableBytes;
    std::uint32_t bytesInRes; // header + table + colour bits + mask bits, or the PNG's size
    std::vector<std::uint8_t> png; // the whole entry when it is stored as PNG
};

std::optional<Measured> measure(const IconImage& image)
{
    const int bpp = image.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return std::nullopt;
    // biHeight holds twice the height in a signed 32-bit field.
    if (image.width <= 0 || image.height <= 0 || image.height > std::numeric_limits<std::int32_t>::max() / 2)
        return std::nullopt;
    const auto width = static_cast<std::uint64_t>(image.width);
    const auto height = static_cast<std::uint64_t>(image.height);
    // Both products stay below 2^63 for any int width and height.
    const std::uint64_t colourBytes = rowBytes(width, static_cast<std::uint64_t>(bpp)) * height;
    const std::uint64_t maskBytes = rowBytes(width, 1) * height;
    if (image.colourBits.size() != colourBytes || image.maskBits.size() != maskBytes)
        return std::nullopt;
    const std::size_t tableEntries = bpp <= 8 ? std::size_t { 1 } << bpp : 0;
    if (image.colourTable.size() > tableEntries)
        return std::nullopt;
    const std::uint64_t tableBytes = tableEntries * kColourEntrySize;
    const std::uint64_t total = kInfoHeaderSize + tableBytes + colourBytes + maskBytes;
    if (total > kMaxFileSize)
        return std::nullopt;
    return Measured { &image, static_cast<std::uint32_t>(tableBytes), static_cast<std::uint32_t>(total), {} };
}

// A usable 32-bpp image wide enough becomes a PNG entry; a PNG that cannot be made leaves it a bitmap.
void compressIfWide(Measured& m, const LayoutOptions& options)
{
    const IconImage& image = *m.image;
    if (options.pngFromWidth <= 0 || image.bitsPerPixel != 32 || image.width < options.pngFromWidth)
        return;
    EncodedPng png = encodePngEntry(image);
    if (png && png.value().size() <= kMaxFileSize) {
        m.png = std::move(png).value();
        m.tableBytes = 0;
        m.bytesInRes = static_cast<std::uint32_t>(m.png.size());
    }
}

// Fills the image's directory entry and appends the image at the end of out, which is where its
// offset points. Only the header and colour table are zero-filled first; the bit arrays are appended.
void appendImage(std::vector<std::uint8_t>& out, std::size_t entryAt, const Measured& m)
{
    const IconImage& image = *m.image;
    const auto bpp = static_cast<std::uint16_t>(image.bitsPerPixel);
    const std::size_t imageAt = out.size();

    // The directory keeps only the low 8 bits of each size: 256 and 512 become 0.
    out[entryAt + kEntryWidth] = static_cast<std::uint8_t>(image.width & 0xFF);
    out[entryAt + kEntryHeight] = static_cast<std::uint8_t>(image.height & 0xFF);
    putU16le(out, entryAt + kEntryPlanes, 1);
    putU16le(out, entryAt + kEntryBitCount, bpp);
    putU32le(out, entryAt + kEntryBytesInRes, m.bytesInRes);
    putU32le(out, entryAt + kEntryImageOffset, static_cast<std::uint32_t>(imageAt));
    if (!m.png.empty()) {
        out.insert(out.end(), m.png.begin(), m.png.end());
        return;
    }

    out.resize(imageAt + kInfoHeaderSize + m.tableBytes, 0); // missing table entries stay zero
    putU32le(out, imageAt + kInfoSize, kInfoHeaderSize);
    putU32le(out, imageAt + kInfoWidth, static_cast<std::uint32_t>(image.width));
    putU32le(out, imageAt + kInfoHeight, static_cast<std::uint32_t>(image.height) * 2);
    putU16le(out, imageAt + kInfoPlanes, 1);
    putU16le(out, imageAt + kInfoBitCount, bpp);
    // Readers expect the whole image's size here, header and colour table included.
    putU32le(out, imageAt + kInfoSizeImage, m.bytesInRes);

    std::size_t at = imageAt + kInfoHeaderSize;
    for (const auto& colour : image.colourTable) {
        for (std::size_t i = 0; i < kColourEntrySize; ++i)
            out[at + i] = colour[i];
        at += kColourEntrySize;
    }
    out.insert(out.end(), image.colourBits.begin(), image.colourBits.end());
    out.insert(out.end(), image.maskBits.begin(), image.maskBits.end());
}

struct Layout {
    std::vector<std::uint8_t> bytes;
    int imageCount = 0;
    WriteError failure = WriteError::NothingUsable; // why imageCount is 0
};

Layout layout(std::span<const IconSlot> images, const LayoutOptions& options)
{
    std::vector<Measured> usable;
    for (const auto& slot : images) {
        if (slot) {
            if (auto measured = measure(*slot)) {
                compressIfWide(*measured, options);
                usable.push_back(std::move(*measured));
            }
        }
    }
    if (usable.empty())
        return {};
    if (usable.size() > kMaxIconImages)
        return { {}, 0, WriteError::TooManyImages };

    const std::uint64_t firstImage = kDirSize + kEntrySize * usable.size();
    std::uint64_t fileSize = firstImage;
    for (const auto& m : usable)
        fileSize += m.bytesInRes;
    // Offsets are 32-bit fields.
    if (fileSize > kMaxFileSize)
        return { {}, 0, WriteError::FileTooLarge };

    Layout result;
    result.bytes.reserve(static_cast<std::size_t>(fileSize));
    result.bytes.resize(static_cast<std::size_t>(firstImage), 0);
    result.imageCount = static_cast<int>(usable.size());
    putU16le(result.bytes, kDirType, kTypeIcon);
    putU16le(result.bytes, kDirCount, static_cast<std::uint16_t>(usable.size()));

    std::size_t entryAt = kDirSize;
    for (const auto& m : usable) {
        appendImage(result.bytes, entryAt, m);
        entryAt += kEntrySize;
    }
    return result;
}

} // namespace

LayoutResult layoutIconFile(std::span<const IconSlot> images, const LayoutOptions& options)
{
    Layout file = layout(images, options);
    if (file.imageCount == 0)
        return file.failure;
    return std::move(file.bytes);
}

std::string_view describe(WriteError error)
{
    switch (error) {
    case WriteError::NothingUsable:
        return "no usable image to write";
    case WriteError::TooManyImages:
        return "an icon file holds at most 65,535 images";
    case WriteError::FileTooLarge:
        return "an icon file holds at most 4 GiB";
    case WriteError::CannotWrite:
        return "cannot write the file";
    }
    return "unknown error";
}

WriteResult writeIconFile(std::span<const IconSlot> images, const std::filesystem::path& path,
    const LayoutOptions& options, const ChunkWriter& write)
{
    const Layout file = layout(images, options);
    if (file.imageCount == 0)
        return file.failure;
    const ReplaceResult replaced = replaceFileAtomically(path, file.bytes, write);
    if (!replaced.ok())
        return { WriteError::CannotWrite, replaced.detail() };
    return file.imageCount;
}

} // namespace tessarine::ico
