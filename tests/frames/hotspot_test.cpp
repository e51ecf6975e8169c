// A cursor's hotspot follows its pixels: moved by Shift, placed at the same relative point by Scale, and
// kept through the document's edits.
#include "frames/frame.h"
#include "frames/hotspot.h"

#include <gtest/gtest.h>

namespace tessarine::frames {
namespace {

TEST(Hotspot, ShiftMovesItWithThePixels)
{
    struct Case {
        Hotspot from;
        int dx, dy;
        bool wrap;
        Hotspot to;
    };
    const Case cases[] = {
        { { 3, 4 }, 2, -1, false, { 5, 3 } },
        { { 3, 4 }, 20, -9, false, { 15, 0 } }, // off the edge: onto the last pixel inside
        { { 3, 4 }, 14, -5, true, { 1, 15 } }, // around the edges with the pixels
        { { 0, 0 }, -33, 33, true, { 15, 1 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(shiftedHotspot(c.from, c.dx, c.dy, c.wrap, 16, 16), c.to) << c.dx << "," << c.dy;
}

TEST(Hotspot, ScaleKeepsTheRelativePointRounded)
{
    struct Case {
        Hotspot from;
        int fromSide, side;
        Hotspot to;
    };
    const Case cases[] = {
        { { 0, 0 }, 32, 16, { 0, 0 } },
        { { 31, 31 }, 32, 16, { 15, 15 } }, // the last pixel stays the last
        { { 47, 3 }, 48, 32, { 31, 2 } },
        { { 5, 10 }, 16, 256,
            { 88, 168 } }, // centre 5.5 of 16 is 88 of 256, between pixels 87 and 88: the later
        { { 15, 15 }, 16, 1, { 0, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaledHotspot(c.from, c.fromSide, c.fromSide, c.side, c.side), c.to) << c.side;
}

TEST(Hotspot, IsPartOfTheFrameAndStaysInsideIt)
{
    Document doc({ Frame(imaging::Image(8, 8), "a.png") });
    const Document before = doc;
    EXPECT_FALSE(doc.setHotspot(0, { 8, 0 })) << "outside the picture";
    EXPECT_FALSE(doc.setHotspot(1, { 0, 0 }));
    EXPECT_EQ(doc, before);
    ASSERT_TRUE(doc.setHotspot(0, { 7, 2 }));
    EXPECT_NE(doc, before) << "a moved hotspot is a change to undo";
    // New pixels of another size keep the hotspot where it still fits.
    ASSERT_TRUE(doc.replacePicture(0, imaging::Image(4, 4)));
    EXPECT_EQ(doc.at(0).hotspot(), (Hotspot { 3, 2 }));
}

} // namespace
} // namespace tessarine::frames
