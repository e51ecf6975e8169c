// TIFF decoding: photometric interpretations, depths, alpha, compressions, strips, tiles, planes and
// orientations, against pixels worked out from the samples written.
#include "codecs/decode_image_file.h"
#include "fixtures.h"
#include "support/param_name.h"

#include <gtest/gtest.h>
#include <tiffio.h>

namespace tessarine::codecs {
namespace {

using testing::TiffSpec;

struct TiffVariant {
    const char* name;
    int photometric;
    int bits;
    int samples;
    int extraSample; // -1 for none
    int compression;
    int tileSize;
    bool separatePlanes;
    int orientation;
};

constexpr int kNone = COMPRESSION_NONE;
constexpr int kUnassociated = EXTRASAMPLE_UNASSALPHA;
constexpr int kAssociated = EXTRASAMPLE_ASSOCALPHA;

constexpr TiffVariant kTiffVariants[] = {
    { "Bilevel", PHOTOMETRIC_MINISBLACK, 1, 1, -1, kNone, 0, false, 1 },
    { "BilevelMinIsWhite", PHOTOMETRIC_MINISWHITE, 1, 1, -1, kNone, 0, false, 1 },
    { "Grey4", PHOTOMETRIC_MINISBLACK, 4, 1, -1, kNone, 0, false, 1 },
    { "Grey8", PHOTOMETRIC_MINISBLACK, 8, 1, -1, kNone, 0, false, 1 },
    { "Grey8MinIsWhite", PHOTOMETRIC_MINISWHITE, 8, 1, -1, kNone, 0, false, 1 },
    { "Grey16", PHOTOMETRIC_MINISBLACK, 16, 1, -1, kNone, 0, false, 1 },
    { "GreyAlpha8", PHOTOMETRIC_MINISBLACK, 8, 2, kUnassociated, kNone, 0, false, 1 },
    { "Palette4", PHOTOMETRIC_PALETTE, 4, 1, -1, kNone, 0, false, 1 },
    { "Palette8", PHOTOMETRIC_PALETTE, 8, 1, -1, kNone, 0, false, 1 },
    { "Rgb8", PHOTOMETRIC_RGB, 8, 3, -1, kNone, 0, false, 1 },
    { "Rgb16", PHOTOMETRIC_RGB, 16, 3, -1, kNone, 0, false, 1 },
    { "Rgba8Unassociated", PHOTOMETRIC_RGB, 8, 4, kUnassociated, kNone, 0, false, 1 },
    { "Rgba8Associated", PHOTOMETRIC_RGB, 8, 4, kAssociated, kNone, 0, false, 1 },
    { "Rgba16Associated", PHOTOMETRIC_RGB, 16, 4, kAssociated, kNone, 0, false, 1 },
    { "Rgb8Lzw", PHOTOMETRIC_RGB, 8, 3, -1, COMPRESSION_LZW, 0, false, 1 },
    { "Rgba8Deflate", PHOTOMETRIC_RGB, 8, 4, kUnassociated, COMPRESSION_ADOBE_DEFLATE, 0, false, 1 },
    { "Grey8PackBits", PHOTOMETRIC_MINISBLACK, 8, 1, -1, COMPRESSION_PACKBITS, 0, false, 1 },
    { "Rgb8Tiled", PHOTOMETRIC_RGB, 8, 3, -1, kNone, 16, false, 1 },
    { "Rgba16TiledLzw", PHOTOMETRIC_RGB, 16, 4, kAssociated, COMPRESSION_LZW, 16, false, 1 },
    { "BilevelTiled", PHOTOMETRIC_MINISBLACK, 1, 1, -1, kNone, 16, false, 1 },
    { "Rgb8Planar", PHOTOMETRIC_RGB, 8, 3, -1, kNone, 0, true, 1 },
    { "Rgba8PlanarTiledDeflate", PHOTOMETRIC_RGB, 8, 4, kUnassociated, COMPRESSION_ADOBE_DEFLATE, 16, true,
        1 },
    { "Rgb8PlanarWithUnusedExtraSamples", PHOTOMETRIC_RGB, 8, 16, EXTRASAMPLE_UNSPECIFIED, kNone, 0, true,
        1 },
    { "Rgba8WithUnusedExtraSamples", PHOTOMETRIC_RGB, 8, 6, kUnassociated, kNone, 0, false, 1 },
    { "BottomLeftOrientation", PHOTOMETRIC_RGB, 8, 3, -1, kNone, 0, false, ORIENTATION_BOTLEFT },
    { "TopRightOrientation", PHOTOMETRIC_RGB, 8, 3, -1, kNone, 0, false, ORIENTATION_TOPRIGHT },
    { "LeftTopOrientation", PHOTOMETRIC_RGB, 8, 3, -1, kNone, 0, false, ORIENTATION_LEFTTOP },
    { "RightTopOrientation", PHOTOMETRIC_MINISBLACK, 8, 1, -1, kNone, 0, false, ORIENTATION_RIGHTTOP },
};

std::uint8_t to8(std::uint32_t v, int bits)
{
    const std::uint64_t max = (1u << bits) - 1;
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

// The pixels the samples stand for, in stored order; turned by the orientation afterwards.
Image expectedTiff(const TiffSpec& spec, const std::vector<std::uint16_t>& samples)
{
    const auto spp = static_cast<std::size_t>(spec.samplesPerPixel);
    const std::uint32_t max = (1u << spec.bitsPerSample) - 1;
    const bool grey
        = spec.photometric == PHOTOMETRIC_MINISBLACK || spec.photometric == PHOTOMETRIC_MINISWHITE;
    const std::size_t colourSamples = spec.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    Image stored(spec.width, spec.height);
    for (std::size_t i = 0; i < stored.pixels().size() / 4; ++i) {
        const auto* s = &samples[i * spp];
        auto* p = stored.pixels().data() + i * 4;
        const bool hasAlpha = spec.extraSample == EXTRASAMPLE_ASSOCALPHA || spec.extraSample == kUnassociated;
        const std::uint32_t alpha = hasAlpha ? s[colourSamples] : max;
        // Associated colour was multiplied by alpha; divide at full precision, then scale.
        const auto straight = [&](std::uint32_t c) {
            if (spec.extraSample != EXTRASAMPLE_ASSOCALPHA)
                return c;
            return alpha == 0 ? 0u : std::min<std::uint32_t>(max, (c * max + alpha / 2) / alpha);
        };
        if (spec.photometric == PHOTOMETRIC_PALETTE) {
            const auto n = spec.colourMap.size() / 3;
            for (int c = 0; c < 3; ++c)
                p[2 - c]
                    = static_cast<std::uint8_t>(spec.colourMap[static_cast<std::size_t>(c) * n + s[0]] >> 8);
        } else if (grey) {
            const auto v = spec.photometric == PHOTOMETRIC_MINISWHITE ? max - s[0] : straight(s[0]);
            p[0] = p[1] = p[2] = to8(v, spec.bitsPerSample);
        } else {
            p[0] = to8(straight(s[2]), spec.bitsPerSample);
            p[1] = to8(straight(s[1]), spec.bitsPerSample);
            p[2] = to8(straight(s[0]), spec.bitsPerSample);
        }
        p[3] = to8(alpha, spec.bitsPerSample);
    }
    if (spec.orientation == ORIENTATION_TOPLEFT)
        return stored;
    const bool transposed = spec.orientation >= ORIENTATION_LEFTTOP;
    const int w = spec.width, h = spec.height;
    Image out(transposed ? h : w, transposed ? w : h);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            // Where stored row r, column c is seen: 0th row/column named by the orientation.
            int x = c, y = r;
            if (spec.orientation == ORIENTATION_TOPRIGHT)
                x = w - 1 - c;
            if (spec.orientation == ORIENTATION_BOTLEFT)
                y = h - 1 - r;
            if (spec.orientation == ORIENTATION_LEFTTOP) {
                x = r;
                y = c;
            }
            if (spec.orientation == ORIENTATION_RIGHTTOP) {
                x = h - 1 - r;
                y = c;
            }
            std::copy_n(stored.row(r) + c * 4, 4, out.row(y) + x * 4);
        }
    }
    return out;
}

TiffSpec tiffSpec(const TiffVariant& v)
{
    TiffSpec spec;
    spec.photometric = v.photometric;
    spec.bitsPerSample = v.bits;
    spec.samplesPerPixel = v.samples;
    spec.extraSample = v.extraSample;
    spec.compression = v.compression;
    spec.tileSize = v.tileSize;
    spec.separatePlanes = v.separatePlanes;
    spec.orientation = v.orientation;
    if (v.tileSize > 0) {
        spec.width = 37; // tiles cut at the right and bottom edges
        spec.height = 20;
    }
    return spec;
}

std::vector<std::uint16_t> tiffSamples(TiffSpec& spec, std::uint32_t seed)
{
    testing::Noise noise(seed);
    const std::uint32_t max = (1u << spec.bitsPerSample) - 1;
    if (spec.photometric == PHOTOMETRIC_PALETTE) {
        for (std::uint32_t i = 0; i < 3 * (max + 1); ++i)
            spec.colourMap.push_back(static_cast<std::uint16_t>(noise.below(65535)));
    }
    const auto spp = static_cast<std::size_t>(spec.samplesPerPixel);
    std::vector<std::uint16_t> samples(
        static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height) * spp);
    for (std::size_t i = 0; i < samples.size(); i += spp) {
        const auto alpha = static_cast<std::uint16_t>(noise.below(max));
        for (std::size_t s = 0; s < spp; ++s)
            samples[i + s] = static_cast<std::uint16_t>(noise.below(max));
        if (spec.extraSample >= 0)
            samples[i + (spec.photometric == PHOTOMETRIC_RGB ? 3 : 1)] = alpha;
        if (spec.extraSample == EXTRASAMPLE_ASSOCALPHA) {
            for (std::size_t s = 0; s + 1 < spp; ++s)
                samples[i + s]
                    = static_cast<std::uint16_t>(noise.below(alpha)); // premultiplied colour <= alpha
        }
    }
    return samples;
}

class TiffVariants : public ::testing::TestWithParam<TiffVariant> { };

TEST_P(TiffVariants, DecodesEveryPixelAsStraightAlpha)
{
    auto spec = tiffSpec(GetParam());
    const auto samples = tiffSamples(spec, 31);

    const auto result = decodeImageBytes(testing::encodeTiff(spec, samples));

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    EXPECT_EQ(testing::firstDifference(result.image(), expectedTiff(spec, samples)), "");
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, TiffVariants, ::testing::ValuesIn(kTiffVariants), support::byName);

TEST(TiffDecoder, JpegCompressedYCbCrComesBackAsRgb)
{
    TiffSpec spec;
    spec.width = 32;
    spec.height = 32;
    spec.photometric = PHOTOMETRIC_YCBCR;
    spec.compression = COMPRESSION_JPEG;
    spec.rowsPerStrip = 16;
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            samples.insert(samples.end(),
                { static_cast<std::uint16_t>(x < 16 ? 200 : 30), 120,
                    static_cast<std::uint16_t>(y < 16 ? 40 : 220) });

    const auto result = decodeImageBytes(testing::encodeTiff(spec, samples));

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    for (const auto& [x, y] :
        { std::pair { 3, 3 }, std::pair { 20, 5 }, std::pair { 7, 28 }, std::pair { 30, 30 } }) {
        const auto* p = result.image().row(y) + x * 4;
        const auto* s = &samples[static_cast<std::size_t>(y * 32 + x) * 3];
        EXPECT_NEAR(p[0], s[2], 3);
        EXPECT_NEAR(p[1], s[1], 3);
        EXPECT_NEAR(p[2], s[0], 3);
        EXPECT_EQ(p[3], 255);
    }
}

// Maps written as v * 256 or v * 257 give v back; rounding v * 255 / 65535 would not (0xfe00, 0xff00).
TEST(TiffDecoder, PaletteEntriesKeepTheirHighByte)
{
    TiffSpec spec;
    spec.width = 4;
    spec.height = 1;
    spec.photometric = PHOTOMETRIC_PALETTE;
    spec.bitsPerSample = 2;
    spec.samplesPerPixel = 1;
    spec.colourMap = { 0x1200, 0xabab, 0xfe00, 0x0100, // red
        0x8000, 0x8080, 0x7fff, 0x0000, // green
        0xff00, 0x0505, 0xfefe, 0x0500 }; // blue
    const std::vector<std::uint16_t> samples { 0, 1, 2, 3 };

    const auto result = decodeImageBytes(testing::encodeTiff(spec, samples));

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    const std::array<std::array<int, 3>, 4> rgb { { { 0x12, 0x80, 0xff }, { 0xab, 0x80, 0x05 },
        { 0xfe, 0x7f, 0xfe }, { 0x01, 0x00, 0x05 } } };
    for (int x = 0; x < 4; ++x) {
        const auto* p = result.image().row(0) + x * 4;
        EXPECT_EQ((std::array<int, 3> { p[2], p[1], p[0] }), rgb[static_cast<std::size_t>(x)])
            << "entry " << x;
    }
}

TEST(TiffDecoder, CmykGoesThroughLibtiffsRgbaReader)
{
    TiffSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.photometric = PHOTOMETRIC_SEPARATED;
    spec.samplesPerPixel = 4;
    const std::vector<std::uint16_t> samples { 0, 0, 0, 0, 255, 0, 128, 64 };

    const auto result = decodeImageBytes(testing::encodeTiff(spec, samples));

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    const auto* p = result.image().row(0);
    EXPECT_EQ((std::array<int, 4> { p[0], p[1], p[2], p[3] }), (std::array<int, 4> { 255, 255, 255, 255 }));
    // C 255, M 0, Y 128, K 64: R = 0, G = 191, B = 127 * 191 / 255.
    EXPECT_NEAR(p[4], 95, 1);
    EXPECT_NEAR(p[5], 191, 1);
    EXPECT_EQ(p[6], 0);
}

} // namespace
} // namespace tessarine::codecs
