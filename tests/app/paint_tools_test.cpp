// Pencil, eraser, colour picker and fill through the real window: synthesized presses and drags on the
// preview at several zooms, the tools' keys, menu and swatches, the status bar's reading, undo, the strip
// and the saved file.
#include "app_fixture.h"

#include "app/paint_controls.h"
#include "imaging/decode_image_file.h"
#include "imaging/paint_ops.h"
#include "support/scratch_folder.h"
#include "views/frame_strip.h"
#include "views/paint_tools.h"
#include "views/preview_canvas.h"

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cstdlib>
#include <set>

namespace tessarine::app {
namespace {

using imaging::Rgba;
using views::Tool;

constexpr Rgba kWhite { 255, 255, 255, 255 };
constexpr Rgba kInk { 10, 20, 30, 7 }; // partly transparent: a blend would change it
constexpr Rgba kOther { 200, 100, 50, 128 };

struct Zoom {
    const char* name;
    float offset;
};
constexpr Zoom kZooms[] = { { "100", 0.0f }, { "150", 50.0f }, { "1000", 900.0f } };

class PaintTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        tools = window.paintTools();
        tools->setPrimary(views::toColor(kInk));
        tools->setSecondary(views::toColor(kOther));
        putPicture(filled(16, 16, kWhite));
    }

    static imaging::Image filled(int width, int height, Rgba color)
    {
        imaging::Image image(width, height);
        for (int y = 0; y < height; ++y)
            imaging::paintSegment(image, { 0, y }, { width - 1, y }, color);
        return image;
    }

    // One frame, selected and saved.
    void putPicture(imaging::Image picture)
    {
        frames::Document doc;
        doc.frames.push_back(frames::Frame::fromImage(std::move(picture), "frame.png"));
        doc.selectedFrame = 0;
        editor.resetDocument(std::move(doc));
        window.repaintViews();
    }

    const imaging::Image& picture() const { return editor.document().frames.at(0).picture; }

    views::PreviewCanvas* canvas() const { return window.previewCanvas(); }

    void zoom(float offset) { canvas()->setZoomOffset(offset); }

    // The middle of the canvas points that show pixel, found by the canvas's own mapping.
    QPoint pointOf(QPoint pixel) const
    {
        const auto middle = [](int first, int last) { return (first + last) / 2; };
        int firstX = -1;
        int lastX = -1;
        for (int x = 0; x < canvas()->width(); ++x) {
            if (canvas()->sourcePoint({ x, 0 }).x() == pixel.x()) {
                firstX = firstX < 0 ? x : firstX;
                lastX = x;
            }
        }
        int firstY = -1;
        int lastY = -1;
        for (int y = 0; y < canvas()->height(); ++y) {
            if (canvas()->sourcePoint({ 0, y }).y() == pixel.y()) {
                firstY = firstY < 0 ? y : firstY;
                lastY = y;
            }
        }
        const QPoint at(middle(firstX, lastX), middle(firstY, lastY));
        EXPECT_EQ(canvas()->sourcePixel(at), pixel) << "no canvas point shows the pixel";
        return at;
    }

    void press(QPoint pixel, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(canvas(), button, Qt::NoModifier, pointOf(pixel));
    }
    void moveTo(QPoint pixel) { QTest::mouseMove(canvas(), pointOf(pixel)); }
    void release(QPoint pixel, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(canvas(), button, Qt::NoModifier, pointOf(pixel));
    }
    void click(QPoint pixel, Qt::MouseButton button = Qt::LeftButton)
    {
        press(pixel, button);
        release(pixel, button);
    }

    // The pixels that differ from before.
    std::set<std::pair<int, int>> changedFrom(const imaging::Image& before) const
    {
        std::set<std::pair<int, int>> changed;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (!(imaging::pixelAt(picture(), { x, y }) == imaging::pixelAt(before, { x, y })))
                    changed.insert({ x, y });
        return changed;
    }

    Rgba at(int x, int y) const { return imaging::pixelAt(picture(), { x, y }); }

    views::PaintTools* tools = nullptr;
};

TEST_F(PaintTest, AClickPaintsExactlyThePixelUnderItAtEveryZoom)
{
    tools->setTool(Tool::Pencil);
    for (const Zoom& z : kZooms) {
        for (const QPoint pixel : { QPoint(0, 0), QPoint(15, 15), QPoint(7, 9), QPoint(15, 0) }) {
            SCOPED_TRACE(::testing::Message() << z.name << "% pixel " << pixel.x() << "," << pixel.y());
            putPicture(filled(16, 16, kWhite));
            zoom(z.offset);
            const imaging::Image before = picture();
            click(pixel);
            EXPECT_EQ(changedFrom(before), (std::set<std::pair<int, int>> { { pixel.x(), pixel.y() } }));
            EXPECT_EQ(at(pixel.x(), pixel.y()), kInk);
        }
    }
}

TEST_F(PaintTest, AFastDragLeavesNoGapAndIsOneUndoStep)
{
    tools->setTool(Tool::Pencil);
    for (const Zoom& z : kZooms) {
        SCOPED_TRACE(z.name);
        putPicture(filled(16, 16, kWhite));
        zoom(z.offset);
        const imaging::Image before = picture();
        // Three samples far apart.
        press({ 1, 1 });
        moveTo({ 14, 9 });
        release({ 2, 14 });
        const std::set<std::pair<int, int>> changed = changedFrom(before);
        // Every painted pixel joins the start through painted 8-neighbours.
        std::set<std::pair<int, int>> reached { { 1, 1 } };
        std::vector<std::pair<int, int>> pending { { 1, 1 } };
        while (!pending.empty()) {
            const auto [x, y] = pending.back();
            pending.pop_back();
            for (const auto& p : changed)
                if (std::abs(p.first - x) <= 1 && std::abs(p.second - y) <= 1 && reached.insert(p).second)
                    pending.push_back(p);
        }
        EXPECT_EQ(reached, changed);
        EXPECT_TRUE(changed.count({ 14, 9 }) && changed.count({ 2, 14 }));
        EXPECT_EQ(changed.size(), 14U + 13U - 1U); // two lines sharing their middle point
        EXPECT_FALSE(editor.document().savedFlag);

        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(picture(), before);
        EXPECT_FALSE(window.undoAction()->isEnabled()) << "the whole drag was one step";
    }
}

TEST_F(PaintTest, RightButtonPaintsTheSecondaryColourAndTheEraserClearsEveryByte)
{
    tools->setTool(Tool::Pencil);
    click({ 3, 4 }, Qt::RightButton);
    EXPECT_EQ(at(3, 4), kOther);

    QTest::keyClick(&window, Qt::Key_E);
    EXPECT_EQ(tools->tool(), Tool::Eraser);
    press({ 0, 0 });
    moveTo({ 5, 0 });
    release({ 5, 0 });
    click({ 3, 4 }, Qt::RightButton);
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 5, 0 }, { 3, 4 } })
        EXPECT_EQ(at(x, y), Rgba {}) << x;
    EXPECT_EQ(at(6, 0), kWhite);
}

TEST_F(PaintTest, ThePickerTakesAlphaAndReturnsToThePreviousTool)
{
    imaging::Image picture = filled(16, 16, kWhite);
    imaging::paintSegment(picture, { 2, 2 }, { 2, 2 }, Rgba { 1, 2, 3, 4 });
    imaging::paintSegment(picture, { 5, 5 }, { 5, 5 }, Rgba { 9, 8, 7, 0 });
    putPicture(std::move(picture));
    tools->setTool(Tool::Fill);
    QTest::keyClick(&window, Qt::Key_I);
    EXPECT_EQ(tools->tool(), Tool::Picker);
    click({ 2, 2 });
    EXPECT_EQ(views::toRgba(tools->primary()), (Rgba { 1, 2, 3, 4 }));
    EXPECT_EQ(tools->tool(), Tool::Fill);
    EXPECT_TRUE(window.paintControls()->toolAction(Tool::Fill)->isChecked());

    tools->setTool(Tool::Picker);
    click({ 5, 5 }, Qt::RightButton);
    EXPECT_EQ(views::toRgba(tools->secondary()), (Rgba { 9, 8, 7, 0 }));
    EXPECT_FALSE(window.undoAction()->isEnabled()) << "picking changes no pixel";
}

TEST_F(PaintTest, FillStopsAtAOnePixelBorderAndTakesTheToleranceFromTheToolRow)
{
    // A wall in column 8; left of it a pixel a little off white.
    imaging::Image picture = filled(16, 16, kWhite);
    imaging::paintSegment(picture, { 8, 0 }, { 8, 15 }, Rgba { 0, 0, 0, 255 });
    imaging::paintSegment(picture, { 3, 3 }, { 3, 3 }, Rgba { 250, 255, 255, 255 });
    putPicture(picture);
    QTest::keyClick(&window, Qt::Key_G);
    zoom(400.0f);
    click({ 0, 0 });
    EXPECT_EQ(at(7, 15), kInk);
    EXPECT_EQ(at(3, 3), (Rgba { 250, 255, 255, 255 })) << "not exactly equal";
    EXPECT_EQ(at(8, 5), (Rgba { 0, 0, 0, 255 }));
    EXPECT_EQ(at(9, 0), kWhite);

    putPicture(picture);
    child<QSpinBox>("FillTolerance")->setValue(1); // 5.1 of 510: takes the pixel 5 off
    EXPECT_EQ(tools->tolerance(), 1);
    click({ 0, 0 }, Qt::RightButton);
    EXPECT_EQ(at(3, 3), kOther);
    EXPECT_EQ(at(9, 0), kWhite);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(this->picture(), picture);
}

TEST_F(PaintTest, AClickOutsideTheFrameOrWithSelectDoesNothing)
{
    const imaging::Image before = picture();
    tools->setTool(Tool::Pencil);
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    // A drag that starts outside paints nothing when it enters the frame either.
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    moveTo({ 5, 5 });
    release({ 5, 5 });
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(tools->tool(), Tool::Select);
    click({ 5, 5 });
    EXPECT_EQ(picture(), before);
    EXPECT_FALSE(window.undoAction()->isEnabled());
    EXPECT_TRUE(editor.document().savedFlag);
}

TEST_F(PaintTest, TheStripFollowsLiveAndTheSavedFileHoldsThePaintedPixels)
{
    tools->setPrimary(QColor(1, 2, 3, 255)); // opaque, so the strip shows it unblended
    tools->setTool(Tool::Pencil);
    press({ 4, 4 });
    moveTo({ 6, 4 });
    // Still pressed: the strip already shows the pixels.
    auto* strip = child<views::FrameStrip>("FrameStrip");
    QImage shown = strip->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int found = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            found += shown.pixel(x, y) == qRgba(1, 2, 3, 255);
    EXPECT_EQ(found, 3);
    release({ 6, 4 });

    // Partly transparent pixels reach the file exactly.
    tools->setPrimary(views::toColor(kInk));
    click({ 0, 15 });
    const support::ScratchFolder folder;
    const std::string path = (folder.path() / "painted.ico").string();
    prompter.filesToSave.push_back(path);
    window.action(Command::SaveAs)->trigger();
    const imaging::DecodeResult saved = imaging::decodeImageFile(path);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value(), picture());
    EXPECT_EQ(imaging::pixelAt(saved.value(), { 0, 15 }), kInk);
    EXPECT_EQ(imaging::pixelAt(saved.value(), { 5, 4 }), (Rgba { 1, 2, 3, 255 }));
}

TEST_F(PaintTest, KeysChooseToolsAndTheCheckedActionAndCursorFollow)
{
    const std::pair<Qt::Key, Tool> keys[] = { { Qt::Key_B, Tool::Pencil }, { Qt::Key_E, Tool::Eraser },
        { Qt::Key_I, Tool::Picker }, { Qt::Key_G, Tool::Fill }, { Qt::Key_Escape, Tool::Select } };
    for (const auto& [key, tool] : keys) {
        QTest::keyClick(&window, key);
        EXPECT_EQ(tools->tool(), tool) << key;
        EXPECT_TRUE(window.paintControls()->toolAction(tool)->isChecked()) << key;
        // Each painting tool has its own drawn cursor; Select keeps the arrow.
        EXPECT_EQ(canvas()->cursor().shape(), tool == Tool::Select ? Qt::ArrowCursor : Qt::BitmapCursor);
    }
    window.paintControls()->toolAction(Tool::Fill)->trigger();
    EXPECT_EQ(tools->tool(), Tool::Fill);
}

TEST_F(PaintTest, SwatchesAskWithAlphaAndXSwaps)
{
    QStringList asked;
    window.paintControls()->setColorChooser([&](const QColor& initial, const QString& title) {
        asked << title + QLatin1Char(' ') + views::colorText(views::toRgba(initial));
        return QColor(11, 22, 33, 44);
    });
    child<QAction>("PrimarySwatch")->trigger();
    EXPECT_EQ(views::toRgba(tools->primary()), (Rgba { 11, 22, 33, 44 }));
    window.paintControls()->setColorChooser([](const QColor&, const QString&) { return QColor(); });
    child<QAction>("SecondarySwatch")->trigger(); // cancelled
    EXPECT_EQ(views::toRgba(tools->secondary()), kOther);
    EXPECT_EQ(asked, QStringList { "Primary Colour #0A141E07" });

    QTest::keyClick(&window, Qt::Key_X);
    EXPECT_EQ(views::toRgba(tools->primary()), kOther);
    EXPECT_EQ(views::toRgba(tools->secondary()), (Rgba { 11, 22, 33, 44 }));
}

TEST_F(PaintTest, TheStatusBarReadsThePixelUnderThePointer)
{
    imaging::Image picture = filled(16, 16, kWhite);
    imaging::paintSegment(picture, { 12, 3 }, { 12, 3 }, Rgba { 0xff, 0x80, 0x00, 0xc0 });
    putPicture(std::move(picture));
    zoom(900.0f);
    const auto* field = child<QLabel>("StatusField3");
    moveTo({ 12, 3 });
    EXPECT_EQ(field->text(), QStringLiteral("12, 3, #FF8000C0"));
    QTest::mouseMove(canvas(), QPoint(2, 2));
    EXPECT_EQ(field->text(), QString());
}

// Settings of their own, in a scratch file, so that the run leaves nothing behind.
TEST(PaintToolsColours, StartBlackAndTransparentAndAreRememberedBetweenRuns)
{
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    {
        QSettings settings(file, QSettings::IniFormat);
        views::PaintTools tools(&settings);
        EXPECT_EQ(views::toRgba(tools.primary()), (Rgba { 0, 0, 0, 255 }));
        EXPECT_EQ(views::toRgba(tools.secondary()), (Rgba { 0, 0, 0, 0 }));
        EXPECT_EQ(tools.tool(), Tool::Select);
        tools.setPrimary(QColor(1, 2, 3, 4));
        tools.swapColors();
    }
    QSettings settings(file, QSettings::IniFormat);
    const views::PaintTools tools(&settings);
    EXPECT_EQ(views::toRgba(tools.primary()), (Rgba { 0, 0, 0, 0 }));
    EXPECT_EQ(views::toRgba(tools.secondary()), (Rgba { 1, 2, 3, 4 }));
}

} // namespace
} // namespace tessarine::app
