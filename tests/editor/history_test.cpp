// Undo and Redo through the editor: every change of the frames in order, the selection with them, fresh
// histories, the saved point and the memory bound.
#include "editor_fixture.h"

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
        return text + "@" + std::to_string(doc().selectedFrame.value_or(-1));
    }

    std::vector<std::string> undoAll()
    {
        std::vector<std::string> states;
        while (editor.canUndo()) {
            EXPECT_TRUE(editor.undo().repaint);
            states.push_back(state());
        }
        return states;
    }
};

TEST_F(History, UndoAndRedoWalkEveryChangeBackAndForthInOrder)
{
    prompter.filesToOpen.push_back({ files.image("a.png", 16, 16), files.image("b.png", 48, 48) });
    (void)editor.importImages(true); // Add from File
    (void)editor.addFiles({ files.image("c.png", 32, 32) }); // dropped
    (void)editor.selectFrame(2);
    (void)editor.deleteSelected();
    ASSERT_EQ(state(), "16 32 @1");
    prompter.shiftDialogs.push_back({ {}, ShiftChoice { 1, 0, true } });
    (void)editor.shiftFrame();
    const frames::FrameList shifted = doc().frames;

    EXPECT_EQ(undoAll(), (std::vector<std::string> { "16 32 @1", "16 32 48 @2", "16 48 @0", "@-1" }));
    EXPECT_FALSE(editor.undo().repaint); // nothing left
    std::vector<std::string> redone;
    while (editor.canRedo()) {
        EXPECT_TRUE(editor.redo().repaint);
        redone.push_back(state());
    }
    EXPECT_EQ(redone, (std::vector<std::string> { "16 48 @0", "16 32 48 @2", "16 32 @1", "16 32 @1" }));
    EXPECT_EQ(doc().frames[1].picture, shifted[1].picture);
    EXPECT_FALSE(editor.redo().repaint);
}

TEST_F(History, ScaleIsOneStep)
{
    loadFrames({ { 48, 48 } });
    prompter.scaleChoices.push_back(ScaleChoice { { 16, 32 }, std::nullopt, false });
    (void)editor.scaleSelected(std::nullopt);
    ASSERT_EQ(state(), "16 32 48 @2");
    EXPECT_EQ(undoAll(), (std::vector<std::string> { "48 @0", "@-1" }));
    (void)editor.redo();
    (void)editor.redo();
    EXPECT_EQ(state(), "16 32 48 @2");
}

TEST_F(History, UndoAndRedoRefreshTheStripAndCountButNotTheZoom)
{
    loadFrames({ { 16, 16 }, { 32, 32 } });
    (void)editor.deleteSelected();
    for (const Changes& changes : { editor.undo(), editor.redo() }) {
        EXPECT_TRUE(changes.framesRefresh);
        EXPECT_FALSE(changes.importRefresh);
    }
}

TEST_F(History, ANewChangeForgetsWhatCouldBeRedone)
{
    loadFrames({ { 16, 16 }, { 32, 32 } });
    (void)editor.deleteSelected();
    (void)editor.undo();
    ASSERT_TRUE(editor.canRedo());
    (void)editor.addFiles({ files.image("c.png", 64, 64) });
    EXPECT_FALSE(editor.canRedo());
    EXPECT_EQ(undoAll(), (std::vector<std::string> { "16 32 @0", "@-1" }));
}

// Cancelled dialogs, refused files and a Delete with nothing selected leave no step to undo.
TEST_F(History, WhatChangesNoFrameMakesNoStep)
{
    prompter.filesToOpen.push_back({});
    (void)editor.importImages(true);
    (void)editor.addFiles({ files.failing("bad.png", imaging::DecodeError::Corrupt) });
    (void)editor.deleteSelected();
    EXPECT_FALSE(editor.canUndo());
    loadFrames({ { 16, 16 } });
    (void)editor.selectFrame(0);
    prompter.shiftDialogs.push_back({ { ShiftChoice { 2, 2, false } }, ShiftChoice { 0, 0, false } });
    (void)editor.shiftFrame(); // OK at no offset
    EXPECT_EQ(undoAll(), (std::vector<std::string> { "@-1" }));
}

TEST_F(History, NewAndOpenStartAFreshHistory)
{
    loadFrames({ { 16, 16 } });
    prompter.answers = { Answer::No };
    (void)editor.newDocument();
    EXPECT_FALSE(editor.canUndo());

    loadFrames({ { 16, 16 } });
    prompter.answers = { Answer::No };
    prompter.filesToOpen.push_back({ files.image("d.png", 24, 24) });
    (void)editor.importImages(false);
    EXPECT_EQ(state(), "24 @0");
    EXPECT_FALSE(editor.canUndo());
    EXPECT_FALSE(doc().savedFlag); // what Open loaded is not saved

    loadFrames({ { 16, 16 } });
    prompter.answers = { Answer::No };
    (void)editor.openFiles({ files.image("e.png", 24, 24) }); // named when the program starts
    EXPECT_FALSE(editor.canUndo());
}

// Undoing back to the state last saved makes the document saved again, so End asks nothing there.
TEST_F(History, UndoingToTheSavedPointMakesTheDocumentSavedAgain)
{
    TempDir dir;
    loadFrames({ { 16, 16 }, { 32, 32 } });
    prompter.filesToSave.push_back(dir.file("app.ico"));
    ASSERT_TRUE(editor.saveIcon(true).saved());
    (void)editor.selectFrame(1);
    (void)editor.deleteSelected();
    (void)editor.deleteSelected();
    EXPECT_FALSE(doc().savedFlag);

    std::vector<bool> saved;
    while (editor.canUndo()) {
        (void)editor.undo();
        saved.push_back(doc().savedFlag);
    }
    // The empty start was saved before, but the file holds the frames now.
    EXPECT_EQ(saved, (std::vector<bool> { false, true, false }));
    (void)editor.redo();
    Changes changes;
    EXPECT_EQ(editor.endProgram(changes), EndDecision::Quit);
    EXPECT_EQ(prompter.transcript(), Lines { "save: Save Icon..." });

    (void)editor.redo();
    EXPECT_FALSE(doc().savedFlag);
    prompter.answers = { Answer::Cancel };
    EXPECT_EQ(editor.endProgram(changes), EndDecision::Stay);
}

// Each 16 x 16 frame is 1 KiB of pixels. Four adds keep the frames before each: 0, 1, 2 and 3 KiB; a bound
// of 5 KiB keeps the last two steps.
TEST_F(History, TheBoundDropsTheOldestStepsFirst)
{
    editor.setHistoryLimit(5 * 1024);
    prompter.answers.assign(6, Answer::Yes);
    for (int i = 0; i < 4; ++i)
        (void)editor.addFiles({ files.image("f" + std::to_string(i) + ".png", 16, 16) });
    EXPECT_EQ(editor.historyBytes(), 5U * 1024);
    EXPECT_EQ(undoAll(), (std::vector<std::string> { "16 16 16 @0", "16 16 @0" }));
    while (editor.canRedo())
        (void)editor.redo();
    EXPECT_EQ(doc().frames.size(), 4U);

    editor.setHistoryLimit(0); // a single step larger than the bound is not kept either
    EXPECT_FALSE(editor.canUndo());
    EXPECT_EQ(editor.historyBytes(), 0U);
}

} // namespace
} // namespace tessarine::editor
