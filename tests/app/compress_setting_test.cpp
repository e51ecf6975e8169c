// File > Compress Large Frames: off at first, passed to the editor, remembered for the next run.
#include "app_fixture.h"

#include <QAction>
#include <QMenuBar>
#include <QTemporaryDir>

namespace tessarine::app {
namespace {

TEST(CompressLargeFrames, TheMenuItemSurvivesARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        ProgramRun first(path);
        QAction* item = first.window.compressLargeFramesAction();
        ASSERT_TRUE(item->isCheckable());
        EXPECT_FALSE(item->isChecked()); // off by default
        EXPECT_FALSE(first.editor.compressLargeFrames());
        item->trigger();
        EXPECT_TRUE(first.editor.compressLargeFrames());
    }
    {
        ProgramRun second(path);
        QAction* item = second.window.compressLargeFramesAction();
        EXPECT_TRUE(item->isChecked());
        EXPECT_TRUE(second.editor.compressLargeFrames());
        item->trigger();
        EXPECT_FALSE(second.editor.compressLargeFrames());
    }
    ProgramRun third(path);
    EXPECT_FALSE(third.window.compressLargeFramesAction()->isChecked());
    EXPECT_FALSE(third.editor.compressLargeFrames());
}

TEST_F(MainWindowTest, CompressLargeFramesWithoutSettingsLastsForThisRun)
{
    window.compressLargeFramesAction()->trigger();
    EXPECT_TRUE(editor.compressLargeFrames());
}

} // namespace
} // namespace tessarine::app
