// JPEG decoding: colour spaces, subsampling and progressive files, on flat blocks of colour that a
// quality-100 encoding keeps within a step or two.
#include "codecs/decode_image_file.h"
#include "fixtures.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

namespace tessarine::codecs {
namespace {

using testing::JpegSpec;

constexpr int kBlock = 16; // a whole MCU even at 4:2:0
constexpr int kWidth = 3 * kBlock;
constexpr int kHeight = 2 * kBlock;
constexpr int kTolerance = 3;

// Samples of the fixture's components, one flat colour per block.
std::vector<std::uint8_t> blockSamples(int components)
{
    static constexpr std::uint8_t kColours[6][4] = {
        { 200, 30, 40, 10 },
        { 20, 180, 60, 90 },
        { 50, 60, 210, 0 },
        { 128, 128, 128, 200 },
        { 240, 235, 20, 60 },
        { 12, 14, 10, 140 },
    };
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto* colour = kColours[(y / kBlock) * 3 + x / kBlock];
            samples.insert(samples.end(), colour, colour + components);
        }
    }
    return samples;
}

// B, G, R of the sample at pixel i as the fixture's colour space means it.
std::array<int, 3> expectedColour(
    const JpegSpec& spec, const std::vector<std::uint8_t>& samples, std::size_t i)
{
    const auto* s = &samples[i * static_cast<std::size_t>(spec.components)];
    switch (spec.components) {
    case 1:
        return { s[0], s[0], s[0] };
    case 3:
        return { s[2], s[1], s[0] };
    default: {
        // With Adobe's marker the inks are stored inverted (255 = none), as Adobe's encoders write them.
        const auto ink = [&](int v) { return spec.adobeMarker ? v : 255 - v; };
        const int k = ink(s[3]);
        return { ink(s[2]) * k / 255, ink(s[1]) * k / 255, ink(s[0]) * k / 255 };
    }
    }
}

struct JpegVariant {
    const char* name;
    JpegSpec spec;
};

JpegSpec jpegSpec(int components, int h, int v, bool progressive, bool ycck = false, bool adobe = true)
{
    JpegSpec spec;
    spec.components = components;
    spec.horizontalSampling = h;
    spec.verticalSampling = v;
    spec.progressive = progressive;
    spec.ycck = ycck;
    spec.adobeMarker = adobe;
    return spec;
}

const JpegVariant kJpegVariants[] = {
    { "Grey", jpegSpec(1, 1, 1, false) },
    { "YCbCr444", jpegSpec(3, 1, 1, false) },
    { "YCbCr422", jpegSpec(3, 2, 1, false) },
    { "YCbCr420", jpegSpec(3, 2, 2, false) },
    { "Progressive444", jpegSpec(3, 1, 1, true) },
    { "Progressive420", jpegSpec(3, 2, 2, true) },
    { "ProgressiveGrey", jpegSpec(1, 1, 1, true) },
    { "AdobeCmyk", jpegSpec(4, 1, 1, false) },
    { "AdobeYcck", jpegSpec(4, 1, 1, false, true) },
    { "ProgressiveAdobeYcck", jpegSpec(4, 2, 2, true, true) },
    { "PlainCmyk", jpegSpec(4, 1, 1, false, false, false) },
};

class JpegVariants : public ::testing::TestWithParam<JpegVariant> { };

TEST_P(JpegVariants, DecodesOpaqueColoursWithinRounding)
{
    const auto& spec = GetParam().spec;
    const auto samples = blockSamples(spec.components);

    const auto result = decodeImageBytes(testing::encodeJpeg(spec, kWidth, kHeight, samples));

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    ASSERT_EQ(result.image().width(), kWidth);
    ASSERT_EQ(result.image().height(), kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto* p = result.image().row(y) + x * 4;
            ASSERT_EQ(p[3], 255);
            // Upsampled chroma is blended across block edges; the block's inside is flat.
            const bool nearEdge
                = x % kBlock < 2 || x % kBlock >= kBlock - 2 || y % kBlock < 2 || y % kBlock >= kBlock - 2;
            if (nearEdge)
                continue;
            const auto want = expectedColour(spec, samples, static_cast<std::size_t>(y * kWidth + x));
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(p[c], want[static_cast<std::size_t>(c)], kTolerance)
                    << "(" << x << ", " << y << ") channel " << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllColourSpaces, JpegVariants, ::testing::ValuesIn(kJpegVariants), support::byName);

} // namespace
} // namespace tessarine::codecs
