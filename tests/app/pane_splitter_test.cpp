// The pane splitter's rule: the second pane's minimum is 0, then the first pane's minimum wins.
#include "views/pane_splitter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tessarine::views {
namespace {

// Members are initialised in the order they are declared, so both widgets exist before splitter
// receives their pointers. splitter therefore has to stay the last member.
struct Panes {
    QWidget* first = new QWidget;
    QWidget* second = new QWidget;
    PaneSplitter splitter { first, second };
};

TEST(PaneSplitter, PositionIsLimitedByBothPanes)
{
    struct Row {
        int width;
        int firstMinimum;
        int asked;
        int expected;
    };
    // The bar takes 4 pixels, so in a width of 563 the position can reach 563 - 4 = 559. In a
    // width of 100 the upper limit is 96, yet a first minimum of 200 overrides it. A negative
    // minimum counts as 0: asked for -40 with -30 as the minimum, the position is 0.
    const Row rows[] = {
        { 563, 418, 408, 418 }, // the first pane's minimum wins
        { 563, 418, 450, 450 },
        { 563, 418, 600, 559 }, // the second pane keeps 0 pixels
        { 100, 200, 50, 200 }, // both cannot hold: the first pane's minimum wins
        { 100, -30, -40, 0 },
    };
    for (const Row& row : rows) {
        Panes panes;
        panes.splitter.resize(row.width, 50);
        panes.splitter.setFirstMinimum(row.firstMinimum);
        panes.splitter.setSeparatorPosition(row.asked);
        EXPECT_EQ(panes.splitter.separatorPosition(), row.expected) << row.asked;
        EXPECT_EQ(panes.first->geometry(), QRect(0, 0, row.expected, 50));
        EXPECT_EQ(panes.second->geometry().x(), row.expected + PaneSplitter::kBarWidth);
        // With width 100 and position 200 the remainder would be 100 - 4 - 200 = -104, so the
        // expected width is held at 0.
        EXPECT_EQ(panes.second->width(), std::max(row.width - PaneSplitter::kBarWidth - row.expected, 0));
    }
}

TEST(PaneSplitter, MinimumAloneMovesNothingUntilAResize)
{
    Panes panes;
    panes.splitter.resize(300, 40);
    panes.splitter.show(); // resize events reach shown widgets at once
    panes.splitter.setSeparatorPosition(100);
    // The spy is attached after the position is set to 100, so that move is not counted.
    QSignalSpy moved(&panes.splitter, &PaneSplitter::panesMoved);
    panes.splitter.setFirstMinimum(150);
    EXPECT_EQ(panes.first->width(), 100);
    EXPECT_EQ(moved.size(), 0);
    // The resize applies the stored minimum: 100 is below 150, so the first pane grows to 150 and
    // one signal is sent.
    panes.splitter.resize(310, 40);
    EXPECT_EQ(panes.first->width(), 150);
    EXPECT_EQ(moved.size(), 1);
}

TEST(PaneSplitter, ShowsTheResizeCursorOnlyOverTheBar)
{
    Panes panes;
    panes.splitter.resize(300, 40);
    panes.splitter.setSeparatorPosition(200);
    struct Row {
        int x;
        Qt::CursorShape shape;
    };
    const Row rows[] = {
        { 0, Qt::ArrowCursor },
        { 199, Qt::ArrowCursor }, // the first pane's last column
        { 200, Qt::SplitHCursor },
        { 203, Qt::SplitHCursor },
        { 204, Qt::ArrowCursor }, // the second pane's first column
        { 299, Qt::ArrowCursor },
    };
    for (const Row& row : rows) {
        const QWidget* under = panes.splitter.childAt(row.x, 20);
        ASSERT_NE(under, nullptr) << row.x;
        // A child widget without a cursor of its own reports its parent's. The arrow over the
        // panes therefore also shows that the splitter itself does not carry the split cursor.
        EXPECT_EQ(under->cursor().shape(), row.shape) << row.x;
    }
}

TEST(PaneSplitter, DragsFromTheBarItself)
{
    Panes panes;
    panes.splitter.resize(300, 40);
    panes.splitter.setSeparatorPosition(200);
    QWidget* bar = panes.splitter.childAt(201, 20);
    ASSERT_NE(bar, nullptr);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 20));
    // The positions are in the bar's own coordinates: from the press at 1 to -49 is 50 pixels to
    // the left, which takes the separator from 200 to 150. A move event names no button as its
    // cause but lists the left one as still held.
    QMouseEvent move(QEvent::MouseMove, QPointF(-49, 20), bar->mapToGlobal(QPointF(-49, 20)), Qt::NoButton,
        Qt::LeftButton, {});
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(-49, 20));
    EXPECT_EQ(panes.splitter.separatorPosition(), 150);
}

TEST(PaneSplitter, GivesTheWindowNoMinimumSize)
{
    Panes panes;
    panes.splitter.resize(300, 40);
    panes.splitter.setFirstMinimum(250);
    // An invalid size tells a layout that the widget recommends no minimum. The first pane's 250
    // must reach neither this hint nor the explicit minimum size checked next.
    EXPECT_FALSE(panes.splitter.minimumSizeHint().isValid());
    EXPECT_EQ(panes.splitter.minimumSize(), QSize(0, 0));
}

} // namespace
} // namespace tessarine::views
