// Files named on the command line open as Open would open them.
#include "analytic_picture.h"
#include "app_fixture.h"
#include "svg_drawing.h"

#include <QDir>
#include <QFile>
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

// An SVG opens as a picture through the same decoding: at the size it declares, drawn by area coverage.
TEST_F(MainWindowTest, AnSvgOpensAtItsOwnSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("drawing.svg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(test::clippedMaskedSvg()));
    file.close();

    window.openFiles({ path });
    EXPECT_TRUE(prompter.transcript().empty());
    const frames::Document& doc = editor.document();
    ASSERT_EQ(doc.frames.size(), 1u);
    EXPECT_EQ(doc.frames[0].width, 48);
    EXPECT_EQ(doc.frames[0].height, 48);
    EXPECT_GE(test::premultipliedPsnr(doc.frames[0].picture, test::clippedMaskedExact(48)), 40.0);
}

} // namespace
} // namespace tessarine::app
