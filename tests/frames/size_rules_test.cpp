// The size rules against the code that keeps them: the decoders and the scaler are given them.
#include "codecs/decode_image_file.h"
#include "fixtures.h"
#include "frames/size_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessarine::frames {
namespace {

// The decoder's own ceilings (pixels, file size) leave room for the largest picture that may be scaled.
TEST(SizeRules, LargestScalableSourceDecodes)
{
    const int side = kMaxScaleSourceSide;
    codecs::testing::PngSpec spec;
    spec.width = spec.height = side;
    spec.colourType = 0; // grey, one bit a pixel: small to make, full size to decode
    spec.bitDepth = 1;
    const auto file
        = codecs::testing::encodePng(spec, std::vector<std::uint16_t>(std::size_t(side) * side, 1));
    const auto result = codecs::decodeImageBytes(file, kScaleSourceLimits);
    ASSERT_TRUE(result.ok()) << imaging::describe(result.error()) << ": " << result.detail();
    EXPECT_EQ(result.image().width(), side);

    const auto wider = codecs::testing::encodePngFromImage(imaging::Image(side + 1, 1));
    EXPECT_EQ(codecs::decodeImageBytes(wider, kScaleSourceLimits).error(), imaging::DecodeError::TooLarge);
}

TEST(SizeRules, ScalingMakesFramesFromPicturesWithinTheRules)
{
    const auto scale = [](int sourceSide, int side) {
        return imaging::scaleToFit(imaging::Image(sourceSide, 1), side, side, { .limits = kScaleLimits });
    };
    EXPECT_TRUE(scale(kMaxScaleSourceSide, kMaxFrameSide).ok());
    EXPECT_EQ(scale(kMaxScaleSourceSide + 1, 16).error(), imaging::ScaleError::SourceTooLarge);
    EXPECT_EQ(scale(64, kMaxFrameSide + 1).error(), imaging::ScaleError::BadSize);
}

} // namespace
} // namespace tessarine::frames
