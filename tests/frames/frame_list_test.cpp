// The document rules: area order, delete's selection, clear.
#include "frames/frame.h"

#include <gtest/gtest.h>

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
    int count;
    int position;
    int selectedAfter;
    bool removed;
};

class DeleteFrame : public ::testing::TestWithParam<DeleteCase> { };

TEST_P(DeleteFrame, SelectsThePreviousFrameOrNone)
{
    const DeleteCase c = GetParam();
    Document doc;
    for (int i = 0; i < c.count; ++i)
        doc.frames.push_back(frameOf(i + 1, 1));
    doc.selectedFrame = c.position;
    EXPECT_EQ(deleteFrame(doc, c.position), c.removed);
    EXPECT_EQ(doc.selectedFrame, c.selectedAfter);
    EXPECT_EQ(static_cast<int>(doc.frames.size()), c.removed ? c.count - 1 : c.count);
    EXPECT_EQ(doc.savedFlag, !c.removed);
    // The rest keeps its order.
    for (std::size_t i = 1; i < doc.frames.size(); ++i)
        EXPECT_LT(doc.frames[i - 1].area, doc.frames[i].area);
}

INSTANTIATE_TEST_SUITE_P(Table, DeleteFrame,
    ::testing::Values(DeleteCase { 4, 2, 1, true }, // the frame before
        DeleteCase { 4, 0, kNoSelection, true }, // the first of several leaves none selected
        DeleteCase { 1, 0, 0, true }, // the only one: empty list, selection 0
        DeleteCase { 4, kNoSelection, kNoSelection, false }, // nothing selected: nothing happens
        DeleteCase { 3, 3, 3, false }, // outside the list
        DeleteCase { 0, 0, 0, false })); // empty list

TEST(ClearFrames, EmptiesAndMarksSavedButKeepsStripWidth)
{
    Document doc;
    doc.frames.push_back(frameOf(8, 8));
    doc.selectedFrame = kNoSelection;
    doc.savedFlag = false;
    doc.stripWidth = 70;
    clearFrames(doc);
    EXPECT_TRUE(doc.frames.empty());
    EXPECT_TRUE(doc.savedFlag);
    EXPECT_EQ(doc.selectedFrame, 0);
    EXPECT_EQ(doc.stripWidth, 70);
    EXPECT_EQ(doc.selected(), nullptr);
}

TEST(FinishImport, StripWidthComesFromTheLargestAreaNotTheWidestFrame)
{
    Document doc;
    doc.frames.push_back(frameOf(30, 30));
    doc.frames.push_back(frameOf(60, 10));
    doc.selectedFrame = 1;
    ASSERT_TRUE(finishImport(doc));
    const std::vector<std::pair<int, int>> expected { { 60, 10 }, { 30, 30 } };
    EXPECT_EQ(sizes(doc.frames), expected);
    EXPECT_EQ(doc.stripWidth, 70);
    EXPECT_FALSE(doc.savedFlag);
    EXPECT_EQ(doc.selectedFrame, 0);
}

TEST(FinishImport, LeavesAnEmptyDocumentAlone)
{
    Document doc;
    doc.stripWidth = 90;
    EXPECT_FALSE(finishImport(doc));
    EXPECT_EQ(doc.stripWidth, 90);
    EXPECT_TRUE(doc.savedFlag);
}

} // namespace
} // namespace tessarine::frames
