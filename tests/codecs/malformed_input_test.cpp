// Bad input of every format: truncations, impossible or huge sizes, offsets past the end, unknown bytes.
// Each must give an error value; a huge claimed size must be refused before anything is allocated for it.
#include "allocation_probe.h"
#include "codecs/decode_image_file.h"
#include "codecs/icon_file_reader.h"
#include "fixtures.h"
#include "support/param_name.h"

#include <gtest/gtest.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace tessarine::codecs {
namespace {

using testing::ByteVector;

// Makes a small sound file of each format, damages it in one known way and checks which error the
// decoder returns. The fixture functions build the files; the OfSize functions and the offset
// table overwrite single header fields at their fixed places, so only the field under test is
// wrong. The tables hold functions rather than bytes, and each test builds its file before it
// starts to watch or limit memory, since building allocates too. The last group writes real files
// to a temporary folder to test opening, regular-file checks and the size ceiling.
ByteVector pngFixture(bool interlaced)
{
    testing::PngSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.interlaced = interlaced;
    return testing::encodePng(spec, testing::noiseSamples(spec, 1));
}

ByteVector jpegFixture(bool progressive)
{
    testing::JpegSpec spec;
    spec.progressive = progressive;
    spec.horizontalSampling = spec.verticalSampling = 2;
    const auto image = testing::noiseImage(40, 30, 2, false);
    std::vector<std::uint8_t> samples;
    // Image pixels are B, G, R, A while the JPEG encoder takes R, G, B, so the order is turned
    // round and alpha dropped.
    for (std::size_t i = 0; i < image.pixels().size(); i += 4)
        samples.insert(samples.end(), { image.pixels()[i + 2], image.pixels()[i + 1], image.pixels()[i] });
    return testing::encodeJpeg(spec, 40, 30, samples);
}

// A tile size of 0 gives strips. The samples are 8-bit values held in 16-bit elements, three to a
// pixel.
ByteVector tiffFixture(int compression, int tileSize)
{
    testing::TiffSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.compression = compression;
    spec.tileSize = tileSize;
    testing::Noise noise(3);
    std::vector<std::uint16_t> samples(40 * 30 * 3);
    for (auto& s : samples)
        s = static_cast<std::uint16_t>(noise.below(255));
    return testing::encodeTiff(spec, samples);
}

ByteVector jpeg2000Fixture(bool jp2)
{
    testing::Jpeg2000Spec spec;
    spec.jp2 = jp2;
    testing::Noise noise(4);
    std::vector<std::int32_t> samples(40 * 30 * 3);
    for (auto& s : samples)
        s = static_cast<std::int32_t>(noise.below(255));
    return testing::encodeJpeg2000(spec, 40, 30, samples);
}

ByteVector bmpFixture(int bitsPerPixel, std::uint32_t compression = 0)
{
    testing::DibSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.bitsPerPixel = bitsPerPixel;
    // 124 bytes is the V5 header and 40 the plain one; offsets patched by other tests count on the
    // 40 bytes at 24 bits.
    spec.headerSize = bitsPerPixel == 32 ? 124 : 40;
    if (compression == 1) {
        // RLE8: every row a run of 40, then end of line; end of bitmap after the last.
        spec.bitsPerPixel = 8;
        spec.compression = 1;
        spec.palette.assign(256, { 10, 20, 30 });
        std::vector<std::uint8_t> bits;
        // Each row uses its own number as colour index, which the 256-colour table covers. A row
        // takes four bytes, so the stream is 30 x 4 + 2 = 122 bytes long.
        for (int y = 0; y < 30; ++y)
            bits.insert(bits.end(), { 40, static_cast<std::uint8_t>(y), 0, 0 });
        bits.insert(bits.end(), { 0, 1 });
        return testing::encodeBmp(spec, {}, bits);
    }
    const auto values = testing::noiseValues(spec, 5);
    return testing::encodeBmp(spec, values);
}

ByteVector tgaFixture(int imageType)
{
    testing::TgaSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.imageType = imageType;
    testing::Noise noise(6);
    std::vector<std::uint32_t> values(40 * 30);
    for (auto& v : values)
        v = noise.below(3) * 0x400000; // few colours, so RLE makes runs
    return testing::encodeTga(spec, values);
}

ByteVector icoFixture(bool png)
{
    testing::DibSpec spec;
    spec.width = 32;
    spec.height = 32;
    spec.bitsPerPixel = 8;
    const auto values = testing::noiseValues(spec, 7);
    // A mask of zeros leaves all pixels opaque.
    const std::vector<std::uint8_t> mask(32 * 32, 0);
    const testing::IconFileEntry entries[]
        = { png ? testing::IconFileEntry { testing::encodePngFromImage(testing::noiseImage(32, 32, 8)), 32,
                32, 32 }
                : testing::IconFileEntry { testing::encodeDib(spec, values, mask), 32, 32, 8 } };
    return testing::encodeIconFile(entries);
}

struct Fixture {
    const char* name;
    // Builds the file when the test runs, not when the table is set up, and gives each test a
    // fresh copy to work on.
    std::function<ByteVector()> make;
};

const Fixture kFixtures[] = {
    { "Png", [] { return pngFixture(false); } },
    { "PngAdam7", [] { return pngFixture(true); } },
    { "Jpeg", [] { return jpegFixture(false); } },
    { "JpegProgressive", [] { return jpegFixture(true); } },
    { "TiffLzwStrips", [] { return tiffFixture(COMPRESSION_LZW, 0); } },
    { "TiffTiles", [] { return tiffFixture(COMPRESSION_NONE, 16); } },
    { "Jp2", [] { return jpeg2000Fixture(true); } },
    { "J2k", [] { return jpeg2000Fixture(false); } },
    { "Bmp24", [] { return bmpFixture(24); } },
    { "Bmp32V5", [] { return bmpFixture(32); } },
    { "BmpRle8", [] { return bmpFixture(8, 1); } },
    { "Tga", [] { return tgaFixture(2); } },
    { "TgaRle", [] { return tgaFixture(10); } },
    { "IcoBitmap", [] { return icoFixture(false); } },
    { "IcoPng", [] { return icoFixture(true); } },
};

void PrintTo(const Fixture& fixture, std::ostream* out)
{
    *out << fixture.name;
}

class Truncated : public ::testing::TestWithParam<Fixture> { };

TEST_P(Truncated, AtAnyPointGivesAnError)
{
    const auto file = GetParam().make();
    // Without this a fixture that never decoded would pass all the cuts below.
    ASSERT_TRUE(decodeImageBytes(file).ok()) << "the whole fixture must decode";
    // The fixed cuts fall at or near the start of the file, the fractions further into it. The
    // fixture must be at least 30 bytes long, because taking more than a span holds is undefined.
    for (const auto cut : { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 12 }, std::size_t { 30 },
             file.size() / 4, file.size() / 2, file.size() * 3 / 4 }) {
        const auto result = decodeImageBytes(std::span(file).first(cut));
        EXPECT_FALSE(result.ok()) << "cut at " << cut << " of " << file.size();
        // Past its header the file is still recognised: the error is about this file, not its format.
        if (cut >= file.size() / 4 && !result.ok()) {
            // From a quarter of the file on, the bytes that identify the format are still there,
            // so the error must not be UnknownFormat. The short cuts may report either kind.
            EXPECT_NE(result.error(), DecodeError::UnknownFormat)
                << "cut at " << cut << " of " << file.size();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, Truncated, ::testing::ValuesIn(kFixtures), support::byName);

class OutOfMemory : public ::testing::TestWithParam<Fixture> { };

TEST_P(OutOfMemory, IsAnErrorNotAnAbort)
{
    const auto file = GetParam().make();
    // Declared outside the block so that the result outlives the ceiling: the checks below build
    // messages, which must be free to allocate.
    std::optional<DecodeResult> result;
    {
        // Smaller than any of the fixtures' pictures.
        const imaging::testing::AllocationCeiling ceiling(1024);
        // The smallest picture among the fixtures is 32 x 32, or 4096 bytes at four bytes a pixel,
        // so the pixel buffer cannot fit under 1024.
        result.emplace(decodeImageBytes(file));
    }

    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->error(), DecodeError::OutOfMemory)
        << describe(result->error()) << ": " << result->detail();
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, OutOfMemory, ::testing::ValuesIn(kFixtures),
    [](const auto& row) { return std::string(row.param.name); });

// Only the low 16 bits of the value are written. The at() calls throw when the position is outside
// the file, so a wrong offset fails the test and does not write past the buffer.
void setU16be(ByteVector& bytes, std::size_t at, std::uint32_t value)
{
    bytes.at(at) = static_cast<std::byte>(value >> 8);
    bytes.at(at + 1) = static_cast<std::byte>(value);
}

void setU32be(ByteVector& bytes, std::size_t at, std::uint32_t value)
{
    // High half first, as big-endian needs: 0x7ffffff0 is written as 0x7fff and then 0xfff0.
    setU16be(bytes, at, value >> 16);
    setU16be(bytes, at + 2, value & 0xffff);
}

void setU16le(ByteVector& bytes, std::size_t at, std::uint32_t value)
{
    bytes.at(at) = static_cast<std::byte>(value);
    bytes.at(at + 1) = static_cast<std::byte>(value >> 8);
}

// Gives the position of the first match. A pattern that is not there throws, so no test can go on
// to patch a meaningless offset.
std::size_t find(const ByteVector& bytes, std::initializer_list<std::uint8_t> pattern)
{
    const auto it = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end(),
        [](std::byte a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    if (it == bytes.end())
        throw std::runtime_error("pattern not in fixture");
    return static_cast<std::size_t>(it - bytes.begin());
}

// Sets a PNG's IHDR size and fixes the chunk's CRC, so that only the size is wrong.
ByteVector pngOfSize(std::uint32_t width, std::uint32_t height)
{
    auto file = pngFixture(false);
    // The 8-byte signature, the chunk length and the chunk type put the width at 16 and the height
    // at 20.
    setU32be(file, 16, width);
    setU32be(file, 20, height);
    // The CRC covers the 4-byte type and 13 bytes of data, starting at 12, and is stored right
    // after them at 12 + 17 = 29. With a stale CRC the file would be wrong in a second way.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(file.data() + 12), 17);
    setU32be(file, 29, static_cast<std::uint32_t>(crc));
    return file;
}

ByteVector jpegOfSize(std::uint32_t width, std::uint32_t height)
{
    auto file = jpegFixture(false);
    // 0xffc0 starts the frame header of a baseline JPEG, hence the non-progressive fixture.
    // Marker, length and precision take five bytes, then the height comes before the width.
    const auto sof = find(file, { 0xff, 0xc0 });
    setU16be(file, sof + 5, height);
    setU16be(file, sof + 7, width);
    return file;
}

// Sets the value of a SHORT or LONG tag in the first IFD of a little-endian TIFF.
ByteVector tiffWithTag(ByteVector file, std::uint16_t tag, std::uint32_t value)
{
    const auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(file.at(at)) | (static_cast<unsigned>(file.at(at + 1)) << 8);
    };
    // Bytes 4 to 7 hold the offset of the first directory, read here as two 16-bit halves with the
    // low one first.
    const std::size_t ifd = u16(4) | (u16(6) << 16);
    for (std::size_t i = 0; i < u16(ifd); ++i) {
        // The directory starts with a 2-byte count and its entries are 12 bytes each, so entry 0
        // is at ifd + 2 and entry 1 at ifd + 14.
        const auto entry = ifd + 2 + i * 12;
        if (u16(entry) == tag) {
            // A SHORT sits in the first two bytes of the 4-byte value field, so only those are
            // written. The field holds the value itself only while all the tag's values fit in
            // four bytes; for longer arrays it is an offset.
            if (u16(entry + 2) == TIFF_SHORT)
                setU16le(file, entry + 8, value);
            else
                testing::setU32le(file, entry + 8, value);
            return file;
        }
    }
    throw std::runtime_error("tag not in fixture");
}

ByteVector j2kOfSize(std::uint32_t width, std::uint32_t height, bool jp2)
{
    auto file = jpeg2000Fixture(jp2);
    // Looks for the start marker followed by the size marker, which finds the codestream at the
    // start of a raw file and inside a JP2 box alike. Width and height follow at 8 and 12; the JP2
    // header's own copy of the size is left as it was.
    const auto siz = find(file, { 0xff, 0x4f, 0xff, 0x51 });
    setU32be(file, siz + 8, width);
    setU32be(file, siz + 12, height);
    return file;
}

ByteVector bmpOfSize(std::int32_t width, std::int32_t height)
{
    auto file = bmpFixture(24);
    // The 14-byte file header and the 4-byte header size put the width at 18 and the height at 22.
    // A negative number is stored in two's complement, and a negative height means rows from the
    // top down.
    testing::setU32le(file, 18, static_cast<std::uint32_t>(width));
    testing::setU32le(file, 22, static_cast<std::uint32_t>(height));
    return file;
}

ByteVector tgaOfSize(std::uint32_t width, std::uint32_t height)
{
    auto file = tgaFixture(2);
    setU16le(file, 12, width);
    setU16le(file, 14, height);
    return file;
}

ByteVector icoOfSize(std::int32_t width, std::int32_t height)
{
    auto file = icoFixture(false);
    // With one entry the bitmap starts at 6 + 16 = 22. Its height field counts colour rows and
    // mask rows, hence the doubling, and the directory keeps its old 32 x 32.
    testing::setU32le(file, 22 + 4, static_cast<std::uint32_t>(width));
    testing::setU32le(file, 22 + 8, static_cast<std::uint32_t>(height * 2));
    return file;
}

// A little-endian TIFF of one directory and no pixel data: all a hostile file needs to claim a layout.
// 512 x 512 of 16-bit samples; separate planes get one strip each, contiguous ones share one.
ByteVector bareTiff(std::uint16_t samples, bool separatePlanes)
{
    struct Tag {
        std::uint16_t tag;
        std::uint16_t type;
        std::vector<std::uint32_t> values;
    };
    const std::size_t strips = separatePlanes ? samples : 1;
    // The tags stand in ascending order, as TIFF requires, and the planar tag added below has the
    // highest number. Each strip claims 524288 bytes from offset 8, far more than the file holds.
    const std::vector<Tag> tags = {
        { TIFFTAG_IMAGEWIDTH, TIFF_SHORT, { 512 } },
        { TIFFTAG_IMAGELENGTH, TIFF_SHORT, { 512 } },
        { TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, { 16 } },
        { TIFFTAG_COMPRESSION, TIFF_SHORT, { COMPRESSION_NONE } },
        { TIFFTAG_PHOTOMETRIC, TIFF_SHORT, { PHOTOMETRIC_MINISBLACK } },
        { TIFFTAG_STRIPOFFSETS, TIFF_LONG, std::vector<std::uint32_t>(strips, 8) },
        { TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, { samples } },
        { TIFFTAG_ROWSPERSTRIP, TIFF_SHORT, { 512 } },
        { TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, std::vector<std::uint32_t>(strips, 512 * 512 * 2) },
    };
    std::vector<Tag> all = tags;
    if (separatePlanes)
        all.push_back({ TIFFTAG_PLANARCONFIG, TIFF_SHORT, { PLANARCONFIG_SEPARATE } });
    ByteVector file;
    for (const char c : { 'I', 'I' })
        file.push_back(static_cast<std::byte>(c));
    testing::putU16le(file, 42);
    testing::putU32le(file, 8);
    testing::putU16le(file, static_cast<std::uint32_t>(all.size()));
    // Arrays that do not fit in an entry follow the directory.
    std::size_t outside = 8 + 2 + all.size() * 12 + 4;
    ByteVector arrays;
    for (const auto& tag : all) {
        testing::putU16le(file, tag.tag);
        testing::putU16le(file, tag.type);
        testing::putU32le(file, static_cast<std::uint32_t>(tag.values.size()));
        const auto put = [&](ByteVector& out, std::uint32_t v) {
            tag.type == TIFF_SHORT ? testing::putU16le(out, v) : testing::putU32le(out, v);
        };
        const std::size_t bytes = tag.values.size() * (tag.type == TIFF_SHORT ? 2 : 4);
        // Up to four bytes are stored in the entry itself and padded with zeros to fill it, so one
        // LONG fits but two do not.
        if (bytes <= 4) {
            ByteVector inline4;
            for (const auto v : tag.values)
                put(inline4, v);
            inline4.resize(4);
            file.insert(file.end(), inline4.begin(), inline4.end());
        } else {
            // The offset must be taken before the values are added. With 2000 planes there are ten
            // tags, so the strip offsets start at 134 and the byte counts 8000 bytes later, at
            // 8134.
            testing::putU32le(file, static_cast<std::uint32_t>(outside + arrays.size()));
            for (const auto v : tag.values)
                put(arrays, v);
        }
    }
    // Zero for the next directory ends the chain; it must come before the arrays, because their
    // offsets already count these four bytes.
    testing::putU32le(file, 0);
    file.insert(file.end(), arrays.begin(), arrays.end());
    return file;
}

struct BadSize {
    const char* name;
    std::function<ByteVector()> make;
    DecodeError error;
};

// The test allows 512 x 512, so 513 is one too many on a single side. Zero sizes and negative
// widths are BadDimensions, while a negative BMP height is a direction and is judged by its
// magnitude. INT32_MIN has no positive counterpart in 32 bits, so it cannot simply be negated, and
// must still come out as TooLarge.
const BadSize kBadSizes[] = {
    { "PngHuge", [] { return pngOfSize(65535, 65535); }, DecodeError::TooLarge },
    { "PngWide", [] { return pngOfSize(513, 16); }, DecodeError::TooLarge },
    { "PngTall", [] { return pngOfSize(16, 513); }, DecodeError::TooLarge },
    { "PngBeyondTheFormat", [] { return pngOfSize(0x80000000u, 1); }, DecodeError::TooLarge },
    { "PngZeroWidth", [] { return pngOfSize(0, 16); }, DecodeError::BadDimensions },
    { "JpegHuge", [] { return jpegOfSize(65500, 65500); }, DecodeError::TooLarge },
    { "JpegWide", [] { return jpegOfSize(513, 30); }, DecodeError::TooLarge },
    { "TiffHuge",
        [] {
            // tiffWithTag takes and returns the file by value, so two changes can be nested.
            return tiffWithTag(tiffWithTag(tiffFixture(COMPRESSION_NONE, 0), TIFFTAG_IMAGEWIDTH, 65535),
                TIFFTAG_IMAGELENGTH, 65535);
        },
        DecodeError::TooLarge },
    { "TiffTall", [] { return tiffWithTag(tiffFixture(COMPRESSION_NONE, 0), TIFFTAG_IMAGELENGTH, 513); },
        DecodeError::TooLarge },
    // 122 bytes that once asked for 34 GB of samples.
    { "TiffSamples65535", [] { return bareTiff(65535, false); }, DecodeError::Unsupported },
    { "TiffSamples2048", [] { return bareTiff(2048, false); }, DecodeError::Unsupported },
    { "TiffPlanes2000", [] { return bareTiff(2000, true); }, DecodeError::Unsupported },
    { "J2kHuge", [] { return j2kOfSize(65535, 65535, false); }, DecodeError::TooLarge },
    { "Jp2Huge", [] { return j2kOfSize(65535, 65535, true); }, DecodeError::TooLarge },
    { "J2kEmpty", [] { return j2kOfSize(0, 30, false); }, DecodeError::BadDimensions },
    { "BmpHuge", [] { return bmpOfSize(65535, 65535); }, DecodeError::TooLarge },
    { "BmpHugeTopDown", [] { return bmpOfSize(65535, -65535); }, DecodeError::TooLarge },
    { "BmpWide", [] { return bmpOfSize(513, 30); }, DecodeError::TooLarge },
    { "BmpNegativeWidth", [] { return bmpOfSize(-40, 30); }, DecodeError::BadDimensions },
    { "BmpZeroHeight", [] { return bmpOfSize(40, 0); }, DecodeError::BadDimensions },
    { "BmpMostNegativeHeight", [] { return bmpOfSize(40, INT32_MIN); }, DecodeError::TooLarge },
    { "TgaHuge", [] { return tgaOfSize(65535, 65535); }, DecodeError::TooLarge },
    { "TgaZeroWidth", [] { return tgaOfSize(0, 30); }, DecodeError::BadDimensions },
    { "IcoHuge", [] { return icoOfSize(65535, 65535); }, DecodeError::TooLarge },
    { "IcoNegativeWidth", [] { return icoOfSize(-32, 32); }, DecodeError::BadDimensions },
};

void PrintTo(const BadSize& row, std::ostream* out)
{
    *out << row.name;
}

class BadSizes : public ::testing::TestWithParam<BadSize> { };

TEST_P(BadSizes, AreRefusedFromTheHeaderWithoutAllocatingForThePixels)
{
    const auto file = GetParam().make();
    // Reset only after the fixture is built, or its own buffers would count against the decoder.
    imaging::testing::resetLargestAllocation();

    const auto result = decodeImageBytes(file, { 512, 512 }); // the caller's limits, as the program's

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), GetParam().error) << describe(result.error()) << ": " << result.detail();
    // A full 512 x 512 picture at four bytes a pixel takes 1 MiB, and 65535 x 65535 about 17 GB,
    // so this leaves room for header work but not for such a buffer.
    EXPECT_LT(imaging::testing::largestAllocation(), 64u * 1024) << "an allocation made for the claimed size";
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, BadSizes, ::testing::ValuesIn(kBadSizes), support::byName);

TEST(SizeLimits, ExactlyTheLimitIsAccepted)
{
    testing::PngSpec spec;
    spec.width = 512;
    spec.height = 512;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    spec.bitDepth = 1;
    const auto file = testing::encodePng(spec, std::vector<std::uint16_t>(512 * 512, 1));

    EXPECT_TRUE(decodeImageBytes(file).ok());
    // The height equals its limit and is allowed; the width, one pixel over, is what causes the
    // refusal.
    EXPECT_EQ(decodeImageBytes(file, { 511, 512 }).error(), DecodeError::TooLarge);
}

struct BadOffset {
    const char* name;
    std::function<ByteVector()> make;
    DecodeError error;
};

const BadOffset kBadOffsets[] = {
    { "BmpPixelsPastTheEnd",
        [] {
            auto f = bmpFixture(24);
            // Byte 10 holds the offset of the pixels, here one past the end of the file.
            testing::setU32le(f, 10, static_cast<std::uint32_t>(f.size() + 1));
            return f;
        },
        DecodeError::Corrupt },
    { "BmpPixelsInsideTheHeader",
        [] {
            auto f = bmpFixture(24);
            // The two headers take 14 + 40 = 54 bytes, so pixels at 20 would overlap them.
            testing::setU32le(f, 10, 20);
            return f;
        },
        DecodeError::Corrupt },
    { "BmpPixelsTooFewForTheSize",
        [] {
            auto f = bmpFixture(24);
            // This offset is inside the file, so it is not corrupt in itself, but a row of 40
            // pixels needs 120 bytes and only 100 are left.
            testing::setU32le(f, 10, static_cast<std::uint32_t>(f.size() - 100));
            return f;
        },
        DecodeError::Truncated },
    { "BmpRleRunningOffTheData",
        [] {
            auto f = bmpFixture(8, 1);
            // Ten bytes are what the end marker and two rows take up (2 + 2 x 4), so the data
            // stops before the picture is complete.
            f.resize(f.size() - 10);
            return f;
        },
        DecodeError::Truncated },
    { "IcoEntryPastTheEnd",
        [] {
            auto f = icoFixture(false);
            // Byte 18 is the entry's image offset, 6 + 12, and byte 14 in the next case its
            // length, 6 + 8.
            testing::setU32le(f, 18, static_cast<std::uint32_t>(f.size()));
            return f;
        },
        DecodeError::Corrupt },
    { "IcoEntryLongerThanTheFile",
        [] {
            auto f = icoFixture(false);
            // Added in 32 bits, an offset of 22 and this length would wrap round to 21 and seem to
            // fit.
            testing::setU32le(f, 14, 0xffffffffu);
            return f;
        },
        DecodeError::Corrupt },
    { "IcoColourTableBeyondTheEntry",
        [] {
            auto f = icoFixture(false);
            // This is the bitmap header's count of colours used. At four bytes a colour the table
            // would take 2^32 bytes, which wraps to 0 in 32 bits.
            testing::setU32le(f, 22 + 32, 0x40000000u);
            return f;
        },
        DecodeError::Truncated },
    { "IcoDirectoryLongerThanTheFile",
        [] {
            auto f = icoFixture(false);
            // Byte 4 is the entry count; 500 entries would need 6 + 500 x 16 = 8006 bytes of
            // directory.
            setU16le(f, 4, 500);
            return f;
        },
        DecodeError::Truncated },
    { "TiffStripPastTheEnd",
        [] { return tiffWithTag(tiffFixture(COMPRESSION_NONE, 0), TIFFTAG_STRIPOFFSETS, 0xfffff000u); },
        DecodeError::Truncated },
    { "TiffFirstDirectoryPastTheEnd",
        [] {
            auto f = tiffFixture(COMPRESSION_NONE, 0);
            // Bytes 4 to 7 are the offset of the first directory.
            testing::setU32le(f, 4, 0x7ffffff0u);
            return f;
        },
        DecodeError::Truncated },
    { "TgaColourMapPastTheEnd",
        [] {
            auto f = tgaFixture(2);
            // Byte 1 says that a colour map is present, bytes 5 and 6 give its length and byte 7
            // the bits per entry: 65535 x 3 = 196605 bytes that would have to be skipped before
            // the pixels.
            f[1] = std::byte { 1 };
            setU16le(f, 5, 0xffff);
            f[7] = std::byte { 24 };
            return f;
        },
        DecodeError::Truncated },
    { "TgaIndexOutsideTheMap",
        [] {
            testing::TgaSpec spec;
            spec.width = 2;
            spec.height = 1;
            spec.imageType = 1;
            spec.pixelBits = 8;
            spec.map = { 0x112233 };
            // The map has one colour, so index 0 is valid and the second pixel's 5 is the one that
            // must be caught.
            return testing::encodeTga(spec, std::vector<std::uint32_t> { 0, 5 });
        },
        DecodeError::Corrupt },
    { "PngChunkLongerThanTheFile",
        [] {
            auto f = pngFixture(false);
            const auto idat = find(f, { 'I', 'D', 'A', 'T' });
            // A chunk's length stands in the four bytes before its type.
            setU32be(f, idat - 4, 0x7ffffff0u);
            f.resize(idat + 4 + (f.size() - idat - 4) / 4); // and the rows end inside it
            return f;
        },
        DecodeError::Truncated },
    // libpng would allocate the claimed 650 MB for an sPLT chunk before finding the data missing.
    { "PngAncillaryChunkLongerThanTheFile",
        [] {
            auto f = pngFixture(false);
            // Steps back from the type to the length, where the chunk begins, so that the new
            // chunk goes in front of it whole.
            const auto idat = find(f, { 'I', 'D', 'A', 'T' }) - 4;
            ByteVector chunk;
            // The length 0x27000000 is 654311424 bytes, followed by the type and the four bytes of
            // a palette name with its closing zero.
            for (const int b :
                std::initializer_list<int> { 0x27, 0, 0, 0, 's', 'P', 'L', 'T', 'p', 'a', 'l', 0 })
                chunk.push_back(static_cast<std::byte>(b));
            f.insert(f.begin() + static_cast<std::ptrdiff_t>(idat), chunk.begin(), chunk.end());
            return f;
        },
        DecodeError::Truncated },
    { "Jp2BoxLongerThanTheFile",
        [] {
            auto f = jpeg2000Fixture(true);
            const auto box = find(f, { 'j', 'p', '2', 'c' });
            // As in PNG, the box length is the four bytes before the box type.
            setU32be(f, box - 4, 0x7ffffff0u);
            return f;
        },
        DecodeError::Truncated },
    { "J2kTooManyTiles",
        [] {
            auto f = j2kOfSize(512, 512, false);
            // In a raw codestream the tile width is at 24 and the tile height at 28. Tiles of 4 x
            // 4 split 512 x 512 into 128 x 128 = 16384 of them.
            setU32be(f, 24, 4);
            setU32be(f, 28, 4);
            return f;
        },
        DecodeError::Unsupported },
};

void PrintTo(const BadOffset& row, std::ostream* out)
{
    *out << row.name;
}

class BadOffsets : public ::testing::TestWithParam<BadOffset> { };

TEST_P(BadOffsets, GiveAnError)
{
    const auto result = decodeImageBytes(GetParam().make());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), GetParam().error) << describe(result.error()) << ": " << result.detail();
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, BadOffsets, ::testing::ValuesIn(kBadOffsets), support::byName);

TEST(UnknownBytes, AreNotAnImage)
{
    const ByteVector empty;
    ByteVector text;
    for (const char c : std::string("hello, this is not an image at all"))
        text.push_back(static_cast<std::byte>(c));
    // An icon file also starts with two zero bytes and TGA has no signature at its start, so zeros
    // must not be taken for either.
    const ByteVector zeros(64, std::byte { 0 });

    // The cast gives the three pointers one type, which the braced list needs, because text is the
    // only one that is not const.
    for (const ByteVector* bytes : { &empty, static_cast<const ByteVector*>(&text), &zeros })
        EXPECT_EQ(decodeImageBytes(*bytes).error(), DecodeError::UnknownFormat);
}

class DecodeImageFile : public ::testing::Test {
protected:
    // The process number keeps test programs that run at the same time out of each other's
    // folders.
    std::filesystem::path m_dir
        = std::filesystem::temp_directory_path() / ("tessarine-imaging-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(m_dir); }
    // Runs even after a failed assertion in the test, so the folder does not stay behind.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path write(const std::string& name, const ByteVector& bytes)
    {
        const auto path = m_dir / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

TEST_F(DecodeImageFile, JudgesTheFormatByContentNotByName)
{
    const auto pixels = testing::noiseImage(9, 4, 1);
    const auto path = write("looks-like.bmp", testing::encodePngFromImage(pixels));

    const auto result = decodeImageFile(path);

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    EXPECT_EQ(result.image(), pixels);
}

TEST_F(DecodeImageFile, MissingFilesFoldersAndFifosCannotBeOpenedAndSayWhy)
{
    const auto fifo = m_dir / "fifo.png";
    // Opening a FIFO for reading normally blocks until something opens it for writing, so a
    // decoder that just opened the path would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::filesystem::path path;
        const char* reason;
    } cases[] = {
        { m_dir / "missing.png", "No such file or directory" }, { m_dir, "Is a directory" },
        { fifo, "not a regular file" }, // and no wait for a writer
    };
    for (const auto& c : cases) {
        const auto result = decodeImageFile(c.path);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.error(), DecodeError::CannotOpen) << c.path;
        // Looks for the reason anywhere in the detail, so other text may stand around it.
        EXPECT_NE(result.detail().find(c.reason), std::string::npos) << result.detail();
    }
}

// Above the ceiling only the head is read (the files here are sparse): a huge picture is still told
// apart from a file that is merely big.
TEST_F(DecodeImageFile, AFileAboveTheCeilingIsJudgedByItsHeadAlone)
{
    // The second and third heads are both valid PNG headers; only the claimed size separates a
    // file that is too big from a picture that is. The zeros show that an unrecognised head is
    // also reported by its file size.
    const struct {
        const char* name;
        ByteVector head;
        DecodeError error;
    } cases[] = {
        { "zeros.png", ByteVector(64, std::byte { 0 }), DecodeError::FileTooLarge },
        { "small-picture.png", pngFixture(false), DecodeError::FileTooLarge },
        { "huge-picture.png", pngOfSize(65535, 65535), DecodeError::TooLarge },
    };
    for (const auto& c : cases) {
        const auto path = write(c.name, c.head);
        // Grows the file with zeros to one byte over the ceiling, the smallest size that must be
        // refused.
        std::filesystem::resize_file(path, kMaxFileBytes + 1);
        imaging::testing::resetLargestAllocation();

        const auto result = decodeImageFile(path);

        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name << ": " << describe(result.error());
        // The buffer for the head is the largest allocation allowed, so reading the whole file
        // would show up here.
        EXPECT_LE(imaging::testing::largestAllocation(), kHeadBytes) << c.name;
    }
}

} // namespace
} // namespace tessarine::codecs
