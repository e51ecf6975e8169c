// Frames written out as PNG files: Export Frame and Export All Frames.
#pragma once

#include "frames/frame.h"
#include "ico/atomic_replace.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessarine::frames {

// The frame as a PNG file at path, replaced atomically; a link there is followed (the user named it).
ico::ReplaceResult exportFrame(const Frame& frame, const std::filesystem::path& path);

// The file name Export All Frames gives the frame at position: "<position>-<width>x<height>.png", as
// tessarine-cli --extract names an icon's entries.
std::string exportedFrameName(int position, const Frame& frame);

struct ExportedFile {
    std::filesystem::path path;
    ico::ReplaceResult result;
};

// Every frame into folder (which must exist) under exportedFrameName, all made durable together. A
// symbolic link in the folder under one of those names is refused and left alone. One result a frame, in
// list order.
std::vector<ExportedFile> exportAllFrames(const FrameList& frames, const std::filesystem::path& folder);

} // namespace tessarine::frames
