// Pencil segments and flood fill on small pictures drawn as text.
#include "imaging/paint_ops.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace tessarine::imaging {
namespace {

constexpr Rgba kInk { 10, 20, 30, 7 }; // partly transparent: painting must not blend it
constexpr Rgba kPaper { 200, 200, 200, 255 };
constexpr Rgba kWall { 0, 0, 0, 255 };

// A picture drawn as rows of text: '.' paper, '#' wall, 'o' ink, digits paper a little darker (by 10 per
// step in red only).
Image drawn(const std::vector<std::string>& rows)
{
    Image image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            Rgba color = c == '#' ? kWall : c == 'o' ? kInk : kPaper;
            if (c >= '1' && c <= '9')
                color.r = static_cast<std::uint8_t>(kPaper.r - 10 * (c - '0'));
            paintSegment(image, { x, y }, { x, y }, color);
        }
    }
    return image;
}

// The picture as text: 'o' where it holds exactly kInk, '.' elsewhere.
std::vector<std::string> inked(const Image& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x)
            row += pixelAt(image, { x, y }) == kInk ? 'o' : '.';
        rows.push_back(row);
    }
    return rows;
}

struct SegmentCase {
    const char* name;
    PixelPoint from;
    PixelPoint to;
};

void PrintTo(const SegmentCase& c, std::ostream* os)
{
    *os << c.name;
}

class Segment : public ::testing::TestWithParam<SegmentCase> { };

// A fast drag gives samples far apart: every pixel between them is painted, each a neighbour of the last,
// both ends included, and nothing else.
TEST_P(Segment, IsAGapFreeLineBetweenItsEnds)
{
    const SegmentCase& c = GetParam();
    Image image(16, 16);
    const PixelBox box = paintSegment(image, c.from, c.to, kInk);

    std::vector<PixelPoint> painted;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (pixelAt(image, { x, y }) == kInk)
                painted.push_back({ x, y });
    const int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
    ASSERT_EQ(painted.size(), static_cast<std::size_t>(steps + 1));
    // Walk from `from`: each next pixel is an unvisited 8-neighbour, and the walk ends at `to`.
    std::vector<bool> visited(painted.size(), false);
    PixelPoint at = c.from;
    for (int step = 0; step <= steps; ++step) {
        bool found = false;
        for (std::size_t i = 0; i < painted.size() && !found; ++i) {
            if (visited[i] || std::abs(painted[i].x - at.x) > 1 || std::abs(painted[i].y - at.y) > 1)
                continue;
            if (step == 0 && !(painted[i] == at))
                continue;
            visited[i] = found = true;
            at = painted[i];
        }
        ASSERT_TRUE(found) << "gap after step " << step;
    }
    EXPECT_EQ(at, c.to);
    EXPECT_EQ(box,
        (PixelBox { std::min(c.from.x, c.to.x), std::min(c.from.y, c.to.y), std::max(c.from.x, c.to.x),
            std::max(c.from.y, c.to.y) }));
}

INSTANTIATE_TEST_SUITE_P(Directions, Segment,
    ::testing::Values(SegmentCase { "OnePixel", { 5, 5 }, { 5, 5 } },
        SegmentCase { "Right", { 0, 3 }, { 15, 3 } }, SegmentCase { "Up", { 4, 15 }, { 4, 0 } },
        SegmentCase { "Diagonal", { 15, 15 }, { 0, 0 } }, SegmentCase { "Shallow", { 0, 2 }, { 15, 7 } },
        SegmentCase { "ShallowBack", { 15, 9 }, { 1, 4 } }, SegmentCase { "Steep", { 3, 0 }, { 6, 15 } },
        SegmentCase { "SteepBack", { 12, 14 }, { 9, 1 } }),
    support::byName);

TEST(SegmentOn, ReplacesAllFourBytesExactly)
{
    Image image = drawn({ "####" });
    paintSegment(image, { 0, 0 }, { 1, 0 }, kInk);
    EXPECT_EQ(pixelAt(image, { 0, 0 }), kInk); // alpha 7 over opaque black stays 7, colour unblended
    paintSegment(image, { 1, 0 }, { 2, 0 }, Rgba {}); // the eraser: every byte 0
    EXPECT_EQ(image.row(0)[4], 0);
    EXPECT_EQ(pixelAt(image, { 1, 0 }), Rgba {});
    EXPECT_EQ(pixelAt(image, { 2, 0 }), Rgba {});
    EXPECT_EQ(pixelAt(image, { 3, 0 }), kWall);
}

TEST(SegmentOn, PaintsOnlyWhatLiesInsideAndReportsOnlyChanges)
{
    Image image(4, 4);
    // From left of the picture to below it: the part inside is painted, the rest skipped.
    EXPECT_EQ(paintSegment(image, { -3, -3 }, { 6, 6 }, kInk), (PixelBox { 0, 0, 3, 3 }));
    EXPECT_EQ(inked(image), (std::vector<std::string> { "o...", ".o..", "..o.", "...o" }));
    EXPECT_TRUE(paintSegment(image, { -9, 0 }, { -1, 9 }, kInk).empty());
    EXPECT_TRUE(paintSegment(image, { 0, 0 }, { 3, 3 }, kInk).empty()); // already that colour
}

struct FillCase {
    const char* name;
    std::vector<std::string> picture;
    PixelPoint seed;
    int tolerance;
    std::vector<std::string> expected;
};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

class Fill : public ::testing::TestWithParam<FillCase> { };

TEST_P(Fill, FillsTheMatchingFourConnectedArea)
{
    const FillCase& c = GetParam();
    Image image = drawn(c.picture);
    const Image before = image;
    const PixelBox box = floodFill(image, c.seed, kInk, c.tolerance);
    EXPECT_EQ(inked(image), c.expected);
    // Pixels left unfilled keep their bytes; the box holds every changed one.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (pixelAt(image, { x, y }) == pixelAt(before, { x, y }))
                continue;
            EXPECT_EQ(pixelAt(image, { x, y }), kInk) << x << "," << y;
            EXPECT_TRUE(x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, Fill,
    ::testing::Values(FillCase { "StopsAtAOnePixelBorder", { "..#...", "..#...", "..####", "......" },
                          { 4, 0 }, 0, { "...ooo", "...ooo", "......", "......" } },
        FillCase { "DiagonalBorderHolds", { "...#", "..#.", ".#..", "#..." }, { 0, 0 }, 0,
            { "ooo.", "oo..", "o...", "...." } },
        FillCase { "FollowsAWindingPath", { ".#...", ".#.#.", ".#.#.", "...#." }, { 0, 0 }, 0,
            { "o.ooo", "o.o.o", "o.o.o", "ooo.o" } },
        FillCase { "ExactSkipsNearColours", { "..1..", "..1.." }, { 0, 0 }, 0, { "oo...", "oo..." } },
        FillCase { "ToleranceTakesNearColours", { "..1.2", "..1.2" }, { 0, 0 }, 2,
            { "oooo.", "oooo." } }, // 10 and 20 from paper: 2 % of 510 is 10.2
        FillCase { "ToleranceCountsFromTheSeed", { ".1234" }, { 0, 0 }, 4, { "ooo.." } },
        FillCase { "FullToleranceFillsAll", { ".#1o" }, { 0, 0 }, 100, { "oooo" } },
        FillCase { "SeedOutsideDoesNothing", { "..", ".." }, { 2, 0 }, 0, { "..", ".." } }),
    support::byName);

TEST(FillOn, AlphaCountsAsAChannel)
{
    Image image(3, 1);
    paintSegment(image, { 1, 0 }, { 1, 0 }, Rgba { 0, 0, 0, 255 }); // black, opaque; the rest transparent
    EXPECT_EQ(floodFill(image, { 0, 0 }, kInk, 0), (PixelBox { 0, 0, 0, 0 }));
    EXPECT_EQ(pixelAt(image, { 2, 0 }), Rgba {});
}

// The largest frame, a comb whose one area snakes through every row: no recursion to overflow, and a
// colour the fill itself matches ends the walk.
TEST(FillOn, LargestFrameWithAWindingAreaAndItsOwnColour)
{
    constexpr int kSide = 512;
    Image image(kSide, kSide);
    for (int y = 1; y < kSide; y += 2) // walls on odd rows, with a gap at alternating ends
        paintSegment(image, { y % 4 == 1 ? 0 : 1, y }, { y % 4 == 1 ? kSide - 2 : kSide - 1, y }, kWall);
    const PixelBox box = floodFill(image, { 0, 0 }, Rgba { 1, 0, 0, 0 }, 100 * 2 / 510 + 1);
    EXPECT_EQ(box, (PixelBox { 0, 0, kSide - 1, kSide - 1 }));
    EXPECT_EQ(pixelAt(image, { kSide - 1, kSide - 2 }), (Rgba { 1, 0, 0, 0 }));
    EXPECT_EQ(pixelAt(image, { 5, 1 }), kWall);
}

} // namespace
} // namespace tessarine::imaging
