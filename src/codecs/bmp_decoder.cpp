// BMP files: the 14-byte file header in front of a device-independent bitmap.
#include "codecs/decoders.h"
#include "codecs/dib.h"
#include "imaging/bytes.h"
#include "imaging/dimensions.h"

#include <algorithm>

namespace tessarine::codecs {

// Checks the file header, has readDibHeader parse what follows it, then cuts the colour table and
// the pixel bits out of data as subspans for decodeDibPixels. Each failure returns early with its
// own error, and the offset checks must precede the subspans that rely on them.
DecodeResult decodeBmp(Bytes data, const Limits& limits)
{
    constexpr std::uint8_t kMagic[] = { 'B', 'M' };
    constexpr std::size_t kFileHeaderSize = 14;
    if (!startsWith(data, kMagic))
        return { DecodeError::UnknownFormat, "not a BMP signature" };
    // The 4 extra bytes guarantee that the read at offset 10 is in bounds and that readDibHeader
    // gets at least 4 bytes.
    if (data.size() < kFileHeaderSize + 4)
        return { DecodeError::Truncated, "BMP: the file header is cut short" };
    const std::size_t pixelOffset = u32le(data, 10);

    const DibHeaderResult parsed = readDibHeader(data.subspan(kFileHeaderSize));
    if (!parsed)
        return { parsed.error(), "BMP: " + parsed.detail() };
    const DibHeader& header = parsed.value();

    DibLayout layout;
    const auto height = header.height < 0 ? -header.height : header.height;
    if (auto failure = checkDimensions(header.width, height, limits))
        return *std::move(failure);
    layout.width = static_cast<int>(header.width);
    layout.height = static_cast<int>(height);
    layout.topDown = header.height < 0;

    const std::size_t tableStart = kFileHeaderSize + header.colourTableOffset;
    if (pixelOffset > data.size())
        return { DecodeError::Corrupt, "BMP: the pixel offset lies past the end" };
    // Also keeps the unsigned pixelOffset - tableStart below from wrapping round to a huge table
    // size.
    if (pixelOffset < tableStart)
        return { DecodeError::Corrupt, "BMP: the pixel offset lies inside the header" };
    if (header.bitsPerPixel <= 8) {
        // The table ends where the pixels begin, whatever count the header gives.
        const auto tableBytes = std::min<std::size_t>(
            std::min<std::size_t>(header.colourTableEntries(), 256) * header.colourTableEntrySize,
            pixelOffset - tableStart);
        layout.colourTable = data.subspan(tableStart, tableBytes);
    }
    layout.bits = data.subspan(pixelOffset);
    return decodeDibPixels(header, layout, DibAlpha::File);
}

} // namespace tessarine::codecs
