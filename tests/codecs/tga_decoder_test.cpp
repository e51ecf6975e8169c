// TGA decoding: image types, depths, colour maps, origins and run-length packets across rows.
#include "codecs/decode_image_file.h"
#include "fixtures.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

namespace tessarine::codecs {
namespace {

using testing::TgaSpec;

struct TgaVariant {
    const char* name;
    int imageType;
    int pixelBits;
    int alphaBits;
    int mapEntryBits; // 0 without a colour map
    bool topToBottom;
    bool rightToLeft;
};

constexpr TgaVariant kTgaVariants[] = {
    { "TrueColour24", 2, 24, 0, 0, false, false },
    { "TrueColour32", 2, 32, 8, 0, false, false },
    { "TrueColour16WithAlphaBit", 2, 16, 1, 0, false, false },
    { "TrueColour16WithoutAlphaBits", 2, 16, 0, 0, false, false },
    { "TrueColour15", 2, 15, 0, 0, false, false },
    { "Grey8", 3, 8, 0, 0, false, false },
    { "GreyAlpha16", 3, 16, 8, 0, false, false },
    { "Mapped8Of24", 1, 8, 0, 24, false, false },
    { "Mapped8Of32", 1, 8, 8, 32, false, false },
    { "Mapped8Of16", 1, 8, 1, 16, false, false },
    { "Mapped16Of24", 1, 16, 0, 24, false, false },
    { "TopLeftOrigin", 2, 24, 0, 0, true, false },
    { "TopRightOrigin", 2, 32, 8, 0, true, true },
    { "BottomRightOrigin", 3, 8, 0, 0, false, true },
    { "Rle24", 10, 24, 0, 0, false, false },
    { "Rle32TopLeft", 10, 32, 8, 0, true, false },
    { "Rle16", 10, 16, 1, 0, false, false },
    { "RleGrey8", 11, 8, 0, 0, false, false },
    { "RleMapped8", 9, 8, 0, 24, false, false },
    { "RleMapped16TopRight", 9, 16, 0, 32, true, true },
};

std::uint8_t five(std::uint32_t v)
{
    return static_cast<std::uint8_t>((v * 255 + 15) / 31);
}

// What a stored colour of bits bits means, as B, G, R, A (alpha only when alphaBits says there is one).
std::array<std::uint8_t, 4> colourOf(std::uint32_t value, int bits, int alphaBits)
{
    switch (bits) {
    case 15:
    case 16:
        return { five(value & 31), five((value >> 5) & 31), five((value >> 10) & 31),
            static_cast<std::uint8_t>(bits == 16 && alphaBits > 0 && (value & 0x8000) ? 255 : 0) };
    default:
        return { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(bits == 32 && alphaBits > 0 ? value >> 24 : 0) };
    }
}

Image expectedTga(const TgaSpec& spec, const std::vector<std::uint32_t>& values)
{
    Image image(spec.width, spec.height);
    const bool grey = spec.imageType == 3 || spec.imageType == 11;
    const bool mapped = spec.imageType == 1 || spec.imageType == 9;
    const int valueBits = mapped ? spec.mapEntryBits : spec.pixelBits;
    const bool alpha
        = grey ? spec.pixelBits == 16 : spec.alphaBits > 0 && (valueBits == 16 || valueBits == 32);
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::array<std::uint8_t, 4> c;
        if (grey) {
            const auto g = static_cast<std::uint8_t>(values[i]);
            c = { g, g, g, static_cast<std::uint8_t>(values[i] >> 8) };
        } else if (mapped) {
            c = colourOf(spec.map[values[i] - static_cast<std::uint32_t>(spec.mapFirst)], spec.mapEntryBits,
                spec.alphaBits);
        } else {
            c = colourOf(values[i], spec.pixelBits, spec.alphaBits);
        }
        std::copy(c.begin(), c.end(), image.pixels().begin() + static_cast<std::ptrdiff_t>(i * 4));
    }
    if (!alpha || !hasNonZeroAlpha(image))
        makeOpaque(image);
    return image;
}

// Noise values with runs in them (so RLE has runs to make, some crossing rows), valid for the fixture.
std::vector<std::uint32_t> tgaValues(TgaSpec& spec, std::uint32_t seed)
{
    testing::Noise noise(seed);
    const bool mapped = spec.imageType == 1 || spec.imageType == 9;
    if (mapped) {
        spec.mapFirst = 3;
        for (int i = 0; i < 40; ++i)
            spec.map.push_back(
                noise.next() & (spec.mapEntryBits == 32 ? 0xffffffffu : (1u << spec.mapEntryBits) - 1));
    }
    std::vector<std::uint32_t> values(
        static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height));
    const auto max = spec.pixelBits == 32 ? 0xffffffffu : (1u << spec.pixelBits) - 1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0 && noise.below(2) == 0) {
            values[i] = values[i - 1];
            continue;
        }
        values[i]
            = mapped ? 3 + noise.below(static_cast<std::uint32_t>(spec.map.size() - 1)) : noise.next() & max;
    }
    return values;
}

class TgaVariants : public ::testing::TestWithParam<TgaVariant> { };

TEST_P(TgaVariants, DecodesEveryPixelInDisplayOrder)
{
    const auto& v = GetParam();
    TgaSpec spec;
    spec.imageType = v.imageType;
    spec.pixelBits = v.pixelBits;
    spec.alphaBits = v.alphaBits;
    spec.mapEntryBits = v.mapEntryBits;
    spec.topToBottom = v.topToBottom;
    spec.rightToLeft = v.rightToLeft;
    spec.idLength = 5;
    const auto values = tgaValues(spec, 17);

    const auto result = decodeImageBytes(testing::encodeTga(spec, values));

    ASSERT_TRUE(result.ok()) << describe(result.error()) << ": " << result.detail();
    EXPECT_EQ(testing::firstDifference(result.image(), expectedTga(spec, values)), "");
}

INSTANTIATE_TEST_SUITE_P(AllTypes, TgaVariants, ::testing::ValuesIn(kTgaVariants), support::byName);

TEST(TgaDecoder, DeclaredAlphaThatIsAllZeroMeansOpaque)
{
    TgaSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.pixelBits = 32;
    spec.alphaBits = 8;
    const std::vector<std::uint32_t> values { 0x00112233, 0x00445566 };

    const auto result = decodeImageBytes(testing::encodeTga(spec, values));

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.image().row(0)[3], 255);
    EXPECT_EQ(result.image().row(0)[7], 255);
}

TEST(TgaDecoder, ARunPacketCrossingTheEndOfARowContinuesOnTheNext)
{
    // 3 x 2, bottom-left origin: one run packet of 4 red pixels, then a raw packet of 2 (green, blue).
    TgaSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.imageType = 10;
    const std::vector<std::uint32_t> values { 0xff0000, 0x00ff00, 0x0000ff, 0xff0000, 0xff0000, 0xff0000 };
    const auto file = testing::encodeTga(spec, values);
    ASSERT_EQ(static_cast<int>(file[18]), 0x83) << "the fixture's first packet must be the run of 4";

    const auto result = decodeImageBytes(file);

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.image(), expectedTga(spec, values));
}

} // namespace
} // namespace tessarine::codecs
