// The strip in the window with more frames than it shows: the scroll bar, the wheel, the program's choice.
#include "app_fixture.h"

#include "app/command.h"
#include "views/frame_strip.h"
#include "views/view_fixture.h"

#include <QAction>
#include <QScrollBar>
#include <QWheelEvent>

namespace tessarine::app {
namespace {

const int kSides[] = { 16, 24, 32, 48, 64, 96, 512 };

QColor colourOf(int row)
{
    return QColor(40 * row, 200, 255 - 30 * row);
}

// Where the strip shows pixels of colour, or an empty rectangle.
QRect shown(QWidget* strip, QColor colour)
{
    const QImage image = strip->grab().toImage();
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                found |= QRect(x, y, 1, 1);
    return found;
}

class StripScrollTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frames::Document doc;
        for (int row = 0; row < static_cast<int>(std::size(kSides)); ++row)
            doc.append(
                views::test::makeFrame(kSides[row], kSides[row], [row](int, int) { return colourOf(row); }));
        editor.resetDocument(std::move(doc));
        imported();
        QCoreApplication::processEvents(); // the scroll bar shows
        strip = child<views::FrameStrip>("FrameStrip");
        bar = strip->verticalScrollBar();
    }

    // What an import leaves: the frames sorted, the first selected, the window refreshed.
    void imported()
    {
        frames::Document doc = editor.document();
        doc.finishImport();
        editor.resetDocument(std::move(doc));
    }

    void wheel(int notches)
    {
        const QPointF at(strip->width() / 2, 100);
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(at, strip->mapToGlobal(at), QPoint(), QPoint(0, notches < 0 ? 120 : -120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(strip->viewport(), &event);
        }
    }

    views::FrameStrip* strip = nullptr;
    QScrollBar* bar = nullptr;
};

TEST_F(StripScrollTest, A512FrameIsDrawn128WideAndReachedWithTheWheel)
{
    EXPECT_EQ(window.stripWidth(), 128 + 40);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible()); // rows of 558 px in a strip of 255
    EXPECT_EQ(strip->height(), 255);
    EXPECT_TRUE(shown(strip, colourOf(6)).isEmpty());

    wheel(10);
    EXPECT_EQ(bar->value(), bar->maximum());
    const QRect large = shown(strip, colourOf(6));
    const int cx = (strip->width() - bar->width()) / 2;
    EXPECT_EQ(large.size(), QSize(128, 128));
    EXPECT_EQ(large.left(), cx - 64);
    EXPECT_EQ(large.bottom(), strip->height() - 1 - 20); // the last label fits below it

    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, large.center());
    EXPECT_EQ(editor.document().selectedIndex(), 6);
}

TEST_F(StripScrollTest, TheFrameTheProgramSelectsIsScrolledIntoView)
{
    wheel(10);
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, shown(strip, colourOf(6)).center());
    wheel(-10);
    ASSERT_EQ(bar->value(), 0);
    ASSERT_TRUE(shown(strip, colourOf(5)).isEmpty()); // the 96 row starts at 294

    window.action(Command::Delete)->trigger(); // the 512 frame goes, the 96 one is selected
    EXPECT_EQ(editor.document().selectedIndex(), 5);
    EXPECT_EQ(shown(strip, colourOf(5)).size(), QSize(96, 96));

    imported(); // an import selects the first frame
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(shown(strip, colourOf(0)).size(), QSize(16, 16));
}

} // namespace
} // namespace tessarine::app
