// The save dialog's choice with its extension added, asking before the name made replaces a file.
#include "editor/save_target.h"

#include "editor/messages.h"
#include "editor/paths.h"

#include <filesystem>
#include <system_error>

namespace tessarine::editor {

namespace {

// Something is at path already, a dangling link included (a write would go where it points).
bool occupied(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

} // namespace

std::optional<std::string> chooseSaveTarget(Prompter& prompter, std::string_view title,
    std::span<const FileFilter> filters, std::string suggested, std::string_view extension)
{
    for (;;) {
        const std::optional<std::string> chosen = prompter.chooseFileToSave(title, filters, suggested);
        if (!chosen || chosen->empty())
            return std::nullopt;
        // The dialog asked about the name as typed; a name it never saw is asked about here.
        if (toPath(*chosen).has_extension())
            return *chosen;
        std::string path = *chosen + std::string(extension);
        if (!occupied(toPath(path))
            || prompter.ask(replaceQuestion(path), false, MessageIcon::Warning) == Answer::Yes)
            return path;
        suggested = std::move(path);
    }
}

} // namespace tessarine::editor
