// The document rules: area order, delete's selection, clear.
#include "frames/frame.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessarine::frames {
namespace {

Frame frameOf(int w, int h, std::string name = {})
{
    return Frame::fromImage(imaging::Image(w, h), std::move(name));
}

std::vector<std::pair<int, int>> sizes(const FrameList& frames)
{
    std::vector<std::pair<int, int>> out;
    for (const Frame& f : frames)
        out.emplace_back(f.width, f.height);
    return out;
}

TEST(SortFramesByArea, IsStableAndAscending)
{
    FrameList frames;
    frames.push_back(frameOf(24, 24));
    frames.push_back(frameOf(16, 32, "first"));
    frames.push_back(frameOf(32, 16, "second"));
    frames.push_back(frameOf(20, 20));
    sortFramesByArea(frames);
    const std::vector<std::pair<int, int>> expected { { 20, 20 }, { 16, 32 }, { 32, 16 }, { 24, 24 } };
    EXPECT_EQ(sizes(frames), expected);
}

struct DeleteCase {
    const char* name;
    int count;
    std::optional<int> selected; // before, and the position deleted
    std::optional<int> selectedAfter;
    bool removed;
};

class DeleteFrame : public ::testing::TestWithParam<DeleteCase> { };

TEST_P(DeleteFrame, SelectsThePreviousFrameOrNone)
{
    const DeleteCase c = GetParam();
    Document doc;
    for (int i = 0; i < c.count; ++i)
        doc.frames.push_back(frameOf(i + 1, 1));
    doc.selectedFrame = c.selected;
    EXPECT_EQ(deleteFrame(doc, c.selected.value_or(-1)), c.removed);
    EXPECT_EQ(doc.selectedFrame, c.selectedAfter);
    EXPECT_EQ(static_cast<int>(doc.frames.size()), c.removed ? c.count - 1 : c.count);
    EXPECT_EQ(doc.savedFlag, !c.removed);
    // The rest keeps its order.
    for (std::size_t i = 1; i < doc.frames.size(); ++i)
        EXPECT_LT(doc.frames[i - 1].area, doc.frames[i].area);
}

INSTANTIATE_TEST_SUITE_P(Table, DeleteFrame,
    ::testing::Values(DeleteCase { "TheOneBeforeIsSelected", 4, 2, 1, true },
        DeleteCase { "FirstOfSeveralLeavesNoneSelected", 4, 0, std::nullopt, true },
        DeleteCase { "OnlyFrameLeavesAnEmptyList", 1, 0, std::nullopt, true },
        DeleteCase { "NothingSelectedChangesNothing", 4, std::nullopt, std::nullopt, false },
        DeleteCase { "OutsideTheListChangesNothing", 3, 3, 3, false },
        DeleteCase { "EmptyListChangesNothing", 0, 0, 0, false }),
    support::byName);

TEST(ClearFrames, EmptiesAndMarksSaved)
{
    Document doc;
    doc.frames.push_back(frameOf(8, 8));
    doc.selectedFrame = 0;
    doc.savedFlag = false;
    clearFrames(doc);
    EXPECT_TRUE(doc.frames.empty());
    EXPECT_TRUE(doc.savedFlag);
    EXPECT_EQ(doc.selectedFrame, std::nullopt);
    EXPECT_EQ(doc.selected(), nullptr);
}

TEST(FinishImport, SortsMarksUnsavedAndSelectsTheFirst)
{
    Document doc;
    doc.frames.push_back(frameOf(30, 30));
    doc.frames.push_back(frameOf(60, 10));
    doc.selectedFrame = 1;
    ASSERT_TRUE(finishImport(doc));
    const std::vector<std::pair<int, int>> expected { { 60, 10 }, { 30, 30 } };
    EXPECT_EQ(sizes(doc.frames), expected);
    EXPECT_FALSE(doc.savedFlag);
    EXPECT_EQ(doc.selectedFrame, 0);
}

TEST(FinishImport, LeavesAnEmptyDocumentAlone)
{
    Document doc;
    EXPECT_FALSE(finishImport(doc));
    EXPECT_TRUE(doc.savedFlag);
    EXPECT_EQ(doc.selectedFrame, std::nullopt);
}

TEST(LargestFrame, IsTheLargestAreaNotTheWidestAndTheLastOfEquals)
{
    FrameList frames;
    EXPECT_EQ(largestFrame(frames), nullptr);
    frames.push_back(frameOf(60, 10));
    frames.push_back(frameOf(30, 30, "first"));
    frames.push_back(frameOf(90, 10, "last"));
    ASSERT_NE(largestFrame(frames), nullptr);
    EXPECT_EQ(largestFrame(frames)->sourcePath, "last");
}

TEST(SelectFrame, TakesOnlyPositionsInTheList)
{
    Document doc;
    doc.frames.push_back(frameOf(8, 8));
    doc.frames.push_back(frameOf(9, 9));
    EXPECT_TRUE(selectFrame(doc, 1));
    EXPECT_EQ(doc.selectedFrame, 1);
    EXPECT_FALSE(selectFrame(doc, 2));
    EXPECT_FALSE(selectFrame(doc, -1));
    EXPECT_EQ(doc.selectedFrame, 1);
}

} // namespace
} // namespace tessarine::frames
