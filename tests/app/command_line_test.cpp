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

// An SVG named at start asks for its sizes as Open does, each drawn from the vector by area coverage.
TEST_F(MainWindowTest, AnSvgAsksForItsSizes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("drawing.svg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(test::clippedMaskedSvg()));
    file.close();

    prompter.scaleChoices.push_back(editor::ScaleChoice { { 24, 48 }, std::nullopt, false });
    window.openFiles({ path });
    EXPECT_EQ(prompter.transcript(), std::vector<std::string> { "scale: Scale" });
    const frames::Document& doc = editor.document();
    ASSERT_EQ(doc.count(), 2);
    for (const frames::Frame& frame : doc.frames())
        EXPECT_GE(test::premultipliedPsnr(frame.picture(), test::clippedMaskedExact(frame.width())), 40.0);
    EXPECT_EQ(child<QLabel>("StatusField1")->text(), QStringLiteral("Frames: 2"));
}

} // namespace
} // namespace tessarine::app
