// tessarine-cli -o: an icon composed from image files with the program's import rules.
#pragma once

#include "frames/frame.h"
#include "ico/icon_file_writer.h"
#include "imaging/pixel_ops.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>

namespace tessarine::cli {

// Decodes every image (at most 512 x 512), orders them by area (stable) and writes them as one icon to
// out, atomically, laid out with layout. The first refused image stops everything and out is left
// untouched. Pixels of exactly the colour transparent, when given, become transparent first. An icon given
// first gives every entry, stored as it was; after other images, one frame per size. With depths, each
// frame is written once at each depth (frames::atDepths). An exit code.
int composeIcon(const std::filesystem::path& out, std::span<const std::string> images, std::ostream& err,
    const ico::LayoutOptions& layout = {}, const std::optional<imaging::Rgb>& transparent = std::nullopt,
    std::span<const int> depths = {});

// Writes frames, in list order (each at every depth in depths, when given), as the icon out laid out with
// layout; on failure says why on err. An exit code.
int writeIconReporting(const frames::FrameList& frames, const std::filesystem::path& out, std::ostream& err,
    const ico::LayoutOptions& layout = {}, std::span<const int> depths = {});

} // namespace tessarine::cli
