// The frames written as one icon file: the save step the program and tessarine-cli share.
#pragma once

#include "frames/frame.h"
#include "ico/icon_file_writer.h"

#include <filesystem>

namespace tessarine::frames {

// Every frame as a 32-bit image with its mask (or as PNG where layout says so), in list order, replacing
// path atomically; with layout.cursor a cursor with each frame's hotspot. An empty list gives
// WriteError::NothingUsable and touches no file.
ico::WriteResult writeFramesAsIcon(
    const FrameList& frames, const std::filesystem::path& path, const ico::LayoutOptions& layout = {});

// The bytes writeFramesAsIcon would write, laid out in memory.
ico::LayoutResult layoutFramesAsIcon(const FrameList& frames, const ico::LayoutOptions& layout = {});

} // namespace tessarine::frames
