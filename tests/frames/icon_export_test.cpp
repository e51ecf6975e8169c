// Writing the frames as one icon: what the program and tessarine-cli both report when it cannot be done.
#include "frames/icon_export.h"
#include "frames/size_rules.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

namespace tessarine::frames {
namespace {

TEST(WriteFramesAsIcon, MoreFramesThanTheFormatHoldsAreRefusedBeforeAnythingIsWritten)
{
    support::ScratchFolder folder;
    FrameList frames(kMaxFrames + 1, Frame(imaging::Image(1, 1), "dot.png"));
    const ico::WriteResult written = writeFramesAsIcon(frames, folder / "many.ico");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), ico::WriteError::TooManyImages);
    EXPECT_EQ(ico::describe(written.error()), "an icon file holds at most 65,535 images");
    EXPECT_TRUE(folder.names().empty());
}

TEST(WriteFramesAsIcon, AnEmptyListWritesNothing)
{
    support::ScratchFolder folder;
    const ico::WriteResult written = writeFramesAsIcon({}, folder / "none.ico");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), ico::WriteError::NothingUsable);
    EXPECT_TRUE(folder.names().empty());
}

} // namespace
} // namespace tessarine::frames
