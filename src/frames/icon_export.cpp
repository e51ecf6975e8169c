// Frames to icon images to one file.
#include "frames/icon_export.h"

#include "frames/size_rules.h"
#include "ico/icon_image.h"

namespace tessarine::frames {

namespace {

// One icon image at a time: the save holds the frames, the file's bytes and the entry being made.
ico::IconSequence iconSequence(const FrameList& frames)
{
    return { frames.size(),
        [&frames](std::size_t i) { return ico::bitmapEntryBytes(frames[i].width(), frames[i].height(), 32); },
        [&frames](std::size_t i, ico::IconSlot& scratch) -> const ico::IconImage* {
            scratch = ico::makeIcon(frames[i].picture());
            if (!scratch)
                return nullptr;
            scratch->hotspot = frames[i].hotspot();
            return &*scratch;
        } };
}

} // namespace

ico::LayoutResult layoutFramesAsIcon(const FrameList& frames, const ico::LayoutOptions& layout)
{
    if (frames.size() > kMaxFrames)
        return ico::WriteError::TooManyImages;
    return ico::layoutIconSequence(iconSequence(frames), layout);
}

ico::WriteResult writeFramesAsIcon(
    const FrameList& frames, const std::filesystem::path& path, const ico::LayoutOptions& layout)
{
    // Checked before the icon images are made: 65,536 frames would cost their memory for nothing.
    if (frames.size() > kMaxFrames)
        return ico::WriteError::TooManyImages;
    return ico::writeIconSequence(iconSequence(frames), path, layout);
}

} // namespace tessarine::frames
