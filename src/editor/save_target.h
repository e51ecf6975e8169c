// The file a save dialog's choice names, shared by Save and the exports.
#pragma once

#include "editor/prompter.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessarine::editor {

// Asks with the save dialog titled title: extension (".ico") is added when the name chosen has none, and a
// name that gained it and names an existing file is asked about (No opens the dialog again). nullopt when
// cancelled.
std::optional<std::string> chooseSaveTarget(Prompter& prompter, std::string_view title,
    std::span<const FileFilter> filters, std::string suggested, std::string_view extension);

} // namespace tessarine::editor
