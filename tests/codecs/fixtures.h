// Test images made in memory with the formats' own libraries, and small helpers for comparing pixels.
#pragma once

#include "codecs/imaging_vocabulary.h"
#include "imaging/decode_result.h"
#include "imaging/image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessarine::imaging {

// Test failures name the error in words.
void PrintTo(DecodeError error, std::ostream* out);

} // namespace tessarine::imaging

namespace tessarine::codecs::testing {

using ByteVector = std::vector<std::byte>;

// A deterministic noise generator, so fixtures differ from pixel to pixel but never from run to run.
class Noise {
public:
    explicit Noise(std::uint32_t seed)
        : m_state(seed ? seed : 1)
    {
    }
    std::uint32_t next();
    // A value in 0 .. max.
    std::uint32_t below(std::uint32_t maxInclusive) { return next() % (maxInclusive + 1); }

private:
    std::uint32_t m_state;
};

struct PngSpec {
    int width = 5;
    int height = 3;
    int colourType = 6; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::array<std::uint8_t, 3>> palette; // RGB, for colour type 3
    std::vector<std::uint8_t> paletteAlpha; // tRNS for colour type 3
    std::optional<std::array<std::uint16_t, 3>> transparentColour; // tRNS for grey (first) and RGB
    int filters = 0; // PNG_FILTER_* libpng may choose from for each row; 0 leaves it libpng's default
    std::size_t idatBytes = 0; // the most bytes an IDAT chunk holds; 0 leaves it libpng's default
};

// Channels per pixel of a PNG colour type (1 for a palette index).
int pngChannels(int colourType);

// Encodes samples (width x height x channels, top row first, each below 2^bitDepth) as a PNG.
ByteVector encodePng(const PngSpec& spec, std::span<const std::uint16_t> samples);

// Random samples for the fixture, each below 2^bitDepth (below the palette size for colour type 3).
std::vector<std::uint16_t> noiseSamples(const PngSpec& spec, std::uint32_t seed);

// An 8-bit RGBA PNG of the given straight-alpha pixels, in B, G, R, A order like Image.
ByteVector encodePngFromImage(const Image& image);

// An image of the given size filled with noise; opaque when alpha is false.
Image noiseImage(int width, int height, std::uint32_t seed, bool alpha = true);

struct JpegSpec {
    int components = 3; // 1 grey, 3 YCbCr (or RGB when rgbTransform is false), 4 CMYK or YCCK
    bool ycck = false; // with 4 components: YCCK instead of CMYK
    bool adobeMarker = true; // libjpeg writes Adobe's APP14 for CMYK and YCCK unless told not to
    bool progressive = false;
    int horizontalSampling = 1; // of the luma component; 2 with 1 is 4:2:2, 2 with 2 is 4:2:0
    int verticalSampling = 1;
    int quality = 100;
};

// Encodes samples (width x height x components, top row first) with libjpeg.
ByteVector encodeJpeg(const JpegSpec& spec, int width, int height, std::span<const std::uint8_t> samples);

struct TiffSpec {
    int width = 21;
    int height = 13;
    int bitsPerSample = 8;
    int samplesPerPixel = 3;
    int photometric = 2; // PHOTOMETRIC_*
    int compression = 1; // COMPRESSION_*
    bool separatePlanes = false;
    int tileSize = 0; // 0: strips of rowsPerStrip rows
    int rowsPerStrip = 4;
    int extraSample
        = -1; // EXTRASAMPLE_* of the first sample after the colour (others unspecified), -1 for none
    int orientation = 1;
    std::vector<std::uint16_t> colourMap; // red, green, blue: 3 x 2^bits entries
    int jpegQuality = 100; // for COMPRESSION_JPEG
};

// Encodes samples (width x height x samplesPerPixel, top row first) with libtiff.
ByteVector encodeTiff(const TiffSpec& spec, std::span<const std::uint16_t> samples);

struct Jpeg2000Spec {
    bool jp2 = true; // a JP2 file, or a raw J2K codestream
    int components = 3;
    int precision = 8;
    bool isSigned = false;
    int colourSpace = 1; // OPJ_CLRSPC_*
    bool alphaLast = false; // mark the last component as alpha (a cdef box in JP2)
    int tileSize = 0; // 0: one tile
};

// Encodes samples (width x height x components, each within the precision) losslessly with OpenJPEG.
ByteVector encodeJpeg2000(
    const Jpeg2000Spec& spec, int width, int height, std::span<const std::int32_t> samples);

struct TgaSpec {
    int width = 7;
    int height = 5;
    int imageType = 2; // 1, 2, 3, or 9, 10, 11 for run-length encoding
    int pixelBits = 24;
    int alphaBits = 0; // the descriptor's low nibble
    bool topToBottom = false;
    bool rightToLeft = false;
    int mapFirst = 0;
    int mapEntryBits = 24;
    std::vector<std::uint32_t> map; // stored colour-map entries
    int idLength = 0;
};

// A TGA file. values holds one stored value per pixel (an index, a grey byte or two, or the little-endian
// colour word) in display order, top row first; the writer orders them by the origin, and for types 9 to
// 11 run-length encodes the whole stream so that packets run across rows.
ByteVector encodeTga(const TgaSpec& spec, std::span<const std::uint32_t> values);

// A device-independent bitmap as BMP files and icon entries store it.
struct DibSpec {
    int width = 7;
    int height = 5;
    int bitsPerPixel = 24;
    std::uint32_t headerSize = 40; // 12, 40, 52, 56, 108 or 124
    std::uint32_t compression = 0; // BI_RGB; 3 = BI_BITFIELDS, 6 = BI_ALPHABITFIELDS
    bool topDown = false;
    std::array<std::uint32_t, 4> masks {}; // R, G, B, A: written for the bit-field compressions
    std::vector<std::array<std::uint8_t, 3>> palette; // R, G, B
};

// Header, masks, colour table and rows. values holds one stored value per pixel, top row first: an
// index at 8 bpp or less, the 16-bit word, 0xRRGGBB at 24 bpp, the 32-bit word at 32 bpp. With a mask
// (1 = transparent, top row first) the DIB is an icon entry: twice the height, mask rows after the colour.
// rleBits replaces the rows when given (compression must then be 1 or 2).
ByteVector encodeDib(const DibSpec& spec, std::span<const std::uint32_t> values,
    std::span<const std::uint8_t> mask = {}, std::span<const std::uint8_t> rleBits = {});

// Random stored values for the fixture; gives an indexed fixture without a palette a random full one.
std::vector<std::uint32_t> noiseValues(DibSpec& spec, std::uint32_t seed);

// What a DIB of these values must decode to, worked out from the values (not by our decoder): palette
// entries, channels scaled from their masks, alpha from the alpha mask, or from the fourth byte unless all
// are 0. With a mask (icon entries), alpha comes from the mask unless a 32-bit entry has alpha of its own.
Image expectedDib(
    const DibSpec& spec, std::span<const std::uint32_t> values, std::span<const std::uint8_t> mask = {});

// A BMP file: the 14-byte file header and the DIB.
ByteVector encodeBmp(
    const DibSpec& spec, std::span<const std::uint32_t> values, std::span<const std::uint8_t> rleBits = {});

// An icon (type 1) or cursor (type 2) file of the given entry images (DIBs with masks, or PNG files).
// The directory's 8-bit size fields are 0 for 256 and above, as Windows writes them.
struct IconFileEntry {
    ByteVector image;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
};
ByteVector encodeIconFile(std::span<const IconFileEntry> entries, int type = 1);

void putU16le(ByteVector& out, std::uint32_t value);
void putU32le(ByteVector& out, std::uint32_t value);
void setU32le(ByteVector& out, std::size_t at, std::uint32_t value);

// Reads a whole file; throws when it cannot.
ByteVector readFile(const std::filesystem::path& path);

// Reads a committed fixture from tests/data.
ByteVector readFixture(const std::filesystem::path& relative);

// The first differing pixel of two images as "(x, y): ours B,G,R,A vs B,G,R,A", or an empty text when every
// channel of every pixel differs by at most tolerance. Pixels transparent in both are equal whatever their
// colour.
std::string firstDifference(const Image& ours, const Image& theirs, int tolerance = 0);

} // namespace tessarine::codecs::testing
