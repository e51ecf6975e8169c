// The words of the import and save rules.
#include "editor/messages.h"

namespace tessarine::editor {

namespace {

std::string sizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

std::string_view fileNamePart(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string refusalMessage(frames::ImportVerdict verdict, std::string_view path)
{
    std::string text = verdict == frames::ImportVerdict::TooLarge
        ? "Image size larger than " + sizeText(frames::kMaxFrameSide, frames::kMaxFrameSide) + ". ("
        : std::string("Invalid file. (");
    text += fileNamePart(path);
    text += ")";
    return text;
}

std::string duplicateQuestion(int width, int height, std::string_view path)
{
    return "Size " + sizeText(width, height) + " already exists. Load file?\n\n\"" + std::string(path) + "\"";
}

std::string duplicateWarning(int width, int height)
{
    return "Size " + sizeText(width, height) + " already exists.";
}

} // namespace tessarine::editor
