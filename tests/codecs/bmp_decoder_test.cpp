// BMP decoding: every header, depth and compression, written byte by byte in the test.
#include "codecs/decode_image_file.h"
#include "fixtures.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

namespace tessarine::codecs {
namespace {

using testing::DibSpec;

// Checks the BMP decoder against files built in memory, so what each pixel must be is known. The
// table cases go through a DibSpec: noiseValues draws the pixels and fills in a missing palette,
// encodeBmp writes the bytes, and expectedDib works out the picture apart from the decoder. RLE
// streams are given as raw bytes and compared with rows drawn as text. The remaining tests pin
// down alpha and the widening of narrow channels with values chosen by hand. Decoded rows run from
// the top, four bytes a pixel in the order blue, green, red, alpha.
struct BmpVariant {
    const char* name;
    std::uint32_t headerSize;
    int bitsPerPixel;
    std::uint32_t compression;
    // Red, green, blue, alpha, the order in which encodeDib writes them and expectedDib reads
    // them. They count only with compression 3 or 6.
    std::array<std::uint32_t, 4> masks;
};

constexpr std::array<std::uint32_t, 4> kNoMasks {};
constexpr std::array<std::uint32_t, 4> kMasks565 { 0xf800, 0x07e0, 0x001f, 0 };
constexpr std::array<std::uint32_t, 4> kMasks1555 { 0x7c00, 0x03e0, 0x001f, 0x8000 };
constexpr std::array<std::uint32_t, 4> kMasks4444 { 0x0f00, 0x00f0, 0x000f, 0xf000 };
constexpr std::array<std::uint32_t, 4> kMasksArgb { 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000 };
constexpr std::array<std::uint32_t, 4> kMasksXrgb { 0x00ff0000, 0x0000ff00, 0x000000ff, 0 };
constexpr std::array<std::uint32_t, 4> kMasksRgba { 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000 };
// Ten-bit fields are wider than a byte, so here the expected value comes from the scaling branch
// of channel() and not from repeated bits.
constexpr std::array<std::uint32_t, 4> kMasks101010 { 0x3ff00000, 0x000ffc00, 0x000003ff, 0 };

// With compression 3 or 6 a 40-byte header is followed by the masks, while the larger headers hold
// them inside, so the same masks appear here with several header sizes.
constexpr BmpVariant kBmpVariants[] = {
    { "Indexed1", 40, 1, 0, kNoMasks },
    { "Indexed4", 40, 4, 0, kNoMasks },
    { "Indexed8", 40, 8, 0, kNoMasks },
    { "Os2Indexed1", 12, 1, 0, kNoMasks },
    { "Os2Indexed8", 12, 8, 0, kNoMasks },
    { "Os2Rgb24", 12, 24, 0, kNoMasks },
    { "Rgb555", 40, 16, 0, kNoMasks },
    { "BitFields565", 40, 16, 3, kMasks565 },
    { "BitFields565V2", 52, 16, 3, kMasks565 },
    { "BitFields1555V3", 56, 16, 3, kMasks1555 },
    { "BitFields4444V4", 108, 16, 3, kMasks4444 },
    { "AlphaBitFields1555", 40, 16, 6, kMasks1555 },
    { "Rgb24", 40, 24, 0, kNoMasks },
    { "Rgb24V4", 108, 24, 0, kNoMasks },
    { "Rgb24V5", 124, 24, 0, kNoMasks },
    { "Bgra32", 40, 32, 0, kNoMasks },
    { "Bgra32V5", 124, 32, 0, kNoMasks },
    { "BitFieldsXrgb32", 40, 32, 3, kMasksXrgb },
    { "BitFieldsArgb32V5", 124, 32, 3, kMasksArgb },
    { "BitFieldsRgba32V4", 108, 32, 3, kMasksRgba },
    { "BitFields101010", 40, 32, 3, kMasks101010 },
    { "AlphaBitFieldsArgb32", 40, 32, 6, kMasksArgb },
};

// The bool is true for rows stored top-down.
class BmpVariants : public ::testing::TestWithParam<std::tuple<BmpVariant, bool>> { };

// Every variant bottom-up, and top-down where the header can say so.
std::vector<std::tuple<BmpVariant, bool>> bmpVariantsBothWays()
{
    std::vector<std::tuple<BmpVariant, bool>> all;
    for (const auto& variant : kBmpVariants) {
        all.emplace_back(variant, false);
        // The 12-byte header has an unsigned 16-bit height, which leaves no negative value to mark
        // top-down rows.
        if (variant.headerSize != 12)
            all.emplace_back(variant, true);
    }
    return all;
}

TEST_P(BmpVariants, DecodesEveryPixel)
{
    const auto& [variant, topDown] = GetParam();
    DibSpec spec;
    spec.headerSize = variant.headerSize;
    spec.bitsPerPixel = variant.bitsPerPixel;
    spec.compression = variant.compression;
    spec.masks = variant.masks;
    spec.topDown = topDown;
    // Must come before encodeBmp and expectedDib: for indexed depths it also fills spec.palette,
    // which both of them read.
    const auto values = testing::noiseValues(spec, 99);

    const auto result = decodeImageBytes(testing::encodeBmp(spec, values));

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    // firstDifference returns an empty string for a match, so a failure prints the position and
    // both pixels.
    EXPECT_EQ(testing::firstDifference(result.image(), testing::expectedDib(spec, values)), "");
}

INSTANTIATE_TEST_SUITE_P(
    AllHeadersAndDepths, BmpVariants, ::testing::ValuesIn(bmpVariantsBothWays()), [](const auto& testCase) {
        // GoogleTest needs a unique name for each case, and the suffix keeps the two directions
        // apart, as in Rgb24 and Rgb24TopDown.
        return std::string(std::get<0>(testCase.param).name) + (std::get<1>(testCase.param) ? "TopDown" : "");
    });

// One nonzero fourth byte anywhere makes all of them count. In someAlpha the first pixel therefore
// stays at alpha 0, though the same pixel in zeroAlpha comes out as 255.
TEST(BmpDecoder, FourthBytesOfBgra32AreAlphaUnlessAllZero)
{
    DibSpec spec;
    spec.width = 3;
    spec.height = 1;
    spec.bitsPerPixel = 32;
    const std::vector<std::uint32_t> zeroAlpha { 0x00102030, 0x00405060, 0x00708090 };
    const std::vector<std::uint32_t> someAlpha { 0x00102030, 0x80405060, 0xff708090 };

    const auto opaque = decodeImageBytes(testing::encodeBmp(spec, zeroAlpha));
    const auto translucent = decodeImageBytes(testing::encodeBmp(spec, someAlpha));

    ASSERT_TRUE(opaque.ok() && translucent.ok());
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(opaque.image().row(0)[x * 4 + 3], 255);
    EXPECT_EQ(translucent.image().row(0)[3], 0);
    EXPECT_EQ(translucent.image().row(0)[7], 0x80);
    EXPECT_EQ(translucent.image().row(0)[8], 0x90) << "colour kept as stored, not premultiplied";
}

// The values where repeating the bits and rounding v * 255 / max part ways.
TEST(BmpDecoder, SixteenBitChannelsWidenByRepeatingTheirBits)
{
    DibSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.bitsPerPixel = 16;
    spec.compression = 3;
    spec.masks = kMasks565;
    // Five-bit 3 is 00011, repeated to 00011000 = 24, where rounding 3 * 255 / 31 gives 25.
    // Six-bit 11 becomes 44 and not 45.
    const std::vector<std::uint32_t> rgb565 { (3u << 11) | (11u << 5) | 24u, (28u << 11) | (48u << 5) | 7u };
    DibSpec plain = spec;
    // Without bit fields the masks are not written, and 16-bit pixels are read as five bits a
    // channel with the top bit unused.
    plain.compression = 0;
    const std::vector<std::uint32_t> rgb555 { (7u << 10) | (28u << 5) | 3u, (24u << 10) | (3u << 5) | 28u };

    const auto bitFields = decodeImageBytes(testing::encodeBmp(spec, rgb565));
    const auto rgb = decodeImageBytes(testing::encodeBmp(plain, rgb555));

    ASSERT_TRUE(bitFields.ok() && rgb.ok());
    const auto bgr = [](const Image& image, int x) {
        const auto* p = image.row(0) + x * 4;
        return std::array<int, 3> { p[0], p[1], p[2] };
    };
    EXPECT_EQ(bgr(bitFields.image(), 0), (std::array<int, 3> { 198, 44, 24 }));
    EXPECT_EQ(bgr(bitFields.image(), 1), (std::array<int, 3> { 57, 195, 231 }));
    EXPECT_EQ(bgr(rgb.image(), 0), (std::array<int, 3> { 24, 231, 57 }));
    EXPECT_EQ(bgr(rgb.image(), 1), (std::array<int, 3> { 231, 24, 198 }));
}

// Both values have the top bit clear, so every alpha is 0. Unlike the fourth bytes of plain 32-bit
// pixels, a declared alpha mask is not overruled by that.
TEST(BmpDecoder, AnAlphaBitFieldMeansWhatItSaysEvenWhenAllZero)
{
    DibSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.bitsPerPixel = 16;
    spec.headerSize = 124;
    spec.compression = 3;
    spec.masks = kMasks1555;
    const std::vector<std::uint32_t> values { 0x7fff, 0x001f };

    const auto result = decodeImageBytes(testing::encodeBmp(spec, values));

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.image().row(0)[3], 0);
    EXPECT_EQ(result.image().row(0)[7], 0);
}

// RLE streams written by hand: runs, absolute stretches (odd lengths padded), a delta that leaves pixels
// untouched, end of line and end of bitmap. Palette: index i is RGB(i * 10, i * 20, i * 30).
struct RleCase {
    const char* name;
    std::uint32_t compression;
    std::vector<std::uint8_t> bits;
    std::vector<const char*> rowsTopFirst; // one letter per pixel: index as '0'..'9', '.' untouched
};

class RleStreams : public ::testing::TestWithParam<RleCase> { };

// The palette makes each index a distinct colour, so a wrong index shows up as a wrong pixel. The
// largest index painted, 8, gives 80, 160, 240, which still fits in bytes.
TEST_P(RleStreams, PaintIndicesAndLeaveSkippedPixelsTransparent)
{
    const auto& c = GetParam();
    DibSpec spec;
    // Each string in rowsTopFirst must be six letters long, since the loop below indexes it by x.
    spec.width = 6;
    spec.height = static_cast<int>(c.rowsTopFirst.size());
    spec.bitsPerPixel = c.compression == 1 ? 8 : 4;
    spec.compression = c.compression;
    for (int i = 0; i < (1 << spec.bitsPerPixel); ++i)
        spec.palette.push_back({ static_cast<std::uint8_t>(i * 10), static_cast<std::uint8_t>(i * 20),
            static_cast<std::uint8_t>(i * 30) });

    // No pixel values are needed: encodeDib writes the RLE bytes in their place and returns.
    const auto result = decodeImageBytes(testing::encodeBmp(spec, {}, c.bits));

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            const char want = c.rowsTopFirst[static_cast<std::size_t>(y)][x];
            const auto* p = result.image().row(y) + x * 4;
            // Only alpha is checked, as the colour under a skipped pixel does not matter.
            if (want == '.') {
                EXPECT_EQ(p[3], 0) << "(" << x << ", " << y << ") should be untouched";
                continue;
            }
            const int i = want - '0';
            EXPECT_EQ((std::array<int, 4> { p[0], p[1], p[2], p[3] }),
                (std::array<int, 4> { i * 30, i * 20, i * 10, 255 }))
                << "(" << x << ", " << y << ")";
        }
    }
}

// The streams start at the bottom row, the strings at the top. In Rle8DeltaOffTheTop two sixes
// fill columns 0 and 1, the delta (1, 1) moves to column 3 one row up, and the single 8 lands
// there.
INSTANTIATE_TEST_SUITE_P(Rle, RleStreams,
    ::testing::Values(
        // Bottom row: a run of 4 ones, an absolute stretch 2 3 4 (padded), end of line.
        // Middle row: a delta of (2, 0) then a run of 3 fives, end of line. Top row: a run of 9 sevens
        // clipped at the width, end of bitmap.
        RleCase { "Rle8", 1, { 4, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 2, 0, 3, 5, 0, 0, 9, 7, 0, 1 },
            { "777777", "..555.", "111123" } },
        // RLE4 runs alternate the two nibbles; an absolute stretch of 5 nibbles takes 3 bytes + 1 pad.
        RleCase { "Rle4", 2, { 6, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1 }, { "34567.", "121212" } },
        // A delta that moves up a row and past the end of the image ends the bitmap.
        RleCase { "Rle8DeltaOffTheTop", 1, { 2, 6, 0, 2, 1, 1, 1, 8, 0, 2, 0, 5 }, { "...8..", "66...." } }),
    support::byName);

} // namespace
} // namespace tessarine::codecs
