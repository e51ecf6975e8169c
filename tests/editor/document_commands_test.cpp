// New, Delete and End: their questions and what each answer leaves behind.
#include "editor_fixture.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

namespace tessarine::editor {
namespace {

using Lines = std::vector<std::string>;

// Runs New, Delete and End on a document loaded from in-memory pictures and checks the questions
// asked, the frames left and the saved state. New and End are mostly driven by tables: a row sets
// the saved flag and the queued answers, and the prompter's transcript must then match exactly.
// startOver has to follow loadFrames, since it puts the loaded frames back with the row's saved
// flag and empties the notices.
class NewCommand : public EditorTest { };

TEST_F(NewCommand, OnAnEmptyDocumentClearsWithoutAsking)
{
    loadFrames({ { 16, 16 } });
    session.edits.deleteSelected(); // empty, but unsaved
    ASSERT_FALSE(editor.isSaved());
    session.saver.newDocument();
    EXPECT_TRUE(prompter.log.empty());
    EXPECT_TRUE(editor.isSaved());
    EXPECT_FALSE(editor.canUndo());
    // loadFrames cleared the notices, so these two are one from Delete and one from New.
    EXPECT_EQ(notices.size(), 2u);
}

// One row of the New table: the starting state, the answers in the order they are asked for, and
// the outcome.
struct NewAnswer {
    const char* name;
    bool saved;
    std::vector<Answer> answers;
    std::size_t framesAfter;
    bool savedAfter;
    Lines transcript;
};

// NewCommand already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class NewQuestion : public NewCommand, public ::testing::WithParamInterface<NewAnswer> { };

TEST_P(NewQuestion, AsksOnlyWhenUnsavedAndYesKeepsTheFrames)
{
    const NewAnswer c = GetParam();
    loadFrames({ { 16, 16 }, { 32, 32 } });
    startOver(c.saved);
    prompter.answers.assign(c.answers.begin(), c.answers.end());
    // Cancels the save dialog. Only the Yes row gets that far; the other rows leave this entry in
    // the queue, so the queue is not checked for being drained.
    prompter.filesToSave.push_back(std::nullopt);
    session.saver.newDocument();
    EXPECT_EQ(prompter.transcript(), c.transcript);
    // The saved row asks nothing, so there is no first entry to look at.
    if (!prompter.log.empty()) {
        EXPECT_TRUE(prompter.log[0].withCancel);
    }
    EXPECT_EQ(doc().frames().size(), c.framesAfter);
    EXPECT_EQ(editor.isSaved(), c.savedAfter);
}

// After No the cleared document counts as saved. A Yes whose save is then cancelled acts like
// Cancel: both frames stay and remain unsaved.
INSTANTIATE_TEST_SUITE_P(Table, NewQuestion,
    ::testing::Values(NewAnswer { "SavedClearsWithoutAsking", true, {}, 0, true, {} },
        NewAnswer { "No", false, { Answer::No }, 0, true, { "ask: Save changes?" } },
        NewAnswer { "Cancel", false, { Answer::Cancel }, 2, false, { "ask: Save changes?" } },
        NewAnswer { "YesThenCancelledSave", false, { Answer::Yes }, 2, false,
            { "ask: Save changes?", "save: Save Icon..." } }),
    support::byName);

class DeleteCommand : public EditorTest { };

TEST_F(DeleteCommand, DeletesTheSelectedFrameAndSelectsTheOneBefore)
{
    loadFrames({ { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 } });
    editor.selectFrame(2);
    // Selecting gave one notice; with this as the base, the count of 2 below shows that Delete
    // sends exactly one.
    ASSERT_EQ(notices.size(), 1u);
    session.edits.deleteSelected();
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(frameSizes(doc()), (std::vector<Size> { { 1, 1 }, { 2, 2 }, { 4, 4 } }));
    // Index 2, the 3x3 frame, is gone and the selection moves to 2 - 1 = 1, the 2x2 frame.
    EXPECT_EQ(doc().selectedIndex(), 1);
    EXPECT_FALSE(editor.isSaved());
}

TEST_F(DeleteCommand, AfterDeletingTheFirstNothingIsSelectedAndDeleteDoesNothing)
{
    loadFrames({ { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 } });
    session.edits.deleteSelected(); // frame 0 is selected after an import
    // No frame comes before index 0, so the selection becomes empty instead of passing to the new
    // first frame.
    EXPECT_EQ(doc().selectedIndex(), std::nullopt);
    EXPECT_EQ(doc().selected(), nullptr);
    notices.clear();
    session.edits.deleteSelected();
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(doc().frames().size(), 3u);
}

// One row of the End table. The frames are part of the row because an empty document is never
// asked about, even when unsaved.
struct EndCase {
    const char* name;
    std::vector<Size> frames;
    bool saved;
    std::vector<Answer> answers;
    EndDecision decision;
    Lines transcript;
};

class EndProgram : public EditorTest, public ::testing::WithParamInterface<EndCase> { };

TEST_P(EndProgram, AsksOnlyAboutUnsavedFramesAndQuitsOnlyOnNo)
{
    const EndCase c = GetParam();
    loadFrames(c.frames);
    startOver(c.saved);
    prompter.answers.assign(c.answers.begin(), c.answers.end());
    prompter.filesToSave.push_back(std::nullopt);
    EXPECT_EQ(session.saver.endProgram(), c.decision);
    EXPECT_EQ(prompter.transcript(), c.transcript);
    // End leaves the frames in place whatever the answer, even when it decides to quit.
    EXPECT_EQ(doc().frames().size(), c.frames.size());
}

// New asks "Save changes?" instead, so a transcript shows which of the two questions was put.
const char* const kAsk = "ask: Do you want to save changes?";

// A cancelled save after Yes must give Stay, or the unsaved frame would be lost.
INSTANTIATE_TEST_SUITE_P(Table, EndProgram,
    ::testing::Values(EndCase { "EmptyButUnsaved", {}, false, {}, EndDecision::Quit, {} },
        EndCase { "Saved", { { 8, 8 } }, true, {}, EndDecision::Quit, {} },
        EndCase { "No", { { 8, 8 } }, false, { Answer::No }, EndDecision::Quit, { kAsk } },
        EndCase { "Cancel", { { 8, 8 } }, false, { Answer::Cancel }, EndDecision::Stay, { kAsk } },
        EndCase { "YesThenCancelledSave", { { 8, 8 } }, false, { Answer::Yes }, EndDecision::Stay,
            { kAsk, "save: Save Icon..." } }),
    support::byName);

class EndCommand : public EditorTest { };

TEST_F(EndCommand, AfterYesAndASuccessfulSaveTheNextEndQuitsWithoutAsking)
{
    TempDir dir;
    loadFrames({ { 8, 8 } });
    prompter.answers = { Answer::Yes };
    prompter.filesToSave.push_back(dir.file("end.ico"));
    // The call that saves still answers Stay. Only the second call, which finds the document
    // saved, answers Quit, and the transcript shows that it asked nothing.
    EXPECT_EQ(session.saver.endProgram(), EndDecision::Stay);
    EXPECT_EQ(editor.currentFile(), dir.file("end.ico"));
    EXPECT_EQ(session.saver.endProgram(), EndDecision::Quit);
    EXPECT_EQ(prompter.transcript(), (Lines { kAsk, "save: Save Icon..." }));
}

} // namespace
} // namespace tessarine::editor
