// Files named on the command line open as Open would open them.
#include "analytic_picture.h"
#include "app_fixture.h"
#include "svg_drawing.h"

#include "app/command.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace tessarine::app {
namespace {

// A file that cannot be read is told with the system's reason, and the files around it still load.
TEST_F(MainWindowTest, FilesGivenAtStartOpenWithOpensQuestionsAndMessages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const int side : { 24, 16 }) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("a%1.png").arg(side))));
    }
    putFrames({ 8 }); // unsaved: Open asks first, and No lets them go

    prompter.answers = { editor::Answer::No };
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path())); // names relative to where the program was started
    window.openFiles({ QStringLiteral("a24.png"), QStringLiteral("missing.png"), QStringLiteral("a16.png") });
    QDir::setCurrent(previous);

    EXPECT_EQ(prompter.transcript(),
        (std::vector<std::string> {
            "ask: Do you want to save changes?", "error: Invalid file. (missing.png)" }));
    EXPECT_EQ(prompter.log.back().detail,
        "The file does not exist.\n"
            + QFile::encodeName(dir.filePath(QStringLiteral("missing.png"))).toStdString());
    const frames::Document& doc = editor.document();
    ASSERT_EQ(doc.count(), 2);
    EXPECT_EQ(doc.at(0).width(), 16);
    EXPECT_EQ(doc.at(1).width(), 24);
    EXPECT_EQ(QString::fromStdString(doc.at(1).sourcePath()), QDir(dir.path()).absoluteFilePath("a24.png"));
    EXPECT_EQ(child<QLabel>("StatusField1")->text(), QStringLiteral("Frames: 2"));
}

// The same in a multi-file Open, for a FIFO chosen among pictures: told, never waited on.
TEST_F(MainWindowTest, OpenTellsEachUnreadableFileWithItsReasonAndLoadsTheRest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList chosen;
    for (const int side : { 24, 16 }) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        chosen << dir.filePath(QStringLiteral("a%1.png").arg(side));
        ASSERT_TRUE(image.save(chosen.constLast()));
    }
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    chosen.insert(1, fifo);
    std::vector<std::string> paths;
    for (const QString& path : chosen)
        paths.push_back(QFile::encodeName(path).toStdString());
    prompter.filesToOpen.push_back(paths);

    window.action(Command::Open)->trigger();

    EXPECT_EQ(prompter.transcript(),
        (std::vector<std::string> { "open: Open Images...", "error: Invalid file. (pipe.png)" }));
    EXPECT_EQ(prompter.log.back().detail, "Not a regular file.\n" + QFile::encodeName(fifo).toStdString());
    EXPECT_EQ(editor.document().count(), 2);
    EXPECT_EQ(child<QLabel>("StatusField1")->text(), QStringLiteral("Frames: 2"));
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
