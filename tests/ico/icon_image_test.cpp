// Frames into icon images: exact pixels bottom-up, a mask bit wherever alpha is 0.
#include "ico/icon_image.h"

#include <gtest/gtest.h>

namespace tessarine::ico {
namespace {

void setPixel(
    imaging::Image& image, int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a)
{
    std::uint8_t* p = image.row(y) + 4 * x;
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
}

TEST(MakeIcon, KeepsExactPixelsBottomRowFirstWithTransparentColours)
{
    imaging::Image image(3, 2);
    setPixel(image, 0, 0, 1, 2, 3, 255);
    setPixel(image, 1, 0, 4, 5, 6, 0); // fully transparent, colour kept
    setPixel(image, 2, 0, 7, 8, 9, 128); // half transparent, straight alpha kept
    setPixel(image, 0, 1, 10, 11, 12, 0);
    setPixel(image, 1, 1, 13, 14, 15, 1);
    setPixel(image, 2, 1, 16, 17, 18, 0);

    const IconSlot icon = makeIcon(image);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 3);
    EXPECT_EQ(icon->height, 2);
    EXPECT_EQ(icon->bitsPerPixel, 32);
    EXPECT_TRUE(icon->colourTable.empty());
    const std::vector<std::uint8_t> colour { 10, 11, 12, 0, 13, 14, 15, 1, 16, 17, 18, 0, // bottom row
        1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 128 };
    EXPECT_EQ(icon->colourBits, colour);
    // Leftmost pixel in the top bit; each row padded to 4 bytes.
    const std::vector<std::uint8_t> mask { 0b1010'0000, 0, 0, 0, 0b0100'0000, 0, 0, 0 };
    EXPECT_EQ(icon->maskBits, mask);
}

TEST(MakeIcon, MaskRowsSpanSeveralWordsForWideImages)
{
    imaging::Image image(33, 1); // all transparent: every pixel's bit set, the padding clear
    const IconSlot icon = makeIcon(image);
    ASSERT_TRUE(icon);
    const std::vector<std::uint8_t> mask { 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0 };
    EXPECT_EQ(icon->maskBits, mask);
    EXPECT_EQ(icon->colourBits.size(), 33u * 4u);
}

TEST(MakeIcon, NullImageGivesAnEmptySlot)
{
    EXPECT_FALSE(makeIcon(imaging::Image {}));
}

} // namespace
} // namespace tessarine::ico
