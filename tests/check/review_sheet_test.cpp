// The review sheet: every place on every ground, exact frames at 1:1, the tiles where a click finds them.
#include "check/review_sheet.h"

#include <gtest/gtest.h>

namespace tessarine::check {
namespace {

// Opaque, every pixel different, so a frame is found only where it is drawn whole.
imaging::Image opaquePattern(int side, unsigned seed)
{
    imaging::Image image(side, side);
    auto pixels = image.pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(i * 7 + seed + i / 1024);
    return image;
}

bool holdsAt(const imaging::Image& sheet, const imaging::Image& frame, int x, int y)
{
    for (int row = 0; row < frame.height(); ++row)
        if (!std::equal(frame.row(row), frame.row(row) + frame.stride(), sheet.row(y + row) + x * 4))
            return false;
    return true;
}

imaging::Rgb colourAt(const imaging::Image& image, int x, int y)
{
    const std::uint8_t* pixel = image.row(y) + x * 4;
    return { pixel[2], pixel[1], pixel[0] };
}

TEST(ReviewSheet, EveryPlaceOnEachGroundWithExactFramesAtOneToOne)
{
    const std::optional<imaging::Font> font = loadSheetFont();
    ASSERT_TRUE(font) << "fonts-liberation";
    const std::vector<imaging::Image> frames { opaquePattern(16, 1), opaquePattern(24, 2),
        opaquePattern(256, 3) };
    const std::vector<const imaging::Image*> pointers { &frames[0], &frames[1], &frames[2] };
    const imaging::Rgb grounds[] = { check::kLightTaskbar, check::kDarkTaskbar };
    const std::vector<std::string> header { "header" };
    const std::vector<std::string> footer { "problem: one", "problem: two" };
    const ReviewSheet sheet = drawReviewSheet(pointers, grounds, header, footer, *font).value();

    ASSERT_EQ(sheet.tiles.size(), 28u * 2);
    int exact = 0;
    for (const SheetTile& tile : sheet.tiles) {
        EXPECT_EQ(colourAt(sheet.picture, tile.x, tile.y), grounds[tile.ground]);
        EXPECT_EQ(sheet.tileAt(tile.x + tile.width - 1, tile.y + tile.height - 1), &tile);
        const imaging::Image& used = frames[static_cast<std::size_t>(tile.use.choice.frame)];
        if (tile.use.choice.fit == check::FrameFit::Exact) {
            ++exact;
            EXPECT_TRUE(holdsAt(sheet.picture, used, tile.iconX, tile.iconY));
        } else
            EXPECT_FALSE(holdsAt(sheet.picture, used, tile.iconX, tile.iconY));
    }
    // 16: title bar and explorer small at 100 %; 24: both at 150 % and the taskbar at 100 %; 256: four.
    EXPECT_EQ(exact, (2 + 3 + 4) * 2);
    EXPECT_EQ(sheet.tileAt(0, 0), nullptr);

    // The header and footer lines are drawn in the sheet's margins, in ink.
    const auto inkIn = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < sheet.picture.width(); ++x)
                if (colourAt(sheet.picture, x, y).r < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkIn(0, sheet.tiles.front().y));
    EXPECT_TRUE(inkIn(sheet.picture.height() - 2 * font->lineHeight(), sheet.picture.height()));
}

} // namespace
} // namespace tessarine::check
