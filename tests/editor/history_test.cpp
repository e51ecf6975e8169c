// Undo and Redo through the editor: every change of the frames in order, the selection with them, fresh
// histories, the saved point and the memory bound.
#include "editor/messages.h"
#include "editor_fixture.h"
#include "imaging/allocation_probe.h"
#include "imaging/pixel_ops.h"

#include <gtest/gtest.h>

namespace tessarine::editor {
namespace {

using Lines = std::vector<std::string>;

class History : public EditorTest {
protected:
    // The frame sizes and the selection (-1 for none), compact enough to compare a whole walk.
    std::string state() const
    {
        std::string text;
        for (const auto& [w, h] : frameSizes(doc()))
            text += std::to_string(w) + " ";
        return text + "@" + std::to_string(doc().selectedIndex().value_or(-1));
    }

    std::vector<std::string> undoAll()
    {
        std::vector<std::string> states;
        while (editor.canUndo()) {
            const std::size_t before = notices.size();
            editor.undo();
            EXPECT_EQ(notices.size(), before + 1);
            states.push_back(state());
        }
        return states;
    }
};

TEST_F(History, UndoAndRedoWalkEveryChangeBackAndForthInOrder)
{
    prompter.filesToOpen.push_back({ files.image("a.png", 16, 16), files.image("b.png", 48, 48) });
    session.importer.importImages(true); // Add from File
    session.importer.addFiles({ files.image("c.png", 32, 32) }); // dropped
    editor.selectFrame(2);
    session.edits.deleteSelected();
    ASSERT_EQ(state(), "16 32 @1");
    prompter.shiftDialogs.push_back({ {}, ShiftChoice { 1, 0, true } });
    session.edits.shiftFrame();
    const frames::FrameList shifted = doc().frames();

    EXPECT_EQ(undoAll(), (std::vector<std::string> { "16 32 @1", "16 32 48 @2", "16 48 @0", "@-1" }));
    notices.clear();
    editor.undo(); // nothing left
    EXPECT_TRUE(notices.empty());
    std::vector<std::string> redone;
    while (editor.canRedo()) {
        editor.redo();
        redone.push_back(state());
    }
    EXPECT_EQ(redone, (std::vector<std::string> { "16 48 @0", "16 32 48 @2", "16 32 @1", "16 32 @1" }));
    EXPECT_EQ(doc().frames()[1].picture(), shifted[1].picture());
    notices.clear();
    editor.redo();
    EXPECT_TRUE(notices.empty());
}

TEST_F(History, ScaleIsOneStep)
{
    loadFrames({ { 48, 48 } });
    prompter.scaleChoices.push_back(ScaleChoice { { 16, 32 }, std::nullopt, false });
    session.scaler.scaleSelected();
    ASSERT_EQ(state(), "16 32 48 @2");
    EXPECT_EQ(undoAll(), (std::vector<std::string> { "48 @0", "@-1" }));
    editor.redo();
    editor.redo();
    EXPECT_EQ(state(), "16 32 48 @2");
}

TEST_F(History, UndoAndRedoRefreshTheStripAndCountButNotTheZoom)
{
    loadFrames({ { 16, 16 }, { 32, 32 } });
    session.edits.deleteSelected();
    notices.clear();
    editor.undo();
    editor.redo();
    ASSERT_EQ(notices.size(), 2u);
    for (const DocumentChange& change : notices) {
        EXPECT_TRUE(change.framesResized);
        EXPECT_FALSE(change.loaded);
    }
}

TEST_F(History, ANewChangeForgetsWhatCouldBeRedone)
{
    loadFrames({ { 16, 16 }, { 32, 32 } });
    session.edits.deleteSelected();
    editor.undo();
    ASSERT_TRUE(editor.canRedo());
    session.importer.addFiles({ files.image("c.png", 64, 64) });
    EXPECT_FALSE(editor.canRedo());
    EXPECT_EQ(undoAll(), (std::vector<std::string> { "16 32 @0", "@-1" }));
}

// Cancelled dialogs, refused files and a Delete with nothing selected leave no step to undo.
TEST_F(History, WhatChangesNoFrameMakesNoStep)
{
    prompter.filesToOpen.push_back({});
    session.importer.importImages(true);
    session.importer.addFiles({ files.failing("bad.png", imaging::DecodeError::Corrupt) });
    session.edits.deleteSelected();
    EXPECT_FALSE(editor.canUndo());
    loadFrames({ { 16, 16 } });
    editor.selectFrame(0);
    prompter.shiftDialogs.push_back({ { ShiftChoice { 2, 2, false } }, ShiftChoice { 0, 0, false } });
    session.edits.shiftFrame(); // OK at no offset
    EXPECT_EQ(undoAll(), (std::vector<std::string> { "@-1" }));
}

TEST_F(History, NewAndOpenStartAFreshHistory)
{
    loadFrames({ { 16, 16 } });
    prompter.answers = { Answer::No };
    session.saver.newDocument();
    EXPECT_FALSE(editor.canUndo());

    loadFrames({ { 16, 16 } });
    prompter.answers = { Answer::No };
    prompter.filesToOpen.push_back({ files.image("d.png", 24, 24) });
    session.importer.importImages(false);
    EXPECT_EQ(state(), "24 @0");
    EXPECT_FALSE(editor.canUndo());
    EXPECT_FALSE(editor.isSaved()); // what Open loaded is not saved

    loadFrames({ { 16, 16 } });
    prompter.answers = { Answer::No };
    session.importer.openFiles({ files.image("e.png", 24, 24) }); // named when the program starts
    EXPECT_FALSE(editor.canUndo());
}

// Undoing back to the state last saved makes the document saved again, so End asks nothing there.
TEST_F(History, UndoingToTheSavedPointMakesTheDocumentSavedAgain)
{
    TempDir dir;
    loadFrames({ { 16, 16 }, { 32, 32 } });
    prompter.filesToSave.push_back(dir.file("app.ico"));
    ASSERT_TRUE(session.saver.saveIcon(true));
    editor.selectFrame(1);
    session.edits.deleteSelected();
    session.edits.deleteSelected();
    EXPECT_FALSE(editor.isSaved());

    std::vector<bool> saved;
    while (editor.canUndo()) {
        editor.undo();
        saved.push_back(editor.isSaved());
    }
    // The empty start was saved before, but the file holds the frames now.
    EXPECT_EQ(saved, (std::vector<bool> { false, true, false }));
    editor.redo();
    EXPECT_EQ(session.saver.endProgram(), EndDecision::Quit);
    EXPECT_EQ(prompter.transcript(), Lines { "save: Save Icon..." });

    editor.redo();
    EXPECT_FALSE(editor.isSaved());
    prompter.answers = { Answer::Cancel };
    EXPECT_EQ(session.saver.endProgram(), EndDecision::Stay);
}

// Each 16 x 16 picture is 1 KiB of pixels. Four shifts of one frame leave the history the four pictures
// before them (1 KiB each); pictures the document still shows cost it nothing. A bound of 2.5 KiB keeps the
// last two steps.
TEST_F(History, TheBoundCountsOnlyWhatTheHistoryAloneHoldsAndDropsTheOldestStepsFirst)
{
    loadFrames({ { 8, 8 }, { 16, 16 } });
    editor.selectFrame(1);
    EXPECT_EQ(editor.historyBytes(), 0U); // Add from File changed no picture
    editor.setHistoryLimit(2560);
    for (int i = 1; i <= 4; ++i) {
        prompter.shiftDialogs.push_back({ {}, ShiftChoice { 1, 0, true } });
        session.edits.shiftFrame();
        EXPECT_EQ(editor.historyBytes(), static_cast<std::size_t>(std::min(i, 2)) * 1024U);
    }
    std::size_t undone = 0;
    while (editor.canUndo()) {
        editor.undo();
        ++undone;
    }
    EXPECT_EQ(undone, 2U);
    EXPECT_EQ(editor.historyBytes(), 2048U); // the two later pictures, waiting to be redone

    editor.setHistoryLimit(0); // a single step larger than the bound is not kept either
    EXPECT_FALSE(editor.canRedo());
    EXPECT_EQ(editor.historyBytes(), 0U);
}

// Undo keeps the pictures a step did not touch shared: one frame edited among many costs that frame.
TEST_F(History, AnEditOfOneFrameAmongManyCostsThatFramesBytes)
{
    std::vector<Size> sizes;
    for (int i = 1; i <= 16; ++i)
        sizes.emplace_back(16 * i, 16 * i);
    loadFrames(sizes);
    editor.selectFrame(3);
    prompter.shiftDialogs.push_back({ {}, ShiftChoice { 1, 0, true } });
    session.edits.shiftFrame();
    EXPECT_EQ(editor.historyBytes(), doc().at(3).picture().pixels().size());
}

TEST_F(History, AFailedOrIdleEditRecordsNothingAndChangesNothing)
{
    loadFrames({ { 16, 16 }, { 32, 32 } });
    startOver(false);
    const frames::Document before = doc();
    EXPECT_FALSE(editor.apply("Delete", [](frames::Document& working) {
        working.remove(0);
        return false; // as when the edit told the user it could not be done
    }));
    EXPECT_FALSE(editor.apply("Delete", [](frames::Document&) { return true; }));
    EXPECT_EQ(doc(), before);
    EXPECT_FALSE(editor.canUndo());
    EXPECT_TRUE(notices.empty());
}

// Memory running out anywhere in an edit, the recording included, leaves the document, the history and
// the saved point as they were, and the program goes on.
TEST_F(History, RunningOutOfMemoryDuringAnEditLeavesEverythingAsItWas)
{
    TempDir dir;
    loadFrames({ { 1, 1 }, { 2, 2 }, { 3, 3 } });
    prompter.filesToSave.push_back(dir.file("saved.ico"));
    ASSERT_TRUE(session.saver.saveIcon(true));
    const auto shift = [](frames::Document& working) {
        return working.replacePicture(2, imaging::shifted(working.at(2).picture(), 1, 0, true));
    };
    prompter.log.clear();
    prompter.log.reserve(1024); // so the message can be recorded under the ceiling
    bool refused = false;
    bool made = false;
    for (std::size_t ceiling = 0; ceiling <= 4096 && !made; ceiling += 8) {
        SCOPED_TRACE(ceiling);
        const frames::Document before = doc();
        const std::size_t steps = editor.canUndo() ? 1 : 0;
        const std::size_t bytes = editor.historyBytes();
        bool applied = false;
        {
            const imaging::testing::AllocationCeiling limit(ceiling);
            applied = editor.apply("Shift", shift);
        }
        if (applied) {
            made = true;
            EXPECT_NE(doc(), before);
            EXPECT_EQ(editor.undoName(), "Shift");
        } else {
            refused = true;
            EXPECT_EQ(doc(), before);
            EXPECT_EQ(editor.canUndo() ? 1U : 0U, steps);
            EXPECT_EQ(editor.historyBytes(), bytes);
            EXPECT_TRUE(editor.isSaved());
        }
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(made);
    ASSERT_FALSE(prompter.log.empty());
    EXPECT_EQ(prompter.log.back().text, kOutOfMemoryMessage);
}

TEST_F(History, UndoAndRedoNameTheirStep)
{
    loadFrames({ { 16, 16 }, { 32, 32 } });
    EXPECT_EQ(editor.undoName(), "Add from File");
    editor.selectFrame(1);
    prompter.scaleChoices.push_back(ScaleChoice { { 24 }, std::nullopt, false });
    session.scaler.scaleSelected();
    prompter.shiftDialogs.push_back({ {}, ShiftChoice { 1, 0, true } });
    session.edits.shiftFrame();
    EXPECT_EQ(editor.undoName(), "Shift");
    editor.undo();
    EXPECT_EQ(editor.redoName(), "Shift");
    EXPECT_EQ(editor.undoName(), "Scale");
    editor.undo();
    EXPECT_EQ(editor.redoName(), "Scale");
    EXPECT_EQ(editor.undoName(), "Add from File");
}

} // namespace
} // namespace tessarine::editor
