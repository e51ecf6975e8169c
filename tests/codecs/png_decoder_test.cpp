// PNG decoding: every colour type and bit depth against pixels worked out from the samples written.
#include "codecs/decode_image_file.h"
#include "codecs/decoders.h"
#include "fixtures.h"

#include <gtest/gtest.h>
#include <png.h>

namespace tessarine::codecs {
namespace {

using testing::ByteVector;
using testing::PngSpec;

// Builds PNG files from noise samples, decodes them, and compares the result with pixels worked
// out separately from the same samples. A row of the variant table, paired with an interlacing
// flag, becomes a spec and its samples. These go both to the encoder, whose bytes are decoded, and
// to the expected-pixel calculation, so the two sides must share one spec. A separate test pins
// the rounding of 16-bit samples to literal values, without using the conversion helper here.
struct PngVariant {
    const char* name;
    int colourType;
    int bitDepth;
    bool transparency; // a tRNS chunk
};

// Expects a sample that fits in bitDepth bits. At 16 bits, adding 32767, half the divisor, rounds
// to nearest, and the largest product, 65535 * 255, still fits in 32 bits. At lower depths the
// division is exact because 1, 3, 15 and 255 all divide 255: a 2-bit sample of 2 gives 2 * 255 / 3
// = 170.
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
            // Samples lie one per element whatever the bit depth, with no padding between rows: at
            // width 13 with three channels, pixel (2, 1) starts at (13 + 2) * 3 = 45.
            const auto* s = &samples[static_cast<std::size_t>(y * spec.width + x) * channels];
            std::uint8_t r, g, b, a = 255;
            switch (spec.colourType) {
            case PNG_COLOR_TYPE_PALETTE:
                r = spec.palette[s[0]][0];
                g = spec.palette[s[0]][1];
                b = spec.palette[s[0]][2];
                // The alpha list may be shorter than the palette, so an index past its end keeps
                // the initial 255.
                if (s[0] < spec.paletteAlpha.size())
                    a = spec.paletteAlpha[s[0]];
                break;
            case PNG_COLOR_TYPE_GRAY:
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                r = g = b = to8(s[0], spec.bitDepth);
                // The transparent colour is matched on raw samples, before scaling. At 16 bits, 0
                // and 100 both scale to 0, so matching afterwards would clear pixels that differ
                // from the tRNS colour.
                if (channels == 2)
                    a = to8(s[1], spec.bitDepth);
                else if (spec.transparentColour && s[0] == (*spec.transparentColour)[0])
                    a = 0;
                break;
            default:
                r = to8(s[0], spec.bitDepth);
                g = to8(s[1], spec.bitDepth);
                b = to8(s[2], spec.bitDepth);
                if (channels == 4)
                    a = to8(s[3], spec.bitDepth);
                else if (spec.transparentColour && s[0] == (*spec.transparentColour)[0]
                    && s[1] == (*spec.transparentColour)[1] && s[2] == (*spec.transparentColour)[2])
                    a = 0;
            }
            // Pixels are stored as B, G, R, A, four bytes each, hence the swapped order.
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
        // One entry for each value an index of this depth can hold, 16 at 4 bits, so the palette
        // lookup in expectedPixels stays in range.
        for (int i = 0; i < (1 << variant.bitDepth); ++i)
            spec.palette.push_back({ static_cast<std::uint8_t>(noise.below(255)),
                static_cast<std::uint8_t>(noise.below(255)), static_cast<std::uint8_t>(noise.below(255)) });
        if (variant.transparency)
            spec.paletteAlpha = { 0, 128, 255 }; // shorter than the palette: the rest are opaque
    }
    auto samples = testing::noiseSamples(spec, 1234);
    // Has to follow the sample generation, since the colour is copied from the first pixel; that
    // guarantees at least one match.
    if (variant.transparency && variant.colourType != PNG_COLOR_TYPE_PALETTE) {
        const bool grey = variant.colourType == PNG_COLOR_TYPE_GRAY;
        // Grey has one sample per pixel, so samples[1] would belong to the next pixel; the grey
        // value is repeated instead.
        spec.transparentColour
            = { samples[0], grey ? samples[0] : samples[1], grey ? samples[0] : samples[2] };
    }
    return { spec, samples };
}

class PngVariants : public ::testing::TestWithParam<std::tuple<PngVariant, bool>> { };

TEST_P(PngVariants, DecodesToTheSamplesScaledToEightBits)
{
    const auto& [variant, interlaced] = GetParam();
    const auto [spec, samples] = makeVariant(variant, interlaced);
    const auto file = testing::encodePng(spec, samples);

    const auto result = decodeImageBytes(file);

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    EXPECT_EQ(testing::firstDifference(result.image(), expectedPixels(spec, samples)), "");
    // Checks alpha directly, without relying on expectedPixels. Palette variants are left out
    // because their first pixel's alpha depends on which index the noise picked.
    if (variant.transparency && variant.colourType != PNG_COLOR_TYPE_PALETTE) {
        EXPECT_EQ(result.image().row(0)[3], 0) << "the tRNS colour is transparent";
    }
}

// PNG allows 1, 2 and 4 bits only for grey and palette, 16 bits not for palette, and tRNS not with
// an alpha channel. Names become part of the test names, so a new row needs a unique, alphanumeric
// one.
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
        // The suffix keeps the two runs of a row apart, as in Grey1 and Grey1Adam7; GoogleTest
        // rejects duplicate names.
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
    // Offsets 0, 4 and 8 are the blue bytes of the three pixels. For the first, (255 * 255 +
    // 32767) / 65535 gives 1.
    EXPECT_EQ(result.image().row(0)[0], 1);
    EXPECT_EQ(result.image().row(0)[4], 254);
    EXPECT_EQ(result.image().row(0)[8], 127);
}

} // namespace
} // namespace tessarine::codecs
