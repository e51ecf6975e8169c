// Device-independent bitmaps: the header, colour table and pixel rows shared by BMP files and the BMP
// entries of icon files.
#pragma once

#include "codecs/imaging_vocabulary.h"
#include "imaging/bytes.h"
#include "imaging/decode_result.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessarine::codecs {

enum class DibCompression : std::uint32_t {
    Rgb = 0,
    Rle8 = 1,
    Rle4 = 2,
    BitFields = 3,
    Jpeg = 4,
    Png = 5,
    AlphaBitFields = 6,
};

struct DibHeader {
    std::uint32_t headerSize = 0; // 12 (OS/2 core), 40, 52, 56, 64 (OS/2 2), 108 or 124
    std::int64_t width = 0;
    std::int64_t height = 0; // as stored: negative for top-down rows; icon entries store twice the height
    int bitsPerPixel = 0;
    DibCompression compression = DibCompression::Rgb;
    std::uint32_t coloursUsed = 0;
    std::array<std::uint32_t, 4> masks {}; // red, green, blue, alpha; set for the bit-field compressions
    std::size_t colourTableOffset = 0; // from the start of the header: after it and any masks behind it
    std::size_t colourTableEntrySize = 4; // 3 after an OS/2 core header

    // Entries the colour table holds: coloursUsed, or 2^bitsPerPixel when that is 0 at 8 bpp or less.
    std::size_t colourTableEntries() const;
};

// Parses the header at the start of data and checks that its fields agree with one another.
using DibHeaderResult = Result<DibHeader, DecodeError>;
DibHeaderResult readDibHeader(Bytes data);

// How a DIB's transparency is found.
enum class DibAlpha {
    // BMP files: alpha from an alpha bit field, or from the fourth bytes of 32-bit BI_RGB pixels unless
    // every one of them is 0, in which case the image is opaque.
    File,
    // Icon entries: 32-bit alpha when any is non-zero, otherwise the AND mask (bit 1 = transparent).
    IconMask,
};

struct DibLayout {
    int width = 0;
    int height = 0; // of the colour image, positive
    bool topDown = false;
    Bytes colourTable; // colourTableEntries whole entries, or fewer when the file holds fewer
    Bytes bits; // from the first stored row to the end of the data
};

// Decodes the pixel rows (and for icons the AND mask behind them) to BGRA. The caller has checked width
// and height against the limits.
DecodeResult decodeDibPixels(const DibHeader& header, const DibLayout& layout, DibAlpha alpha);

} // namespace tessarine::codecs
