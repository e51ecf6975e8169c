// The settings that last between runs: Compress Large Frames and the Scale choice, in one file.
#include "app/scale_dialog.h"
#include "app_fixture.h"

#include "app/command.h"

#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QTemporaryDir>

namespace tessarine::app {
namespace {

// Starts the program over and over on one ini file in a temporary folder, each ProgramRun confined
// to its own scope, so that what a later run shows must have come from the file. Choices are made
// by triggering the window's own actions, then checked on both the menu item and the session's
// saver. One test goes through the fixture instead, where the choice need only reach the saver.
// The last test opens the ini file itself and reads back what the run stored.
TEST(CompressLargeFrames, TheMenuItemSurvivesARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        ProgramRun first(path);
        QAction* item = first.window.action(Command::CompressLargeFrames);
        ASSERT_TRUE(item->isCheckable());
        EXPECT_FALSE(item->isChecked()); // off by default
        EXPECT_FALSE(first.session.saver.compressLargeFrames());
        item->trigger();
        EXPECT_TRUE(first.session.saver.compressLargeFrames());
    }
    {
        ProgramRun second(path);
        QAction* item = second.window.action(Command::CompressLargeFrames);
        EXPECT_TRUE(item->isChecked());
        EXPECT_TRUE(second.session.saver.compressLargeFrames());
        item->trigger();
        EXPECT_FALSE(second.session.saver.compressLargeFrames());
    }
    // Tells a stored "off" from a lost one: had the second run's trigger not been kept, the file
    // would still say "on" from the first run.
    ProgramRun third(path);
    EXPECT_FALSE(third.window.action(Command::CompressLargeFrames)->isChecked());
    EXPECT_FALSE(third.session.saver.compressLargeFrames());
}

TEST_F(MainWindowTest, CompressLargeFramesWithoutSettingsLastsForThisRun)
{
    window.action(Command::CompressLargeFrames)->trigger();
    EXPECT_TRUE(session.saver.compressLargeFrames());
}

// Both remembered choices land in the one settings file the program is given, none anywhere else.
TEST(Settings, OneFileHoldsBothRememberedChoices)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const editor::ScaleChoice choice { { 16, 32 }, std::nullopt, true };
    {
        ProgramRun run(path);
        run.window.action(Command::CompressLargeFrames)->trigger();
        run.editor.resetDocument(frames::Document({ frames::Frame(imaging::Image(64, 64), "a.png") }, 0));
        run.prompter.scaleChoices.push_back(choice);
        run.window.action(Command::Scale)->trigger();
        // The 64 x 64 frame matches neither chosen size, so it stays and the new 16 and 32 join
        // it: 3.
        ASSERT_EQ(run.editor.document().count(), 3);
    }
    // Opened only after the run's scope has closed, so its settings are no longer in use.
    QSettings file(path, QSettings::IniFormat);
    EXPECT_TRUE(file.value(QStringLiteral("compressLargeFrames")).toBool());
    const std::optional<editor::ScaleChoice> remembered = loadScaleChoice(file);
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->sizes, choice.sizes);
    EXPECT_FALSE(remembered->replaceExisting); // never kept: it could replace hand-made frames unseen
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("settings.ini") });
}

} // namespace
} // namespace tessarine::app
