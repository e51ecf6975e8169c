// Export Frame and Export All Frames: the names offered, the exact pixels written, and what is refused.
#include "editor_fixture.h"

#include "codecs/decode_image_file.h"
#include "support/png_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tessarine::editor {
namespace {

using Lines = std::vector<std::string>;

// Exports frames as PNG files into a temporary folder and decodes them again to compare the
// pixels. SetUp places three frames of different sizes in the document with the second selected,
// so exporting the wrong frame would show in both the name and the pixels. A test queues a path or
// folder, runs the export, and then checks the prompts and what lies on disk.
class Export : public EditorTest {
protected:
    // Frames with distinct pixels from pictures in the test's folder, the second selected.
    void SetUp() override
    {
        // The source pictures are never written to disk; their paths only supply the names and the
        // folder that the dialogs suggest.
        editor.resetDocument(
            frames::Document({ frames::Frame(support::patternImage(16, 16), dir.file("a.png")),
                                 frames::Frame(support::patternImage(32, 24), dir.file("b.png")),
                                 frames::Frame(support::patternImage(48, 48), dir.file("c.png")) },
                1));
    }

    // What the core's own PNG decoder reads back from path.
    static imaging::Image readBack(const std::string& path)
    {
        // A failed decode is reported here and yields an empty image, so image() is not called on
        // a failed result and the test can go on.
        const imaging::DecodeResult decoded = codecs::decodeImageFile(path);
        EXPECT_TRUE(decoded.ok()) << path;
        return decoded.ok() ? decoded.image() : imaging::Image();
    }

    // Members are constructed before SetUp runs, so the folder is there when SetUp builds its
    // paths.
    TempDir dir;
};

TEST_F(Export, AFrameIsWrittenWithItsExactPixelsUnderTheSuggestedName)
{
    prompter.filesToSave = { dir.file("picked") };
    EXPECT_TRUE(session.exporter.exportSelected());
    ASSERT_EQ(prompter.log.size(), 1u);
    EXPECT_EQ(prompter.log[0].text, "Export Frame...");
    EXPECT_EQ(prompter.log[0].suggested, dir.file("b-32x24.png")); // named after its picture
    ASSERT_EQ(prompter.log[0].filters.size(), 1u);
    EXPECT_EQ(prompter.log[0].filters[0].label, "PNG (*.png)");
    EXPECT_EQ(readBack(dir.file("picked.png")), doc().at(1).picture()); // the extension added
    EXPECT_TRUE(editor.isSaved()); // exporting changes nothing

    // With a current file, the name comes from it.
    prompter.filesToSave = { dir.file("app.ico"), std::nullopt };
    // This save takes app.ico from the queue and makes it the current file. The nullopt behind it
    // cancels the export that follows, whose suggested name is recorded all the same.
    ASSERT_TRUE(session.saver.saveIcon(true));
    prompter.log.clear();
    EXPECT_FALSE(session.exporter.exportSelected());
    EXPECT_EQ(prompter.log[0].suggested, dir.file("app-32x24.png"));
    EXPECT_TRUE(prompter.drained());
}

TEST_F(Export, AFailedExportSaysWhy)
{
    // The folder "missing" is never created, so the file cannot be opened and the system's own
    // reason must reach the detail text.
    prompter.filesToSave.push_back(dir.file("missing/frame.png"));
    EXPECT_FALSE(session.exporter.exportSelected());
    EXPECT_EQ(prompter.transcript(),
        (Lines { "save: Export Frame...", "error: The frame could not be exported." }));
    EXPECT_NE(prompter.log[1].detail.find("No such file or directory"), std::string::npos)
        << prompter.log[1].detail;
}

TEST_F(Export, AllFramesGoIntoTheFolderWithTheirExactPixels)
{
    const std::string folder = dir.file("out");
    std::filesystem::create_directory(folder);
    prompter.folders.push_back(folder);
    EXPECT_TRUE(session.exporter.exportAll());
    EXPECT_EQ(prompter.transcript(), Lines { "folder: Export All Frames..." });
    EXPECT_EQ(prompter.log[0].suggested, std::filesystem::path(dir.file("a.png")).parent_path().string());
    // The number is the frame's index from 0, which keeps the names of two frames of equal size
    // apart.
    const char* names[] = { "0-16x16.png", "1-32x24.png", "2-48x48.png" };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readBack(folder + "/" + names[i]), doc().at(i).picture()) << names[i];
    // Exactly three entries, so nothing but the frames is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
}

// Someone may have put a link where a frame's file goes: it is never written through, the others are.
TEST_F(Export, ALinkInTheFolderIsRefusedAndLeftAlone)
{
    const std::string folder = dir.file("out");
    std::filesystem::create_directory(folder);
    const std::string elsewhere = dir.file("elsewhere.txt");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // export runs.
    std::ofstream(elsewhere) << "keep";
    // The link has the very name that the second frame's file would get.
    std::filesystem::create_symlink(elsewhere, folder + "/1-32x24.png");
    prompter.folders.push_back(folder);

    EXPECT_FALSE(session.exporter.exportAll());
    EXPECT_EQ(prompter.transcript(),
        (Lines { "folder: Export All Frames...", "error: Some frames could not be exported." }));
    EXPECT_EQ(
        prompter.log[1].detail, "1-32x24.png: something other than a file is in the way (a symbolic link)");
    // Both checks are needed: replacing the link with a file would leave its target unchanged too,
    // and writing through it would leave the link in place.
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/1-32x24.png"));
    EXPECT_EQ(readFile(elsewhere), (std::vector<std::uint8_t> { 'k', 'e', 'e', 'p' }));
    EXPECT_EQ(readBack(folder + "/0-16x16.png"), doc().at(0).picture());
    // The frame after the refused one is still written, so one refusal does not end the export.
    EXPECT_EQ(readBack(folder + "/2-48x48.png"), doc().at(2).picture());
}

TEST_F(Export, CancelledOrWithoutFramesNothingIsWritten)
{
    prompter.filesToSave.push_back(std::nullopt);
    prompter.folders.push_back(std::nullopt);
    EXPECT_FALSE(session.exporter.exportSelected());
    EXPECT_FALSE(session.exporter.exportAll());
    EXPECT_EQ(prompter.transcript(), (Lines { "save: Export Frame...", "folder: Export All Frames..." }));
    // An empty name gives the path of the test folder itself, which must still have no entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("")), {}), 0);

    // Without frames the command returns before it shows a folder dialog, so no answer is queued
    // for it.
    editor.resetDocument({});
    prompter.log.clear();
    EXPECT_FALSE(session.exporter.exportAll());
    EXPECT_TRUE(prompter.log.empty());
}

} // namespace
} // namespace tessarine::editor
