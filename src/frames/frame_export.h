// Frames written out as PNG files: Export Frame and Export All Frames.
#pragma once

#include "frames/batch_write.h"
#include "frames/frame.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessarine::frames {

// The frame as a PNG file at path, replaced atomically; a link there is followed (the user named it).
FileResult exportFrame(const Frame& frame, const std::filesystem::path& path);

// The file name Export All Frames gives the frame at position: "<position>-<width>x<height>.png", as
// tessarine-cli --extract names an icon's entries.
std::string exportedFrameName(int position, const Frame& frame);

// Every frame into folder under exportedFrameName, as writeBatch writes. One result a frame, in list order.
std::vector<ExportedFile> exportAllFrames(const FrameList& frames, const std::filesystem::path& folder,
    const ico::ChunkWriter& write = ico::writeToDescriptor);

} // namespace tessarine::frames
