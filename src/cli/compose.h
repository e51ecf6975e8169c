// tessarine-cli -o: an icon composed from image files with the program's import rules.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>

namespace tessarine::cli {

// Decodes every image (at most 512 x 512), orders them by area (stable) and writes them as one icon to
// out, atomically. The first refused image stops everything and out is left untouched. An exit code.
int composeIcon(const std::filesystem::path& out, std::span<const std::string> images, std::ostream& err);

} // namespace tessarine::cli
