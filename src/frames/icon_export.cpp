// Frames to icon images to one file.
#include "frames/icon_export.h"

#include "frames/size_rules.h"
#include "ico/icon_image.h"

#include <vector>

namespace tessarine::frames {

ico::WriteResult writeFramesAsIcon(
    const FrameList& frames, const std::filesystem::path& path, const ico::LayoutOptions& layout)
{
    // Checked before the icon images are made: 65,536 frames would cost their memory for nothing.
    if (frames.size() > kMaxFrames)
        return ico::WriteError::TooManyImages;
    std::vector<ico::IconSlot> icons;
    icons.reserve(frames.size());
    for (const Frame& frame : frames)
        icons.push_back(ico::makeIcon(frame.picture()));
    return ico::writeIconFile(icons, path, layout);
}

} // namespace tessarine::frames
