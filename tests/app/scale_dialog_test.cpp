// Transform > Scale in the window, the Scale dialog itself and the choice it remembers.
#include "app/app_fixture.h"
#include "app/app_info.h"
#include "app/scale_dialog.h"
#include "views/frame_strip_paint.h"

#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessarine::app {
namespace {

using Lines = std::vector<std::string>;

class ScaleCommand : public MainWindowTest { };

TEST_F(ScaleCommand, IsEnabledAndAsksForASelectedFrame)
{
    ASSERT_TRUE(window.action(Command::Scale)->isEnabled());
    window.action(Command::Scale)->trigger();
    EXPECT_EQ(prompter.transcript(), (Lines { "info: Select a frame to scale." }));
}

TEST(ScaleCommandRuns, OkShowsTheNewFramesAndTheNextDialogOpensWithThatChoice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const editor::ScaleChoice choice { { 16, 256 }, imaging::PixelSize { 40, 20 }, false };
    {
        ProgramRun run(path);
        run.window.show();
        run.editor.resetDocument(frames::Document({ frames::Frame(imaging::Image(64, 64), "a.png") }, 0));
        run.prompter.scaleChoices.push_back(choice);
        run.window.action(Command::Scale)->trigger();

        EXPECT_EQ(run.editor.document().frames().size(), 4u);
        const auto* count = run.window.findChild<QLabel*>(QStringLiteral("StatusField1"));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->text(), QStringLiteral("Frames: 4"));
        EXPECT_EQ(run.window.stripWidth(), views::stripWidthFor(run.editor.document().frames()));
        EXPECT_EQ(run.editor.document().selectedIndex(), 2);
    }
    // Remembered across sessions: the next run's dialog opens with it.
    ProgramRun next(path);
    next.editor.resetDocument(frames::Document({ frames::Frame(imaging::Image(64, 64), "a.png") }, 0));
    next.prompter.scaleChoices.push_back(std::nullopt);
    next.window.action(Command::Scale)->trigger();
    ASSERT_EQ(next.prompter.log.size(), 1u);
    EXPECT_EQ(next.prompter.log[0].scaleOffer->preset, choice);
    EXPECT_TRUE(next.prompter.drained());
}

TEST(ScaleSettings, NothingBeforeTheFirstChoiceAndOnlyValidSizesAfterwards)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tessarine-test"),
        QStringLiteral("scale-settings"));
    settings.clear();
    EXPECT_EQ(loadScaleChoice(settings), std::nullopt);

    saveScaleChoice(settings, { { 16, 48 }, std::nullopt, false });
    EXPECT_EQ(loadScaleChoice(settings), (editor::ScaleChoice { { 16, 48 }, std::nullopt, false }));

    settings.setValue(QStringLiteral("Scale/sizes"), QStringLiteral("17,24,x,512,256"));
    settings.setValue(QStringLiteral("Scale/custom"), QStringLiteral("600x20"));
    EXPECT_EQ(loadScaleChoice(settings), (editor::ScaleChoice { { 24, 256 }, std::nullopt, false }));
    settings.clear();
}

editor::ScaleOffer offerFor(int source, std::vector<int> existing, editor::ScaleChoice preset)
{
    editor::ScaleOffer offer;
    offer.source = { source, source };
    for (const int side : existing)
        offer.existing.push_back({ side, side });
    offer.preset = std::move(preset);
    return offer;
}

TEST(ScaleDialog, TicksThePresetAndMarksExistingAndEnlargedSizes)
{
    const ScaleDialog dialog(offerFor(40, { 16, 40 }, { { 16, 24, 32 }, std::nullopt, false }));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Scale"));
    const std::vector<std::pair<int, const char*>> texts {
        { 16, "16 x 16 (existing)" },
        { 20, "20 x 20" },
        { 40, "40 x 40 (existing)" },
        { 48, "48 x 48 (enlarged)" },
        { 256, "256 x 256 (enlarged)" },
    };
    for (const auto& [side, text] : texts)
        EXPECT_EQ(dialog.sizeBox(side)->text(), QLatin1String(text));
    for (const int side : editor::kStandardScaleSizes)
        EXPECT_EQ(dialog.sizeBox(side)->isChecked(), side == 16 || side == 24 || side == 32) << side;
    EXPECT_FALSE(dialog.customBox()->isChecked());
    EXPECT_FALSE(dialog.customWidth()->isEnabled());
    EXPECT_FALSE(dialog.replaceBox()->isChecked());
    EXPECT_EQ(dialog.replaceBox()->text(), QStringLiteral("Replace existing sizes"));
    EXPECT_EQ(dialog.choice(), (editor::ScaleChoice { { 16, 24, 32 }, std::nullopt, false }));
}

TEST(ScaleDialog, ACustomSizeUpTo512AndReplaceComeBackInTheChoice)
{
    const editor::ScaleChoice remembered { { 256 }, imaging::PixelSize { 100, 50 }, true };
    ScaleDialog dialog(offerFor(512, {}, remembered));
    EXPECT_EQ(dialog.choice(), remembered);
    EXPECT_TRUE(dialog.customWidth()->isEnabled());

    dialog.sizeBox(256)->setChecked(false);
    dialog.sizeBox(20)->setChecked(true);
    dialog.customWidth()->setValue(9999);
    dialog.customHeight()->setValue(0);
    dialog.replaceBox()->setChecked(false);
    EXPECT_EQ(dialog.choice(), (editor::ScaleChoice { { 20 }, imaging::PixelSize { 512, 1 }, false }));

    dialog.customBox()->setChecked(false);
    EXPECT_FALSE(dialog.customHeight()->isEnabled());
    EXPECT_EQ(dialog.choice().custom, std::nullopt);
}

} // namespace
} // namespace tessarine::app
