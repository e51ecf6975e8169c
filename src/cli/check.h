// tessarine-cli --check and --review: which frame Windows uses where, and what would look wrong.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace tessarine::cli {

// One line per place and scale on out, then one line per problem. An exit code: 0 with no problem, 1 with
// any problem or when the icon cannot be read.
int checkIcon(const std::filesystem::path& icon, std::ostream& out, std::ostream& err);

// Writes the review sheet of the icon as a PNG file: every place and scale on the light and the dark
// taskbar, the problems at the bottom. An exit code: 1 when the icon cannot be read or the sheet written.
int reviewIcon(const std::filesystem::path& sheet, const std::filesystem::path& icon, std::ostream& err);

} // namespace tessarine::cli
