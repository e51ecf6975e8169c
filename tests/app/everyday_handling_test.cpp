// Everyday handling in the window: the zoom shown where it is chosen, Fit, the strip by keyboard, and the
// window's layout kept between runs.
#include "app_fixture.h"

#include "app/command.h"
#include "views/frame_strip.h"
#include "views/frame_strip_paint.h"
#include "views/pane_splitter.h"
#include "views/preview_canvas.h"
#include "views/preview_paint.h"
#include "views/view_fixture.h"
#include "views/zoom.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

namespace tessarine::app {
namespace {

// Sends wheel, key and mouse events to the real window and checks that the preview, the zoom box,
// the status field and the strip agree afterwards. The fixture swaps a whole new document into the
// editor, then lets pending events run so that scroll bars have settled before a test measures
// anything. Its accessors look the widgets up by name at each call, and the selection is read from
// the editor's document, not from the strip. The layout test stands apart: it needs two program
// runs on one settings file, so it builds its own windows.
class EverydayTest : public MainWindowTest {
protected:
    // Square frames of the given sides, each its own colour, as an import leaves them.
    void imported(std::initializer_list<int> sides)
    {
        frames::FrameList list;
        int shade = 40;
        for (const int side : sides) {
            // The lambda captures shade by value, so each frame is drawn in the shade of its own
            // turn although the variable moves on by 20 afterwards. Row n therefore has red 40 +
            // 20 * n, which lets a test tell from a single pixel which frame is on show.
            list.push_back(
                views::test::makeFrame(side, side, [shade](int, int) { return QColor(shade, 100, 200); }));
            shade += 20;
        }
        frames::Document doc(std::move(list));
        // Must come before the document is moved into the editor, since doc is not to be used
        // after that.
        doc.finishImport();
        editor.resetDocument(std::move(doc));
        QCoreApplication::processEvents(); // scroll bars show or hide
    }

    // Turns the wheel over the middle of the preview with Ctrl held. Qt counts 120 units of angle
    // for one notch, and a positive count zooms in here. The event goes to the viewport, which is
    // the widget that receives mouse input in a scroll area, and sendEvent returns only once it is
    // handled, so callers can check the zoom straight away.
    void ctrlWheel(int notches)
    {
        QWidget* view = preview()->viewport();
        const QPointF at(view->width() / 2, view->height() / 2);
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }

    views::PreviewCanvas* preview() const { return child<views::PreviewCanvas>("PreviewCanvas"); }
    views::FrameStrip* strip() const { return child<views::FrameStrip>("FrameStrip"); }
    QComboBox* zoomBox() const { return child<QComboBox>("ZoomBox"); }
    QString zoomField() const { return child<QLabel>("StatusField2")->text(); }
    std::optional<int> selected() const { return editor.document().selectedIndex(); }
};

TEST_F(EverydayTest, TheZoomBoxAlwaysShowsTheZoomThePreviewUses)
{
    imported({ 32 });
    ctrlWheel(1);
    EXPECT_EQ(zoomBox()->currentText(), QStringLiteral("150%"));
    ctrlWheel(1);
    ctrlWheel(1); // 250 %: no item has it
    // The offset is counted from 100 %: three notches of 50 lead from 100 to 250 %, which is an
    // offset of 150.
    EXPECT_EQ(preview()->zoomOffset(), 150.0f);
    // With no current item a combo box displays its placeholder text, and that is how a zoom
    // missing from the list still shows in the box.
    EXPECT_EQ(zoomBox()->currentIndex(), -1);
    EXPECT_EQ(zoomBox()->placeholderText(), QStringLiteral("250%"));
    EXPECT_EQ(zoomField(), QStringLiteral("250%"));

    window.action(Command::ZoomActualSize)->trigger();
    EXPECT_EQ(zoomBox()->currentText(), QStringLiteral("100%"));
    // Below 100 % a step is 25: two steps out lead over 75 to 50 %, and the step back in lands on
    // 75 %, which again has no item.
    window.action(Command::ZoomOut)->trigger();
    window.action(Command::ZoomOut)->trigger();
    EXPECT_EQ(zoomBox()->currentText(), QStringLiteral("50%"));
    EXPECT_EQ(zoomField(), QStringLiteral("50%"));
    window.action(Command::ZoomIn)->trigger();
    EXPECT_EQ(zoomBox()->placeholderText(), QStringLiteral("75%"));
    EXPECT_EQ(zoomBox()->currentIndex(), -1);

    window.action(Command::ZoomFit)->trigger();
    EXPECT_EQ(zoomBox()->currentText(), QStringLiteral("Fit"));
    // The fitted zoom depends on the room in the window, so the expected text is worked out from
    // the preview's own offset instead of being a fixed number.
    EXPECT_EQ(zoomField(), views::zoomText(preview()->zoomOffset()));
}

TEST_F(EverydayTest, FitShowsA512FrameWholeInTheStartWindow)
{
    imported({ 512 });
    ASSERT_EQ(window.size(), MainWindow::kStartSize);
    EXPECT_TRUE(preview()->verticalScrollBar()->isVisible()); // at 100 % it does not fit

    zoomBox()->setFocus();
    QTest::keyClick(zoomBox(), Qt::Key_End); // the last item, "Fit"
    // Lets the scroll bars hide and the viewport take its final size before either is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(preview()->isFitting());
    EXPECT_FALSE(preview()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(preview()->horizontalScrollBar()->isVisible());
    // Computed from the viewport's size and the current offset, so the check below covers the
    // frame's outline as well as its pixels.
    const QRect shown
        = views::previewGeometry(preview()->viewport()->size(), 512, 512, preview()->zoomOffset()).outline;
    EXPECT_TRUE(preview()->viewport()->rect().contains(shown)) << shown.width() << "x" << shown.height();
    EXPECT_EQ(zoomField(), views::zoomText(preview()->zoomOffset()));

    // Another import starts at 100 % again.
    imported({ 16 });
    EXPECT_FALSE(preview()->isFitting());
    EXPECT_EQ(zoomBox()->currentText(), QStringLiteral("100%"));
}

TEST_F(EverydayTest, TheStripTakesTheFocusAndShowsIt)
{
    imported({ 16, 32 });
    // Counts pixels in the shadow colour along row 2 of the strip's picture, from x = 20 to 39.
    // Those are 20 pixels, so a line with a dot at every second one gives 10, wherever its first
    // dot falls.
    auto focusDots = [&] {
        const QImage image = strip()->grab().toImage();
        int dots = 0;
        for (int x = 20; x < 40; ++x)
            dots += image.pixelColor(x, 2).rgb() == look.shadowColor.rgb();
        return dots;
    };
    preview()->setFocus();
    // Focus may arrive only after events have run, so this retries instead of checking once.
    QTRY_VERIFY(preview()->hasFocus());
    // Zero here shows that nothing else in this stretch has the shadow colour, so the 10 counted
    // later belong to the focus mark.
    EXPECT_EQ(focusDots(), 0);
    QTest::keyClick(preview(), Qt::Key_Tab); // from the preview, Tab moves on to the strip
    QTRY_VERIFY(strip()->hasFocus());
    EXPECT_EQ(focusDots(), 10);

    preview()->setFocus();
    QTRY_VERIFY(preview()->hasFocus());
    QTest::mouseClick(strip()->viewport(), Qt::LeftButton, {}, QPoint(5, 200)); // off every thumbnail
    QTRY_VERIFY(strip()->hasFocus());
}

TEST_F(EverydayTest, KeysInTheStripChooseFramesAndKeepTheChoiceInView)
{
    imported({ 16, 24, 32, 48, 64, 96, 128, 256 }); // rows far taller than the strip
    strip()->setFocus();
    QTRY_VERIFY(strip()->hasFocus());
    ASSERT_EQ(selected(), 0);
    const QScrollBar* bar = strip()->verticalScrollBar();
    // Row bands are measured in the strip's whole content, and the scroll bar's value is the
    // content position at the top of the viewport. A row is in view when its band lies between
    // that value and the value plus the viewport's height; a partly visible row does not count.
    auto rowInView = [&](int row) {
        const views::RowBand band = views::frameStripRowBand(editor.document().frames(), row);
        return band.top >= bar->value() && band.bottom <= bar->value() + strip()->viewport()->height();
    };

    // Each step starts from the row the one before it left, so the order matters. Down on the last
    // row, 7, and Up on row 0 stay where they are instead of wrapping round.
    const struct {
        Qt::Key key;
        int row;
    } steps[] = {
        { Qt::Key_Down, 1 },
        { Qt::Key_Down, 2 },
        { Qt::Key_Up, 1 },
        { Qt::Key_End, 7 },
        { Qt::Key_Down, 7 },
        { Qt::Key_Home, 0 },
        { Qt::Key_Up, 0 },
        { Qt::Key_PageDown, 4 }, // rows 1-4 start within one strip height (255) of row 0's top
        { Qt::Key_PageDown, 6 },
        { Qt::Key_PageUp, 4 },
        { Qt::Key_Down, 5 },
    };
    for (const auto& step : steps) {
        QTest::keyClick(strip(), step.key);
        EXPECT_EQ(selected(), step.row) << step.key;
        EXPECT_TRUE(rowInView(step.row)) << step.key;
    }
    // The preview follows the choice.
    const QRect shown
        = views::previewGeometry(preview()->viewport()->size(), 96, 96, preview()->zoomOffset()).frame;
    // The steps end on row 5, the 96 x 96 frame, whose red is 40 + 5 * 20 = 140.
    EXPECT_EQ(preview()->viewport()->grab().toImage().pixelColor(shown.center()), QColor(140, 100, 200));
}

TEST_F(EverydayTest, TheDeleteKeyDeletesAsTheCommandDoesAndTheMenuKeysOpenTheStripMenu)
{
    imported({ 16, 24, 32 });
    strip()->setFocus();
    QTRY_VERIFY(strip()->hasFocus());
    QTest::keyClick(strip(), Qt::Key_End);
    QTest::keyClick(strip(), Qt::Key_Delete);
    EXPECT_EQ(editor.document().count(), 2);
    EXPECT_EQ(selected(), 1); // the one before it, as Delete leaves it
    EXPECT_TRUE(window.action(Command::Undo)->isEnabled());

    for (const QKeyCombination keys : { QKeyCombination(Qt::Key_Menu), Qt::ShiftModifier | Qt::Key_F10 }) {
        QMenu* menu = window.frameContextMenu();
        bool opened = false;
        // The result is checked right after keyClick, so the timer has to fire while the key press
        // is still being handled, in the event loop of the open menu. That is why it is queued
        // before the key is sent. Closing the menu lets keyClick return; if no menu opens, opened
        // stays false.
        QTimer::singleShot(0, menu, [&] {
            opened = menu->isVisible();
            menu->close();
        });
        QTest::keyClick(strip(), keys.key(), keys.keyboardModifiers());
        EXPECT_TRUE(opened) << QKeySequence(keys).toString().toStdString();
    }
    // Opening and closing the menu without choosing an item must delete nothing.
    EXPECT_EQ(editor.document().count(), 2);
}

TEST_F(EverydayTest, AfterAResizeTheSelectedFrameIsStillInTheStrip)
{
    imported({ 16, 24, 32, 48, 64, 96 });
    strip()->setFocus();
    QTest::keyClick(strip(), Qt::Key_End);
    // The last row sits at the very end of the content, so a strip made this low keeps it in view
    // only if it scrolls along.
    window.resize(573, 250);
    const QScrollBar* bar = strip()->verticalScrollBar();
    const views::RowBand band = views::frameStripRowBand(editor.document().frames(), 5);
    EXPECT_GE(band.top, bar->value());
    EXPECT_LE(band.bottom, bar->value() + strip()->viewport()->height());
}

TEST(WindowLayout, SizePlaceAndDividerAreRememberedBetweenRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const QRect chosen(60, 70, 700, 420);
    {
        ProgramRun first(path);
        first.window.show();
        first.window.setGeometry(chosen);
        auto* splitter = first.window.findChild<views::PaneSplitter*>(QStringLiteral("PaneSplitter"));
        // One pixel past the separator's position, so that the press lands on the bar itself.
        const int bar = splitter->separatorPosition() + 1;
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(bar, 50));
        // A move is not caused by a button, hence NoButton, but it must report the left one as
        // held to count as a drag.
        QMouseEvent drag(QEvent::MouseMove, QPointF(bar - 80, 50),
            splitter->mapToGlobal(QPointF(bar - 80, 50)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(splitter, &drag);
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(bar - 80, 50));
        // The strip lies to the right of the divider, so dragging that 80 pixels to the left
        // widens it from 141 to 221.
        ASSERT_EQ(first.window.findChild<QWidget*>(QStringLiteral("FrameStrip"))->width(), 141 + 80);
        first.window.action(Command::End)->trigger(); // nothing unsaved: the program ends
    }
    ProgramRun second(path);
    second.window.show();
    // Both geometry() and setGeometry() leave out the window frame, so the rectangles can be
    // compared exactly.
    EXPECT_EQ(second.window.geometry(), chosen);
    EXPECT_EQ(second.window.findChild<QWidget*>(QStringLiteral("FrameStrip"))->width(), 141 + 80);
}

} // namespace
} // namespace tessarine::app
