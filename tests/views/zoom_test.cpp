// The zoom rules: ZoomBox items, the status-bar text and wheel steps.
#include "views/zoom.h"

#include <gtest/gtest.h>

using namespace tessarine::views;

TEST(ZoomBoxItems, EachItemReadsAsItsOffsetAndShowsItsOwnText)
{
    for (const ZoomItem& item : kZoomItems) {
        const QString text = QString::fromLatin1(item.text);
        EXPECT_EQ(zoomOffsetFromText(text), item.offset) << item.text;
        EXPECT_EQ(zoomText(item.offset), text) << item.text;
    }
    EXPECT_STREQ(kZoomItems[kDefaultZoomItem].text, "100%");
}

TEST(ZoomBoxItems, PercentSignsAndSpacesAreDropped)
{
    EXPECT_EQ(zoomOffsetFromText(" 2 00 %% "), 100.0f);
}

TEST(ZoomText, RoundsToTheNearestPercentHalvesToEven)
{
    const struct {
        float offset;
        const char* text;
    } cases[] = {
        { 0.0f, "100%" },
        { 50.0f, "150%" },
        { 950.0f, "1050%" },
        { 0.5f, "100%" },
        { 1.5f, "102%" },
        { 0.4f, "100%" },
        { -75.0f, "25%" },
        { -54.7f, "45%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(zoomText(c.offset), QString::fromLatin1(c.text)) << c.offset;
}

TEST(WheelZoomStep, OneStepPerEventWholeNotchesOnly50PointsAbove100PercentQuartersBelowDownTo25)
{
    const struct {
        float offset;
        int delta;
        float expected;
    } cases[] = {
        { 0.0f, 120, 50.0f }, // away from the user: up one step
        { 900.0f, 120, 950.0f }, // no upper bound
        { 0.0f, 360, 50.0f }, // three notches, still one step
        { 100.0f, -120, 50.0f }, // toward the user: down one step
        { 100.0f, -480, 50.0f },
        { 50.0f, -120, 0.0f },
        { 20.0f, -120, 0.0f }, // a fitted 120 % stops at 100 % on the way down
        { 0.0f, -120, -25.0f }, // below 100 %: 75, 50, 25 and no further
        { -25.0f, -120, -50.0f },
        { -50.0f, -120, -75.0f },
        { -75.0f, -120, -75.0f },
        { -80.0f, -120, -80.0f }, // a fitted 20 % goes no lower
        { -80.0f, 120, -75.0f }, // and up to the next quarter
        { -75.0f, 120, -50.0f },
        { -25.0f, 120, 0.0f },
        { -10.0f, 120, 0.0f },
        { 50.0f, 119, 50.0f }, // less than a notch changes nothing
        { 50.0f, -119, 50.0f },
        { 50.0f, 0, 50.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(wheelZoomStep(c.offset, c.delta), c.expected) << c.offset << " " << c.delta;
}
