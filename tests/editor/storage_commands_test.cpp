// Storage through the editor: an opened icon saved back unchanged, the Storage dialog and Add Legacy Copies
// as undoable steps.
#include "editor_fixture.h"

#include "editor/messages.h"
#include "editor/session.h"
#include "frames/icon_export.h"
#include "ico/ico_test_support.h"

#include <gtest/gtest.h>

namespace tessarine::editor {
namespace {

using Lines = std::vector<std::string>;
using frames::Storage;

frames::Frame frameAt(int side, const Storage& storage)
{
    // The storage is set explicitly here. A frame built without this step has none of its own, and
    // storage() is then empty.
    return frames::Frame(ico::test::patternedImage(side, side), "art.png").withStorage(storage);
}

// PNG 256, 32-bit 48, 8-bit 32, 4-bit 16 and 1-bit 32, the 256 first in the file as some tools write it.
void writeMixedIcon(const std::string& path)
{
    frames::FrameList frames { frameAt(256, Storage::pngEntry()), frameAt(16, Storage::bitmap(4)),
        frameAt(32, Storage::bitmap(8)), frameAt(32, Storage::bitmap(1)), frameAt(48, Storage::bitmap(32)) };
    // ASSERT_TRUE returns from this helper alone, so a test that calls it runs on after a failed
    // write. It also requires the helper to return void.
    ASSERT_TRUE(frames::writeFramesAsIcon(frames, path).ok());
}

// Gives one line per frame in list order, such as "16 4-bit". A frame without a storage of its own
// is labelled too: a plain 32 x 32 picture reads "32 32-bit".
std::vector<std::string> labels(const frames::Document& doc, int pngFrom = 0)
{
    std::vector<std::string> result;
    for (const frames::Frame& frame : doc.frames())
        result.push_back(
            std::to_string(frame.width()) + " " + frames::storageLabel(frames::storageOf(frame, pngFrom)));
    return result;
}

// Uses a session of its own in place of the shared editor fixture, because these tests compare the
// bytes of real files written to and read from a temporary folder.
class StorageFlow : public ::testing::Test {
protected:
    // Opens path through Open, as the user does.
    void open(const std::string& path)
    {
        prompter.filesToOpen.push_back({ path });
        session.importer.importImages(false);
    }
    bool saveAs(const std::string& path)
    {
        // Save As shows the dialog each time, so a path is queued for each call. Give it a name
        // with an extension, or the saver appends one and may ask about replacing a file.
        prompter.filesToSave.push_back(path);
        return session.saver.saveIcon(true);
    }

    TempDir dir;
    // Members are built in the order they are declared: the session takes the prompter, and editor
    // refers into the session, so this order must be kept.
    support::ScriptedPrompter prompter;
    Session session { prompter }; // reads real files
    Editor& editor = session.editor;
};

// Opened, saved as another file: the same bytes, also after a change undone; a change kept is written.
TEST_F(StorageFlow, AMixedIconOpenedAndSavedUnchangedIsTheSameFile)
{
    const std::string original = dir.file("mixed.ico");
    writeMixedIcon(original);
    for (const bool compress : { false, true }) { // the switch is for new frames, not for opened ones
        SCOPED_TRACE(compress ? "compress" : "bitmaps");
        session.saver.setCompressLargeFrames(compress);
        // The second pass would otherwise still see the prompts of the first. It opens without a
        // question about unsaved changes because the first pass ended with a save.
        prompter.log.clear();
        open(original);
        EXPECT_EQ(prompter.transcript(), Lines { "open: Open Images..." }); // no duplicate questions
        EXPECT_EQ(labels(editor.document()),
            (Lines { "16 4-bit", "32 8-bit", "32 1-bit", "48 32-bit", "256 PNG" }));
        EXPECT_TRUE(editor.isSaved());
        ASSERT_TRUE(saveAs(dir.file("same.ico")));
        // The list shows the 256 last, but the file had it first. Equal bytes therefore require
        // the save to restore the order of the opened file as well as each frame's storage.
        EXPECT_TRUE(readFile(dir.file("same.ico")) == readFile(original));

        // Row 1 is the 8-bit 32 x 32 frame; storing it with 4 bits must change the file.
        editor.selectFrame(1);
        prompter.storageChoices.push_back(Storage::bitmap(4));
        session.storage.chooseStorage();
        ASSERT_TRUE(saveAs(dir.file("changed.ico")));
        EXPECT_FALSE(readFile(dir.file("changed.ico")) == readFile(original));
        editor.undo();
        ASSERT_TRUE(saveAs(dir.file("undone.ico")));
        EXPECT_TRUE(readFile(dir.file("undone.ico")) == readFile(original));
    }
    EXPECT_TRUE(prompter.drained());
}

TEST_F(StorageFlow, AnIconAddedToFramesGivesOneFramePerSizeAndAsksAboutRepeatedSizes)
{
    const std::string icon = dir.file("mixed.ico");
    writeMixedIcon(icon);
    // The icon holds two 32 x 32 frames. Open keeps both, but adding to existing frames takes one
    // per size, here the 8-bit one. It meets the user's own 32 x 32 frame, so a single answer is
    // enough.
    editor.resetDocument(frames::Document({ frames::Frame(imaging::Image(32, 32), "own.png") }));
    prompter.filesToOpen.push_back({ icon });
    prompter.answers.push_back(Answer::Yes);
    session.importer.importImages(true);
    EXPECT_EQ(prompter.transcript(),
        (Lines { "open: Open Images...", "ask: Size 32x32 already exists. Load file?\n\n\"" + icon + "\"" }));
    EXPECT_EQ(
        labels(editor.document()), (Lines { "16 4-bit", "32 32-bit", "32 8-bit", "48 32-bit", "256 PNG" }));
}

TEST_F(StorageFlow, StorageIsChosenForTheSelectedFrameAsOneStep)
{
    editor.resetDocument(frames::Document({ frames::Frame(imaging::Image(16, 16), "a.png"),
        frames::Frame(imaging::Image(256, 256), "b.png") }));
    // Nothing is selected yet, so the user gets a message and no dialog, and no scripted choice is
    // used up.
    session.storage.chooseStorage();
    EXPECT_EQ(prompter.transcript(), Lines { "info: " + std::string(kSelectFrameToStoreMessage) });

    editor.selectFrame(1);
    session.saver.setCompressLargeFrames(true);
    prompter.storageChoices = { std::nullopt, Storage::pngEntry(), Storage { false, 8, true, false } };
    session.storage.chooseStorage(); // cancelled
    EXPECT_EQ(prompter.storageInitial, Storage::pngEntry()); // the default with Compress Large Frames
    // The frame has no storage of its own, yet choosing the default it already gets counts as no
    // change, so there is no undo step.
    session.storage.chooseStorage(); // what it has already
    EXPECT_FALSE(editor.canUndo());
    session.storage.chooseStorage();
    EXPECT_EQ(editor.document().at(1).storage(), (Storage { false, 8, true, false }));
    EXPECT_EQ(editor.undoName(), "Storage");
    EXPECT_FALSE(editor.isSaved());
    editor.undo();
    // Undo brings back the absence of a choice, not an explicit PNG, so the frame follows the
    // default again.
    EXPECT_EQ(editor.document().at(1).storage(), std::nullopt);
    EXPECT_EQ(prompter.transcript().back(), "dialog: Storage 256x256");
    EXPECT_TRUE(prompter.drained());
}

TEST_F(StorageFlow, LegacyCopiesAreOneStepAndTheSelectionStaysOnItsFrame)
{
    editor.resetDocument(frames::Document(
        { frames::Frame(imaging::Image(16, 16), "a.png"), frames::Frame(imaging::Image(48, 48), "b.png"),
            frames::Frame(imaging::Image(64, 64), "c.png") },
        1));
    session.storage.addLegacyCopies();
    // The 16 and 48 frames each gain an 8-bit and a 4-bit copy, placed right after them; the 64
    // gains none. The two copies of the 16 push the selected 48 from row 1 to row 3.
    EXPECT_EQ(labels(editor.document()),
        (Lines { "16 32-bit", "16 8-bit", "16 4-bit", "48 32-bit", "48 8-bit", "48 4-bit", "64 32-bit" }));
    EXPECT_EQ(editor.document().selectedIndex(), 3);
    EXPECT_EQ(editor.undoName(), "Add Legacy Copies");
    // The copies are there already, so a second run adds nothing and makes no step. The single
    // undo below therefore removes the four copies together.
    session.storage.addLegacyCopies();
    EXPECT_EQ(prompter.transcript(), Lines { "info: " + std::string(kNoLegacyCopiesMessage) });
    editor.undo();
    EXPECT_EQ(editor.document().count(), 3);
    EXPECT_EQ(editor.document().selectedIndex(), 1);
}

// Copies that would pass the most frames an icon holds are refused as a whole, as an import's are.
TEST_F(StorageFlow, LegacyCopiesPastTheMostFramesAreRefusedAndChangeNothing)
{
    // Too wide for copies of their own.
    frames::FrameList full(frames::kMaxFrames - 1, frames::Frame(imaging::Image(49, 1), "wide.png"));
    // This brings the list to exactly kMaxFrames. The 16 x 16 frame is the one that calls for
    // copies, so even its first copy would pass the limit.
    full.push_back(frames::Frame(imaging::Image(16, 16), "small.png"));
    editor.resetDocument(frames::Document(std::move(full)), true);
    session.storage.addLegacyCopies();
    EXPECT_EQ(prompter.transcript(), Lines { "warning: Too many frames." });
    EXPECT_EQ(prompter.log.back().detail,
        refusalDetail(frames::ImportVerdict::TooManyFrames, tooManyFramesReason(), ""));
    EXPECT_EQ(editor.document().count(), static_cast<int>(frames::kMaxFrames));
    EXPECT_FALSE(editor.canUndo());
}

} // namespace
} // namespace tessarine::editor
