// JPEG 2000 decoding: JP2 files and raw codestreams, lossless, so every pixel is known exactly.
#include "codecs/decode_image_file.h"
#include "fixtures.h"
#include "support/param_name.h"

#include <gtest/gtest.h>
#include <openjpeg.h>

namespace tessarine::codecs {
namespace {

using testing::Jpeg2000Spec;

// Encodes noise samples losslessly in each listed layout, decodes them and checks the result
// against 8-bit B, G, R, A pixels worked out here from the same samples. The size, 19 x 11, is not
// a multiple of the 8-pixel tiles, so the tiled case also has partial tiles at the right and
// bottom edges.
constexpr int kWidth = 19;
constexpr int kHeight = 11;

struct Jpeg2000Variant {
    const char* name;
    bool jp2;
    int components;
    int precision;
    bool isSigned;
    // Only passed to the encoder. The expected alpha depends on the component count, so
    // GreyAlphaJ2k and RgbaJ2k expect alpha although this is false.
    bool alphaLast;
    int tileSize;
};

constexpr Jpeg2000Variant kJpeg2000Variants[] = {
    { "GreyJ2k", false, 1, 8, false, false, 0 },
    { "GreyJp2", true, 1, 8, false, false, 0 },
    { "Grey12", true, 1, 12, false, false, 0 },
    { "Grey4", false, 1, 4, false, false, 0 },
    { "SignedGrey8", false, 1, 8, true, false, 0 },
    { "GreyAlphaJp2", true, 2, 8, false, true, 0 },
    { "GreyAlphaJ2k", false, 2, 8, false, false, 0 },
    { "RgbJ2k", false, 3, 8, false, false, 0 },
    { "RgbJp2", true, 3, 8, false, false, 0 },
    { "Rgb16", true, 3, 16, false, false, 0 },
    { "RgbTiled", true, 3, 8, false, false, 8 },
    { "RgbaJp2", true, 4, 8, false, true, 0 },
    { "RgbaJ2k", false, 4, 8, false, false, 0 },
};

class Jpeg2000Variants : public ::testing::TestWithParam<Jpeg2000Variant> { };

TEST_P(Jpeg2000Variants, DecodesEverySampleScaledToEightBits)
{
    const auto& v = GetParam();
    Jpeg2000Spec spec;
    spec.jp2 = v.jp2;
    spec.components = v.components;
    spec.precision = v.precision;
    spec.isSigned = v.isSigned;
    spec.alphaLast = v.alphaLast;
    spec.tileSize = v.tileSize;
    spec.colourSpace = v.components < 3 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB;
    testing::Noise noise(77);
    // Signed samples are centred on zero: at 8 bits the offset is 128, taken off before encoding
    // and added back before scaling.
    const std::int32_t offset = v.isSigned ? 1 << (v.precision - 1) : 0;
    const auto max = static_cast<std::uint32_t>((1 << v.precision) - 1);
    std::vector<std::int32_t> samples(static_cast<std::size_t>(kWidth * kHeight * v.components));
    for (auto& sample : samples)
        sample = static_cast<std::int32_t>(noise.below(max)) - offset;

    const auto result = decodeImageBytes(testing::encodeJpeg2000(spec, kWidth, kHeight, samples));

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    Image expected(kWidth, kHeight);
    const auto n = static_cast<std::size_t>(v.components);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kWidth * kHeight); ++i) {
        const auto at = [&](std::size_t c) {
            const auto value = static_cast<std::uint64_t>(samples[i * n + c] + offset);
            // Adding max / 2 rounds to the nearest step: at 4 bits max is 15, and 7 gives (1785 +
            // 7) / 15 = 119.
            return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
        };
        auto* p = expected.pixels().data() + i * 4;
        const bool colour = n >= 3;
        // Samples run R, G, B but pixels B, G, R; with one or two components the first fills all
        // three.
        p[0] = at(colour ? 2 : 0);
        p[1] = at(colour ? 1 : 0);
        p[2] = at(0);
        p[3] = n == 2 || n == 4 ? at(n - 1) : 255;
    }
    EXPECT_EQ(testing::firstDifference(result.image(), expected), "");
}

INSTANTIATE_TEST_SUITE_P(
    AllLayouts, Jpeg2000Variants, ::testing::ValuesIn(kJpeg2000Variants), support::byName);

} // namespace
} // namespace tessarine::codecs
