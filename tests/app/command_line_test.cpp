// Files named on the command line open as Open would open them.
#include "app_fixture.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

namespace tessarine::app {
namespace {

TEST_F(MainWindowTest, FilesGivenAtStartOpenWithOpensQuestionsAndMessages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("a24.png"))));
    putFrames({ 8 }); // unsaved: Open asks first, and No lets them go

    prompter.answers = { editor::Answer::No };
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path())); // names relative to where the program was started
    window.openFiles({ QStringLiteral("a24.png"), QStringLiteral("missing.png"), QStringLiteral("a24.png") });
    QDir::setCurrent(previous);

    EXPECT_EQ(prompter.transcript(),
        (std::vector<std::string> {
            "ask: Do you want to save changes?", "error: Invalid file. (missing.png)" }));
    const frames::Document& doc = editor.document();
    ASSERT_EQ(doc.frames().size(), 1u);
    EXPECT_EQ(doc.frames()[0].width(), 24);
    EXPECT_EQ(
        QString::fromStdString(doc.frames()[0].sourcePath()), QDir(dir.path()).absoluteFilePath("a24.png"));
    EXPECT_EQ(child<QLabel>("StatusField1")->text(), QStringLiteral("Frames: 1"));
}

} // namespace
} // namespace tessarine::app
