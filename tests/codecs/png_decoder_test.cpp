// PNG decoding: every colour type and bit depth against pixels worked out from the samples written.
#include "codecs/decode_image_file.h"
#include "codecs/decoders.h"
#include "fixtures.h"
#include "inflate_probe.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine::codecs {
namespace {

using testing::ByteVector;
using testing::PngSpec;

// Checks decoded PNG pixels against an independent calculation, and checks which of two readers,
// the direct one or libpng, handled a file. Fixture samples are drawn first, encoded to a PNG and
// decoded, while expectedPixels works from the same samples without touching the file. The later
// tests call decodePng directly and read the running count of bytes inflated through zlib before
// and after: an unchanged count means that libpng did not read the rows. For irregular files, a
// good PNG is split into chunks, altered in one way and reassembled with fresh lengths and
// checksums, so that just the intended defect remains.
struct PngVariant {
    const char* name;
    int colourType;
    int bitDepth;
    bool transparency; // a tRNS chunk
};

// At 16 bits, adding half the divisor before dividing rounds to nearest, and the largest product,
// 65535 * 255 + 32767, still fits in 32 bits. At lower depths the maximum (1, 3, 15 or 255)
// divides 255 exactly, so nothing needs rounding: a 2-bit 2 becomes 2 * 255 / 3 = 170.
std::uint8_t to8(std::uint32_t sample, int bitDepth)
{
    if (bitDepth == 16)
        return static_cast<std::uint8_t>((sample * 255 + 32767) / 65535);
    return static_cast<std::uint8_t>(sample * 255 / ((1u << bitDepth) - 1));
}

// What the pixels must be: samples scaled to 8 bits, palette looked up, tRNS applied; no gamma.
Image expectedPixels(const PngSpec& spec, const std::vector<std::uint16_t>& samples)
{
    Image image(spec.width, spec.height);
    const auto channels = static_cast<std::size_t>(testing::pngChannels(spec.colourType));
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            // Samples lie row after row with no padding, one array element per channel whatever
            // the bit depth, so pixel (2, 1) of a 13 wide RGB picture starts at (13 + 2) * 3 = 45.
            const auto* s = &samples[static_cast<std::size_t>(y * spec.width + x) * channels];
            std::uint8_t r, g, b, a = 255;
            switch (spec.colourType) {
            case PNG_COLOR_TYPE_PALETTE:
                r = spec.palette[s[0]][0];
                g = spec.palette[s[0]][1];
                b = spec.palette[s[0]][2];
                // The alpha list may be shorter than the palette; an index past its end keeps the
                // opaque 255 set above.
                if (s[0] < spec.paletteAlpha.size())
                    a = spec.paletteAlpha[s[0]];
                break;
            case PNG_COLOR_TYPE_GRAY:
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                // The transparent colour is compared with the raw sample, not the scaled one: at
                // 16 bits many samples share one 8-bit value, and just the exact match may turn
                // transparent.
                r = g = b = to8(s[0], spec.bitDepth);
                if (channels == 2)
                    a = to8(s[1], spec.bitDepth);
                else if (spec.transparentColour && s[0] == (*spec.transparentColour)[0])
                    a = 0;
                break;
            default:
                r = to8(s[0], spec.bitDepth);
                g = to8(s[1], spec.bitDepth);
                b = to8(s[2], spec.bitDepth);
                // With four channels the last sample is the alpha. With three, a pixel becomes
                // transparent when its three raw samples all match, so sharing one or two with the
                // tRNS colour leaves it opaque.
                if (channels == 4)
                    a = to8(s[3], spec.bitDepth);
                else if (spec.transparentColour && s[0] == (*spec.transparentColour)[0]
                    && s[1] == (*spec.transparentColour)[1] && s[2] == (*spec.transparentColour)[2])
                    a = 0;
            }
            // The image stores four bytes a pixel as B, G, R, A, so red and blue change places
            // from PNG's order.
            auto* p = image.row(y) + x * 4;
            p[0] = b;
            p[1] = g;
            p[2] = r;
            p[3] = a;
        }
    }
    return image;
}

// A spec of the variant with noise samples; where there is a tRNS colour, the first pixel's colour is it.
std::pair<PngSpec, std::vector<std::uint16_t>> makeVariant(const PngVariant& variant, bool interlaced)
{
    PngSpec spec;
    spec.width = 13; // odd sizes leave Adam7's later passes partly empty
    spec.height = 11;
    spec.colourType = variant.colourType;
    spec.bitDepth = variant.bitDepth;
    spec.interlaced = interlaced;
    if (variant.colourType == PNG_COLOR_TYPE_PALETTE) {
        testing::Noise noise(7);
        for (int i = 0; i < (1 << variant.bitDepth); ++i)
            spec.palette.push_back({ static_cast<std::uint8_t>(noise.below(255)),
                static_cast<std::uint8_t>(noise.below(255)), static_cast<std::uint8_t>(noise.below(255)) });
        if (variant.transparency)
            spec.paletteAlpha = { 0, 128, 255 }; // shorter than the palette: the rest are opaque
    }
    // The samples must exist before the transparent colour is chosen, since that colour is copied
    // from the first pixel.
    auto samples = testing::noiseSamples(spec, 1234);
    if (variant.transparency && variant.colourType != PNG_COLOR_TYPE_PALETTE) {
        // Grey has one sample a pixel, so samples[1] would already belong to the second pixel; the
        // first sample is repeated instead.
        const bool grey = variant.colourType == PNG_COLOR_TYPE_GRAY;
        spec.transparentColour
            = { samples[0], grey ? samples[0] : samples[1], grey ? samples[0] : samples[2] };
    }
    return { spec, samples };
}

class PngVariants : public ::testing::TestWithParam<std::tuple<PngVariant, bool>> { };

TEST_P(PngVariants, DecodesToTheSamplesScaledToEightBits)
{
    // The second half of the parameter turns Adam7 on, so both row orders must give the same
    // expected pixels.
    const auto& [variant, interlaced] = GetParam();
    const auto [spec, samples] = makeVariant(variant, interlaced);
    const auto file = testing::encodePng(spec, samples);

    const auto result = decodeImageBytes(file);

    // A fatal check, because the lines after it read the image, which a failed decode does not
    // offer.
    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    EXPECT_EQ(testing::firstDifference(result.image(), expectedPixels(spec, samples)), "");
    // Byte 3 of the first row is the first pixel's alpha. Checking it by itself proves that the
    // tRNS case really occurs in the picture and does not rest on expectedPixels.
    if (variant.transparency && variant.colourType != PNG_COLOR_TYPE_PALETTE) {
        EXPECT_EQ(result.image().row(0)[3], 0) << "the tRNS colour is transparent";
    }
}

// The depths are those PNG allows for each type: RGB and the types with alpha exist at 8 and 16
// bits alone. The 21 rows, each plain and interlaced, make 42 tests.
constexpr PngVariant kPngVariants[] = {
    { "Grey1", PNG_COLOR_TYPE_GRAY, 1, false },
    { "Grey2", PNG_COLOR_TYPE_GRAY, 2, false },
    { "Grey4", PNG_COLOR_TYPE_GRAY, 4, false },
    { "Grey8", PNG_COLOR_TYPE_GRAY, 8, false },
    { "Grey16", PNG_COLOR_TYPE_GRAY, 16, false },
    { "Grey2Trns", PNG_COLOR_TYPE_GRAY, 2, true },
    { "Grey8Trns", PNG_COLOR_TYPE_GRAY, 8, true },
    { "Grey16Trns", PNG_COLOR_TYPE_GRAY, 16, true },
    { "Rgb8", PNG_COLOR_TYPE_RGB, 8, false },
    { "Rgb16", PNG_COLOR_TYPE_RGB, 16, false },
    { "Rgb8Trns", PNG_COLOR_TYPE_RGB, 8, true },
    { "Rgb16Trns", PNG_COLOR_TYPE_RGB, 16, true },
    { "Palette1", PNG_COLOR_TYPE_PALETTE, 1, false },
    { "Palette2", PNG_COLOR_TYPE_PALETTE, 2, false },
    { "Palette4", PNG_COLOR_TYPE_PALETTE, 4, false },
    { "Palette8", PNG_COLOR_TYPE_PALETTE, 8, false },
    { "Palette4Trns", PNG_COLOR_TYPE_PALETTE, 4, true },
    { "GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false },
    { "GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false },
    { "Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false },
    { "Rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false },
};

INSTANTIATE_TEST_SUITE_P(AllColourTypes, PngVariants,
    ::testing::Combine(::testing::ValuesIn(kPngVariants), ::testing::Bool()), [](const auto& testCase) {
        // Names must be unique within the suite, hence the suffix: Grey1 and Grey1Adam7.
        return std::string(std::get<0>(testCase.param).name) + (std::get<1>(testCase.param) ? "Adam7" : "");
    });

TEST(PngDecoder, SixteenBitSamplesRoundToNearestNotTruncate)
{
    // Taking the high byte would give 0, 255 and 127.
    PngSpec spec;
    spec.width = 3;
    spec.height = 1;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    spec.bitDepth = 16;
    const std::vector<std::uint16_t> samples { 0x00ff, 0xff00, 0x7fff };

    const auto result = decodeImageBytes(testing::encodePng(spec, samples));

    ASSERT_TRUE(result.ok());
    // 255 * 255 + 32767 = 97792, and 97792 / 65535 gives 1. Offsets 0, 4 and 8 are the blue bytes
    // of the three pixels; grey has the same value in each colour.
    EXPECT_EQ(result.image().row(0)[0], 1);
    EXPECT_EQ(result.image().row(0)[4], 254);
    EXPECT_EQ(result.image().row(0)[8], 127);
}

// 8-bit RGB and RGBA without interlacing, the layout of nearly every icon picture, is read without libpng:
// every filter, a stream spread over many IDAT chunks and a width that is no multiple of anything.
TEST(PngCommonLayout, EveryFilterAndChunkingDecodesToTheSamples)
{
    // The first five force one filter on the rows; the last lets the encoder pick from all of them
    // row by row.
    const std::pair<const char*, int> filters[]
        = { { "None", PNG_FILTER_NONE }, { "Sub", PNG_FILTER_SUB }, { "Up", PNG_FILTER_UP },
              { "Average", PNG_FILTER_AVG }, { "Paeth", PNG_FILTER_PAETH }, { "Mixed", PNG_ALL_FILTERS } };
    // One pixel wide, RGB rows are inflated at the very start of the picture's buffer; wider, further in.
    for (const auto& [colourType, width] : { std::pair { PNG_COLOR_TYPE_RGB, 37 },
             std::pair { PNG_COLOR_TYPE_RGB, 1 }, std::pair { PNG_COLOR_TYPE_RGB_ALPHA, 37 } }) {
        for (const auto& [name, filter] : filters) {
            for (const std::size_t idatBytes : { std::size_t { 0 }, std::size_t { 7 } }) {
                PngSpec spec;
                spec.width = width;
                spec.height = 9;
                spec.colourType = colourType;
                spec.filters = filter;
                spec.idatBytes = idatBytes;
                const auto samples = testing::noiseSamples(spec, static_cast<std::uint32_t>(filter));
                const auto file = testing::encodePng(spec, samples);
                // Read after encoding and just before decoding, so that the difference belongs to
                // decodePng alone.
                const auto inflatedBefore = testing::inflatedBytes();
                const DecodeResult result = decodePng(file, {});
                ASSERT_TRUE(result.ok()) << name << ": " << result.detail();
                // Right pixels would not show which reader made them, since libpng would produce
                // the same; the unchanged count does.
                EXPECT_EQ(testing::inflatedBytes(), inflatedBefore) << name << ": libpng was not needed";
                EXPECT_EQ(testing::firstDifference(result.image(), expectedPixels(spec, samples)), "")
                    << name << (colourType == PNG_COLOR_TYPE_RGB ? " RGB" : " RGBA") << " " << width
                    << " wide, IDAT of " << idatBytes;
            }
        }
    }
}

// A PNG as its chunks, to be taken apart and put together again with one thing wrong.
struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
    bool damaged = false; // its checksum is wrong
};

// Starts after the 8-byte signature. Each chunk takes 12 bytes beside its data: length, type and
// checksum, four each. The length is used as it stands, so the input must be a well-formed PNG.
// Checksums are dropped, as pngOf works them out anew.
std::vector<Chunk> chunksOf(const ByteVector& png)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.data());
    std::vector<Chunk> chunks;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        // The length is big-endian. Each of the upper bytes is widened before its shift, as a byte
        // of 128 or more shifted by 24 would overflow an int.
        const std::size_t length = std::size_t { bytes[at] } << 24 | std::size_t { bytes[at + 1] } << 16
            | std::size_t { bytes[at + 2] } << 8 | bytes[at + 3];
        chunks.push_back({ std::string(reinterpret_cast<const char*>(bytes + at + 4), 4),
            { bytes + at + 8, bytes + at + 8 + length } });
        at += 12 + length;
    }
    return chunks;
}

// Lengths and checksums follow from the data as it now is, so a test may change a chunk's data
// freely and still get a valid chunk unless it sets damaged.
ByteVector pngOf(const std::vector<Chunk>& chunks)
{
    std::vector<std::uint8_t> out { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto put32 = [&](std::uint32_t value) {
        for (const int shift : { 24, 16, 8, 0 })
            out.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    for (const Chunk& chunk : chunks) {
        put32(static_cast<std::uint32_t>(chunk.data.size()));
        // The checksum covers type and data but not the length. An offset is kept, not a pointer,
        // because the inserts may move the buffer.
        const std::size_t typeAt = out.size();
        out.insert(out.end(), chunk.type.begin(), chunk.type.end());
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
        const auto crc
            = static_cast<std::uint32_t>(::crc32(0, &out[typeAt], static_cast<uInt>(out.size() - typeAt)));
        // Inverting every bit can never yield the right checksum.
        put32(chunk.damaged ? ~crc : crc);
    }
    ByteVector png(out.size());
    std::memcpy(png.data(), out.data(), out.size());
    return png;
}

// The rows with their filter bytes, from the one IDAT chunk of a fixture.
std::vector<std::uint8_t> rowsOf(const Chunk& idat, std::size_t size)
{
    std::vector<std::uint8_t> rows(size);
    uLongf length = static_cast<uLongf>(size);
    // zlib takes the buffer's size in length and returns the bytes written there. A stream with
    // too many bytes fails the call; one with too few succeeds with a smaller length, hence the
    // second condition.
    if (::uncompress(rows.data(), &length, idat.data.data(), static_cast<uLong>(idat.data.size())) != Z_OK
        || length != size)
        throw std::runtime_error("the fixture's stream does not hold its rows");
    return rows;
}

std::vector<std::uint8_t> streamOf(const std::vector<std::uint8_t>& rows)
{
    std::vector<std::uint8_t> stream(::compressBound(static_cast<uLong>(rows.size())));
    uLongf length = static_cast<uLongf>(stream.size());
    ::compress(stream.data(), &length, rows.data(), static_cast<uLong>(rows.size()));
    // Cut to the bytes written, so that the last one belongs to the stream's own checksum; the
    // case that flips a bit in back() depends on this.
    stream.resize(length);
    return stream;
}

// Files that are not regular throughout are read by libpng, so they fare as they always did: each case
// is what libpng makes of it.
TEST(PngCommonLayout, IrregularFilesFareAsLibpngDecides)
{
    PngSpec spec;
    spec.width = 6;
    spec.height = 4;
    const auto samples = testing::noiseSamples(spec, 99);
    const Image expected = expectedPixels(spec, samples);
    const std::vector<Chunk> regular = chunksOf(testing::encodePng(spec, samples));
    // The changes below index c[0] and c[1] and treat the last chunk as the end chunk, so any
    // other layout must stop the test here.
    ASSERT_EQ(regular.size(), 3u); // IHDR, IDAT, IEND
    // Each row is a filter byte and 6 pixels of 4 bytes, 25 in all; four rows make 100.
    const std::size_t rowBytes = (6 * 4 + 1) * 4;
    const std::vector<std::uint8_t> rows = rowsOf(regular[1], rowBytes);
    const Chunk text { "tEXt", { 'a', 0, 'b' } };

    using Change = std::function<void(std::vector<Chunk>&)>;
    struct Case {
        const char* name;
        Change change;
        std::optional<DecodeError> error; // none: it decodes to the samples
        bool byLibpng = true; // read by libpng, not straight
    };
    const Case cases[] = {
        { "RegularThroughout", [](auto&) {}, {}, false },
        { "AStreamHoldingMoreThanTheRows",
            [&](auto& c) {
                auto more = rows;
                // The 64 added bytes are zeros after the last row, inside a stream that is
                // otherwise valid.
                more.resize(rows.size() + 64);
                c[1].data = streamOf(more);
            },
            {} },
        { "AStreamShortOfTheRows",
            [&](auto& c) {
                // Drops the 25 bytes of the last row; the stream itself still ends properly, with
                // a matching checksum.
                c[1].data = streamOf({ rows.begin(), rows.end() - 25 });
            },
            DecodeError::Truncated },
        { "AnUndefinedFilter",
            [&](auto& c) {
                auto bad = rows;
                // Offset 50 is the filter byte of the third row; PNG defines filters 0 to 4.
                bad[25 * 2] = 5;
                c[1].data = streamOf(bad);
            },
            DecodeError::Corrupt },
        { "TheStreamsOwnChecksumWrong", [](auto& c) { c[1].data.back() ^= 1; }, DecodeError::Truncated },
        { "AnIdatChecksumWrong", [](auto& c) { c[1].damaged = true; }, DecodeError::Corrupt },
        { "AnIhdrChecksumWrong", [](auto& c) { c[0].damaged = true; }, DecodeError::Corrupt },
        { "AnAncillaryChunkWithAWrongChecksum",
            [&](auto& c) {
                Chunk damaged = text;
                damaged.damaged = true;
                c.insert(c.begin() + 1, damaged);
            },
            {}, false },
        { "AChunkBetweenTwoIdats",
            [&](auto& c) {
                const auto& data = c[1].data;
                // The tail is copied before the resize, because data refers to the very vector
                // being cut. PNG requires IDAT chunks to follow one another directly.
                Chunk second { "IDAT", { data.begin() + 10, data.end() } };
                c[1].data.resize(10);
                c.insert(c.begin() + 2, { text, second });
            },
            DecodeError::Corrupt },
        { "ASuggestedPalette",
            [](auto& c) {
                // In a picture with full colour a palette is just a hint, so the pixels stay the
                // same.
                c.insert(c.begin() + 1, Chunk { "PLTE", { 1, 2, 3 } });
            },
            {} },
        { "AnUnknownCriticalChunk",
            [](auto& c) {
                // A capital first letter marks a chunk as critical, which a reader that does not
                // know it may not skip.
                c.insert(c.begin() + 1, Chunk { "ZZZZ", { 1 } });
            },
            DecodeError::Corrupt },
        { "NoEndChunk", [](auto& c) { c.pop_back(); }, {} },
        { "GarbageAfterTheRows",
            [](auto& c) {
                c.back() = Chunk { "I\x01ND", {} };
            },
            DecodeError::Corrupt },
        { "AnEndChunkWithAWrongChecksum", [](auto& c) { c.back().damaged = true; }, DecodeError::Corrupt },
        { "AnAncillaryChunkAfterTheRows", [&](auto& c) { c.insert(c.end() - 1, text); }, {}, false },
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that no change carries over into the next.
        std::vector<Chunk> chunks = regular;
        c.change(chunks);
        const auto inflatedBefore = testing::inflatedBytes();
        const DecodeResult result = decodePng(pngOf(chunks), {});
        // Only a file libpng reads as far as its rows inflates anything through zlib.
        if (!c.error || *c.error != DecodeError::Corrupt) {
            EXPECT_EQ(testing::inflatedBytes() != inflatedBefore, c.byLibpng) << c.name;
        }
        if (c.error) {
            EXPECT_FALSE(result.ok()) << c.name;
            // The checks here are not fatal, so that the remaining cases still run; this guard
            // keeps error() from being asked of a successful result.
            if (!result.ok()) {
                EXPECT_EQ(result.error(), *c.error) << c.name << ": " << result.detail();
            }
        } else {
            EXPECT_TRUE(result.ok()) << c.name << ": " << result.detail();
            if (result.ok()) {
                EXPECT_EQ(testing::firstDifference(result.image(), expected), "") << c.name;
            }
        }
    }
}

} // namespace
} // namespace tessarine::codecs
