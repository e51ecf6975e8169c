// TIFF decoder over libtiff, reading from memory: the first page, strips or tiles, to straight BGRA.
#include "codecs/decoders.h"
#include "imaging/bytes.h"
#include "imaging/dimensions.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace tessarine::codecs {
namespace {

// No single allocation libtiff makes for us may exceed this; a 512 x 512 page needs a few MiB.
constexpr tmsize_t kMaxLibtiffAllocation = 64 * 1024 * 1024;
// Nor may one strip or tile: real files use tiles up to 1024 x 1024.
constexpr tmsize_t kMaxChunkBytes = 16 * 1024 * 1024;
// Colour, alpha and a few extra channels; more is no picture we could show, and each sample costs a
// plane's worth of memory.
constexpr std::uint16_t kMaxSamplesPerPixel = 16;

// Feeds an in-memory file to libtiff through callbacks and turns the page into an image. One
// TiffSource is shared by the read, seek and error callbacks, and failureOf later uses what they
// noted in it to choose the error. decodeTiff opens the file, checks its sizes and asks
// sampleLayout whether the page can be unpacked directly. If so, decodeSamples fills planes from
// strips or tiles and builds pixels, and orient turns them; if not, decodeThroughRgba leaves the
// conversion to libtiff. The size limits must be checked first, because later steps allocate by
// those numbers.
struct TiffSource {
    Bytes data;
    // May lie beyond the end of the data after a seek; readSource then has nothing to give.
    toff_t position = 0;
    bool truncated = false; // a read went past the end of the data
    std::string error; // libtiff's first error message
};

// Copies what is left, up to the requested size, and reports a short count rather than an error.
// With 10 bytes left and 16 asked for, it copies 10, sets truncated and returns 10.
tmsize_t readSource(thandle_t handle, void* out, tmsize_t size)
{
    auto* source = static_cast<TiffSource*>(handle);
    if (size < 0)
        return -1;
    // The comparison comes before the subtraction because both values are unsigned: a position
    // past the end would otherwise wrap to a huge count.
    const auto available
        = source->position < source->data.size() ? source->data.size() - source->position : 0;
    const auto count = std::min<toff_t>(static_cast<toff_t>(size), available);
    if (count < static_cast<toff_t>(size))
        source->truncated = true;
    if (count > 0)
        std::memcpy(out, source->data.data() + source->position, count);
    source->position += count;
    return static_cast<tmsize_t>(count);
}

// The file is opened for reading only, so an attempt to write is answered with failure.
tmsize_t writeNothing(thandle_t, void*, tmsize_t)
{
    return -1;
}

// Handles the three whence values, with SEEK_SET as the case where base stays 0. Seeking past the
// end is allowed; it is the next read that notices and marks the source as truncated.
toff_t seekSource(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TiffSource*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = source->position;
    else if (whence == SEEK_END)
        base = source->data.size();
    // Tests the sum without computing it, so that an offset near the top of the 64-bit range
    // cannot wrap round to a small, valid-looking position.
    if (offset > ~toff_t { 0 } - base)
        return static_cast<toff_t>(-1);
    source->position = base + offset;
    return source->position;
}

// The TiffSource lives on decodeTiff's stack, so closing the handle has nothing to release.
int closeNothing(thandle_t)
{
    return 0;
}

toff_t sourceSize(thandle_t handle)
{
    return static_cast<TiffSource*>(handle)->data.size();
}

// Returning 0 says that no mapping is available, which leaves libtiff with the read callback.
int noMapping(thandle_t, void**, toff_t*)
{
    return 0;
}

void noUnmapping(thandle_t, void*, toff_t) { }

// Keeps only the first message, as later ones are often mere consequences of it. The text is cut
// to 255 characters by the buffer. Returning 1 tells libtiff the error has been dealt with, so its
// global handler is not called as well.
int onError(TIFF*, void* userData, const char*, const char* format, va_list arguments)
{
    auto* source = static_cast<TiffSource*>(userData);
    if (source->error.empty()) {
        char message[256];
        std::vsnprintf(message, sizeof message, format, arguments);
        // No exception may unwind through libtiff's frames; a lost message only costs the detail.
        try {
            source->error = message;
        } catch (const std::bad_alloc&) {
        }
    }
    return 1;
}

// Drops warnings: they do not stop the decoding, and returning 1 keeps them from libtiff's global
// handler.
int onWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// Builds the error for a failed step. Truncation wins over libtiff's message, because a short read
// usually causes the error reported after it. The truncated flag is never cleared, so a short read
// at any earlier point decides the code here too.
DecodeFailure failureOf(const TiffSource& source, const char* what)
{
    if (source.truncated)
        return { DecodeError::Truncated, std::string("TIFF: ") + what + ": the data ends too early" };
    return { DecodeError::Corrupt,
        std::string("TIFF: ") + what + (source.error.empty() ? "" : ": " + source.error) };
}

// Reads a tag that has a single value, or its default. T must be exactly the type libtiff stores
// for the tag, since the call is variadic and the compiler cannot check the pointer: 16 bits for
// BitsPerSample, 32 for TileWidth. A tag with neither value nor default gives zero, which callers
// have to allow for.
template <typename T> T field(TIFF* tiff, ttag_t tag)
{
    T value {};
    TIFFGetFieldDefaulted(tiff, tag, &value);
    return value;
}

// How the page stores its samples, when it is a layout we unpack ourselves.
struct SampleLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bits = 8;
    std::size_t samplesPerPixel = 1;
    std::size_t colourSamples = 1; // 1 for grey and palette, 3 for RGB
    // When set, this equals colourSamples: alpha is taken only from the sample right after the
    // colour. decodeSamples relies on that when it looks for alpha behind the colour values.
    std::optional<std::size_t> alphaSample;
    // Colour is stored multiplied by alpha; set only together with alphaSample.
    bool associatedAlpha = false;
    bool separatePlanes = false;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;

    // The samples we show: colour, then alpha when there is one. Further samples are never read.
    std::size_t usedSamples() const { return colourSamples + (alphaSample ? 1 : 0); }
    // With separate planes, plane p holds sample p, so reading the first usedSamples planes is
    // enough. Interleaved pages have one plane with all the samples in it.
    std::size_t planesToRead() const { return separatePlanes ? usedSamples() : 1; }
    // Interleaved rows contain the unused extra samples as well, so these must count towards the
    // row size even though they are skipped later.
    std::size_t samplesPerPlanePixel() const { return separatePlanes ? 1 : samplesPerPixel; }
    std::size_t rowBytes() const
    {
        // Rows start on a byte boundary, hence the rounding up: 10 pixels of one 1-bit sample are
        // 10 bits, and (10 + 7) / 8 gives 2 bytes.
        return (width * samplesPerPlanePixel() * static_cast<std::size_t>(bits) + 7) / 8;
    }
};

// The layout of the page when it is one we unpack ourselves: unsigned samples of 1 to 16 bits, grey,
// palette or RGB (JPEG-compressed YCbCr is turned into RGB by libtiff), with an optional alpha sample.
// Anything else goes through libtiff's RGBA reader.
std::optional<SampleLayout> sampleLayout(TIFF* tiff, std::uint32_t width, std::uint32_t height)
{
    SampleLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = field<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE);
    layout.samplesPerPixel = field<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL);
    layout.separatePlanes = field<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE;
    const auto sampleFormat = field<std::uint16_t>(tiff, TIFFTAG_SAMPLEFORMAT);
    std::uint16_t photometric = 0;
    // Photometric has no default to fall back on, so a page without it is left to the RGBA reader.
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return std::nullopt;
    if (sampleFormat != SAMPLEFORMAT_UINT && sampleFormat != SAMPLEFORMAT_VOID)
        return std::nullopt;
    if (layout.bits < 1 || layout.bits > 16)
        return std::nullopt;

    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_PALETTE:
        layout.colourSamples = 1;
        break;
    case PHOTOMETRIC_RGB:
        layout.colourSamples = 3;
        break;
    case PHOTOMETRIC_YCBCR:
        if (field<std::uint16_t>(tiff, TIFFTAG_COMPRESSION) != COMPRESSION_JPEG || layout.bits != 8)
            return std::nullopt;
        // libjpeg does the colour conversion and the upsampling.
        if (!TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
            return std::nullopt;
        // From here on the page counts as RGB, because that is what the strips and tiles will
        // contain once libtiff has decoded them.
        layout.colourSamples = 3;
        photometric = PHOTOMETRIC_RGB;
        break;
    default:
        return std::nullopt;
    }
    layout.photometric = photometric;
    // Fewer samples than colours would make decodeSamples read into the neighbouring pixel or a
    // plane that does not exist.
    if (layout.samplesPerPixel < layout.colourSamples)
        return std::nullopt;

    // This tag yields a count and a pointer to an array owned by libtiff, so it cannot go through
    // field().
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    // Only the first extra sample can be alpha. If it is of another kind the page is treated as
    // opaque and the extra samples are skipped.
    if (extraCount > 0 && extraTypes && layout.samplesPerPixel > layout.colourSamples) {
        if (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA) {
            layout.alphaSample = layout.colourSamples;
            layout.associatedAlpha = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
        }
    } else if (extraCount == 0 && photometric == PHOTOMETRIC_RGB && layout.samplesPerPixel == 4) {
        // libtiff's own reading of an RGB page with a fourth sample and no ExtraSamples tag.
        layout.alphaSample = 3;
        layout.associatedAlpha = true;
    }
    // An index into the palette is not a colour, so it could not be divided by alpha as
    // decodeSamples does with associated alpha.
    if (photometric == PHOTOMETRIC_PALETTE && layout.alphaSample)
        return std::nullopt;
    // Guard against rows libtiff lays out otherwise than we unpack them, such as subsampled YCbCr.
    const auto tileWidth = std::uint64_t { field<std::uint32_t>(tiff, TIFFTAG_TILEWIDTH) };
    const auto bitsPerPixel = layout.samplesPerPlanePixel() * static_cast<std::uint64_t>(layout.bits);
    if (TIFFIsTiled(tiff) ? TIFFTileRowSize64(tiff) != (tileWidth * bitsPerPixel + 7) / 8
                          : TIFFScanlineSize64(tiff) != layout.rowBytes())
        return std::nullopt;
    return layout;
}

using Plane = std::vector<std::uint8_t>; // height rows of rowBytes, as decoded

// Reads each strip into one reused buffer and appends its rows to the plane it belongs to. The
// planes must already have their full size. Any failure ends the read, and nothing is returned
// when all rows are in place.
std::optional<DecodeFailure> readStrips(
    TIFF* tiff, const TiffSource& source, const SampleLayout& layout, std::vector<Plane>& planes)
{
    const auto rowBytes = layout.rowBytes();
    auto rowsPerStrip = field<std::uint32_t>(tiff, TIFFTAG_ROWSPERSTRIP);
    // A missing tag defaults to a huge number, meaning one strip for the whole page. Zero is
    // treated alike, as the loop below would otherwise never advance.
    if (rowsPerStrip == 0 || rowsPerStrip > layout.height)
        rowsPerStrip = layout.height;
    // The size comes from the file, so it is bounded before the buffer is allocated, and it must
    // cover a full strip of rows or the copy below would run past the buffer.
    const auto stripSize = TIFFStripSize(tiff);
    if (stripSize <= 0 || stripSize > kMaxChunkBytes
        || static_cast<std::size_t>(stripSize) < rowBytes * std::min(rowsPerStrip, layout.height))
        return failureOf(source, "unreadable strip size");
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(stripSize));
    for (std::uint32_t row = 0; row < layout.height; row += rowsPerStrip) {
        // The last strip may be shorter: with 100 rows in strips of 32, the strip at row 96
        // supplies 4.
        const auto rows = std::min(rowsPerStrip, layout.height - row);
        for (std::size_t p = 0; p < planes.size(); ++p) {
            // The plane number matters only for separate planes; with interleaved samples there is
            // one plane and p stays 0.
            const auto index = TIFFComputeStrip(tiff, row, static_cast<std::uint16_t>(p));
            const auto got = TIFFReadEncodedStrip(tiff, index, strip.data(), stripSize);
            // A strip that decodes to fewer bytes than its rows need is a failure, because the
            // rest of the buffer would hold rows of an earlier strip.
            if (got < 0 || static_cast<std::size_t>(got) < rows * rowBytes)
                return failureOf(source, "a strip could not be read");
            std::memcpy(planes[p].data() + row * rowBytes, strip.data(), rows * rowBytes);
        }
    }
    return std::nullopt;
}

// Cuts each tile down to the part that lies inside the page and copies it row by row into the
// planes. Tiles have full size even at the right and bottom edges, where the surplus is padding.
std::optional<DecodeFailure> readTiles(
    TIFF* tiff, const TiffSource& source, const SampleLayout& layout, std::vector<Plane>& planes)
{
    const auto tileWidth = field<std::uint32_t>(tiff, TIFFTAG_TILEWIDTH);
    const auto tileHeight = field<std::uint32_t>(tiff, TIFFTAG_TILELENGTH);
    const auto tileSize = TIFFTileSize(tiff);
    const auto tileRowBytes = static_cast<std::size_t>(TIFFTileRowSize(tiff));
    const auto bitsPerPixel = layout.samplesPerPlanePixel() * static_cast<std::size_t>(layout.bits);
    // Besides bounding the buffer, this requires a tile's row of pixels to fill whole bytes.
    // Otherwise the second tile in a row would start in the middle of a byte and could not be
    // placed with memcpy.
    if (tileWidth == 0 || tileHeight == 0 || tileSize <= 0 || tileSize > kMaxChunkBytes || tileRowBytes == 0
        || static_cast<std::size_t>(tileSize) < tileRowBytes * tileHeight
        || (tileWidth * bitsPerPixel) % 8 != 0)
        return failureOf(source, "unreadable tile size");
    const auto rowBytes = layout.rowBytes();
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileSize));
    // The counters are 64-bit so that adding a tile size to a position near the 32-bit limit
    // cannot wrap and restart the loop.
    for (std::uint64_t y0 = 0; y0 < layout.height; y0 += tileHeight) {
        for (std::uint64_t x0 = 0; x0 < layout.width; x0 += tileWidth) {
            const auto startByte = x0 * bitsPerPixel / 8;
            // For a 100-pixel row of 8-bit RGB and 64-pixel tiles, the second tile starts at byte
            // 192 and supplies min(192, 300 - 192) = 108 bytes.
            const auto copyBytes = std::min(tileRowBytes, rowBytes - startByte);
            for (std::size_t p = 0; p < planes.size(); ++p) {
                const auto index = TIFFComputeTile(tiff, static_cast<std::uint32_t>(x0),
                    static_cast<std::uint32_t>(y0), 0, static_cast<std::uint16_t>(p));
                if (TIFFReadEncodedTile(tiff, index, tile.data(), tileSize) < 0)
                    return failureOf(source, "a tile could not be read");
                for (auto y = y0; y < std::min<std::uint64_t>(y0 + tileHeight, layout.height); ++y)
                    std::memcpy(planes[p].data() + y * rowBytes + startByte,
                        tile.data() + (y - y0) * tileRowBytes, copyBytes);
            }
        }
    }
    return std::nullopt;
}

// Returns one unsigned sample, counted in samples from the start of the row. Widths other than 8
// and 16 are gathered bit by bit, so a sample may span bytes: with 12 bits, sample 1 starts at bit
// 12, in the lower half of byte 1, and ends with byte 2.
std::uint32_t sampleAt(const std::uint8_t* row, std::size_t index, int bits)
{
    if (bits == 8)
        return row[index];
    if (bits == 16) {
        std::uint16_t value;
        std::memcpy(&value, row + index * 2, 2); // libtiff has put it in native byte order
        return value;
    }
    // Packed most significant bit first.
    const std::size_t bit = index * static_cast<std::size_t>(bits);
    std::uint32_t value = 0;
    for (int i = 0; i < bits; ++i) {
        const auto at = bit + static_cast<std::size_t>(i);
        value = (value << 1) | ((row[at / 8] >> (7 - at % 8)) & 1u);
    }
    return value;
}

struct ColourMap {
    std::vector<std::uint8_t> red, green, blue;
};

// The palette in 8 bits: the high byte of each 16-bit entry, as libtiff itself reduces it, so a map
// written as v * 256 or v * 257 gives v back. Some writers store 8-bit values in the 16-bit fields; like
// libtiff we take a map with no entry above 255 to be one of those.
std::optional<ColourMap> readColourMap(TIFF* tiff, int bits)
{
    // These arrays belong to libtiff, so their entries are copied out into the ColourMap.
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        return std::nullopt;
    // A colour map has one entry for each value a sample can take, so an index read with the same
    // bit count is always inside it.
    const std::size_t size = std::size_t { 1 } << bits;
    bool eightBit = true;
    // One entry of 256 or more in any channel settles it for the whole map, so the three channels
    // are never scaled differently.
    for (std::size_t i = 0; i < size && eightBit; ++i)
        eightBit = red[i] < 256 && green[i] < 256 && blue[i] < 256;
    ColourMap map;
    for (std::size_t i = 0; i < size; ++i) {
        const int shift = eightBit ? 0 : 8;
        map.red.push_back(static_cast<std::uint8_t>(red[i] >> shift));
        map.green.push_back(static_cast<std::uint8_t>(green[i] >> shift));
        map.blue.push_back(static_cast<std::uint8_t>(blue[i] >> shift));
    }
    return map;
}

// Colour premultiplied by alpha back to straight colour, at the samples' own precision.
std::uint32_t unpremultiply(std::uint32_t colour, std::uint32_t alpha, std::uint32_t max)
{
    // Fully transparent pixels have no colour to recover, and dividing would fail.
    if (alpha == 0)
        return 0;
    // Adding half of alpha rounds to the nearest value: colour 64 at alpha 128 of 255 gives (64 *
    // 255 + 64) / 128 = 128. A colour greater than its alpha is not valid premultiplied data and
    // is clamped to max.
    return std::min<std::uint32_t>(
        max, static_cast<std::uint32_t>((std::uint64_t { colour } * max + alpha / 2) / alpha));
}

// Works in two passes: first all strips or tiles are decoded into planes, then each pixel is
// assembled from them, which lets both storage forms and both plane arrangements share one loop.
// The image keeps the stored orientation; decodeTiff turns it afterwards.
DecodeResult decodeSamples(TIFF* tiff, const TiffSource& source, const SampleLayout& layout)
{
    // The planes are indexed by row times rowBytes, so a wrapped product would give a buffer too
    // small for the copies.
    const auto planeBytes = checkedMul(layout.rowBytes(), layout.height);
    if (!planeBytes)
        return { DecodeError::Corrupt, "TIFF: planes overflow" };
    std::vector<Plane> planes(layout.planesToRead(), Plane(*planeBytes));
    if (auto failure = TIFFIsTiled(tiff) ? readTiles(tiff, source, layout, planes)
                                         : readStrips(tiff, source, layout, planes))
        return *std::move(failure);
    std::optional<ColourMap> map;
    if (layout.photometric == PHOTOMETRIC_PALETTE) {
        map = readColourMap(tiff, layout.bits);
        if (!map)
            return { DecodeError::Corrupt, "TIFF: palette image without a colour map" };
    }

    Image image(static_cast<int>(layout.width), static_cast<int>(layout.height));
    // The largest sample value, which also stands for full opacity: 255 for 8 bits, 1 for 1 bit.
    const auto max = (std::uint32_t { 1 } << layout.bits) - 1;
    const auto spp = layout.samplesPerPixel;
    // Four slots suffice, as there are at most three colour samples and one alpha.
    std::uint32_t s[4] {};
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        auto* out = image.row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < layout.width; ++x, out += 4) {
            for (std::size_t i = 0; i < layout.usedSamples(); ++i) {
                const auto& plane = planes[layout.separatePlanes ? i : 0];
                // In interleaved data the step is the full sample count, so extra samples are
                // passed over: with 5 samples per pixel, pixel 2 starts at index 10.
                const auto index = layout.separatePlanes ? x : x * spp + i;
                s[i] = sampleAt(plane.data() + y * layout.rowBytes(), index, layout.bits);
            }
            // Kept at the samples' own precision until unpremultiply has used it; it is reduced to
            // 8 bits only when stored.
            const std::uint32_t alpha = layout.alphaSample ? s[layout.colourSamples] : max;
            if (layout.associatedAlpha) {
                for (std::size_t i = 0; i < layout.colourSamples; ++i)
                    s[i] = unpremultiply(s[i], alpha, max);
            }
            if (layout.photometric == PHOTOMETRIC_PALETTE) {
                // The output order is blue, green, red, alpha, whereas the samples come as red,
                // green, blue.
                out[0] = map->blue[s[0]];
                out[1] = map->green[s[0]];
                out[2] = map->red[s[0]];
            } else if (layout.colourSamples == 1) {
                // MinIsWhite stores white as 0, so the value is mirrored within its range before
                // scaling.
                const auto grey
                    = scaleTo8(layout.photometric == PHOTOMETRIC_MINISWHITE ? max - s[0] : s[0], layout.bits);
                out[0] = out[1] = out[2] = grey;
            } else {
                out[0] = scaleTo8(s[2], layout.bits);
                out[1] = scaleTo8(s[1], layout.bits);
                out[2] = scaleTo8(s[0], layout.bits);
            }
            out[3] = scaleTo8(alpha, layout.bits);
        }
    }
    return image;
}

// Everything else libtiff reads (CMYK, subsampled YCbCr, LogLuv...) through its RGBA reader, which
// gives premultiplied colour; that is turned back into straight colour.
DecodeResult decodeThroughRgba(
    TIFF* tiff, const TiffSource& source, std::uint32_t width, std::uint32_t height)
{
    char message[1024] = {};
    // libtiff writes the reason for a refusal into the message, and that becomes the error text.
    if (!TIFFRGBAImageOK(tiff, message))
        return { DecodeError::Unsupported, std::string("TIFF: ") + message };
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // Asking for a top-left origin makes raster row y image row y; libtiff's plain call would
    // start at the bottom. The final 0 tells it to carry on after a read error instead of
    // stopping.
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return failureOf(source, "the page could not be read");
    Image image(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t y = 0; y < height; ++y) {
        auto* out = image.row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
            const auto pixel = raster[static_cast<std::size_t>(y) * width + x];
            const auto alpha = TIFFGetA(pixel);
            out[0] = static_cast<std::uint8_t>(unpremultiply(TIFFGetB(pixel), alpha, 255));
            out[1] = static_cast<std::uint8_t>(unpremultiply(TIFFGetG(pixel), alpha, 255));
            out[2] = static_cast<std::uint8_t>(unpremultiply(TIFFGetR(pixel), alpha, 255));
            out[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    return image;
}

// The page turned from its stored orientation to the one it is meant to be seen in.
Image orient(const Image& stored, std::uint16_t orientation)
{
    // Covers the normal orientation and values outside the defined 1 to 8, which are shown as
    // stored.
    if (orientation <= ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        return stored;
    // The last four orientations swap rows and columns, so the output's width and height swap too.
    const bool transposed = orientation >= ORIENTATION_LEFTTOP;
    const int w = stored.width(), h = stored.height();
    Image out(transposed ? h : w, transposed ? w : h);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            // Each stored pixel (r, c) is sent to its place (x, y). For RIGHTTOP on a 3 x 2 image
            // the output is 2 x 3, and the stored top-left pixel goes to x = 2 - 1 - 0 = 1, y = 0,
            // the top right corner: a quarter turn clockwise.
            int x = c, y = r;
            switch (orientation) {
            case ORIENTATION_TOPRIGHT:
                x = w - 1 - c;
                break;
            case ORIENTATION_BOTRIGHT:
                x = w - 1 - c;
                y = h - 1 - r;
                break;
            case ORIENTATION_BOTLEFT:
                y = h - 1 - r;
                break;
            case ORIENTATION_LEFTTOP:
                x = r;
                y = c;
                break;
            case ORIENTATION_RIGHTTOP:
                x = h - 1 - r;
                y = c;
                break;
            case ORIENTATION_RIGHTBOT:
                x = h - 1 - r;
                y = w - 1 - c;
                break;
            case ORIENTATION_LEFTBOT:
                x = r;
                y = w - 1 - c;
                break;
            }
            std::memcpy(out.row(y) + x * 4, stored.row(r) + c * 4, 4);
        }
    }
    return out;
}

} // namespace

// Declaration order matters in this function: locals are destroyed in reverse, so the TIFF is
// closed while the source and options it was opened with still exist.
DecodeResult decodeTiff(Bytes data, const Limits& limits)
{
    TiffSource source;
    source.data = data;
    const std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options)
        return { DecodeError::Corrupt, "TIFF: cannot create the reader" };
    // The limit and the handlers have to be set before opening, because opening already parses the
    // first directory and can allocate or fail there.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibtiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, &source);
    // "m": no memory mapping, every byte comes through readSource.
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("memory", "rm", &source, readSource,
        writeNothing, seekSource, closeNothing, sourceSize, noMapping, noUnmapping, options.get()));
    if (!tiff)
        return failureOf(source, "not a readable TIFF file");

    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width)
        || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return { DecodeError::Corrupt, "TIFF: no image size" };
    const auto orientation = field<std::uint16_t>(tiff.get(), TIFFTAG_ORIENTATION);
    // The limits are checked against the size as seen, with width and height swapped just as
    // orient will swap them.
    const bool transposed = orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT;
    if (auto failure = checkDimensions(transposed ? height : width, transposed ? width : height, limits))
        return *std::move(failure);
    // Checked before any buffer is sized by the sample count.
    if (const auto samples = field<std::uint16_t>(tiff.get(), TIFFTAG_SAMPLESPERPIXEL);
        samples > kMaxSamplesPerPixel)
        return { DecodeError::Unsupported, "TIFF: " + std::to_string(samples) + " samples per pixel" };

    // The choice of path is final: an error while unpacking is returned and not retried through
    // the RGBA reader.
    if (const auto layout = sampleLayout(tiff.get(), width, height)) {
        auto stored = decodeSamples(tiff.get(), source, *layout);
        if (!stored.ok())
            return stored;
        return orient(stored.image(), orientation);
    }
    return decodeThroughRgba(tiff.get(), source, width, height);
}

} // namespace tessarine::codecs
