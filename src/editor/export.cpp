// Where files are written: the save dialog's suggestion and added extension, and exporting frames as PNG.
#include "editor/editor.h"
#include "editor/messages.h"
#include "editor/paths.h"
#include "frames/frame_export.h"

#include <system_error>

namespace tessarine::editor {

namespace {

// Something is at path already, a dangling link included (a write would go where it points).
bool occupied(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// A frame's file name "<base>-<W>x<H>.png" beside base's file, where base is a path.
std::string frameFileName(const std::string& base, const frames::Frame& frame)
{
    std::filesystem::path path = toPath(base);
    const std::string stem = path.stem().empty() ? std::string("frame") : fromPath(path.stem());
    path.replace_filename(
        toPath(stem + "-" + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + ".png"));
    return fromPath(path);
}

std::string replaceReason(const ico::ReplaceResult& result)
{
    const std::string words(ico::describe(result.error()));
    return result.detail().empty() ? words : words + " (" + result.detail() + ")";
}

} // namespace

std::string Editor::suggestedIconName() const
{
    if (!m_currentFile.empty())
        return m_currentFile;
    for (const frames::Frame& frame : m_doc.frames()) {
        if (!frame.sourcePath().empty())
            return fromPath(toPath(frame.sourcePath()).replace_extension(".ico"));
    }
    return {};
}

std::optional<std::string> Editor::chooseSaveTarget(std::string_view title,
    std::span<const FileFilter> filters, std::string suggested, std::string_view extension)
{
    for (;;) {
        const std::optional<std::string> chosen = m_prompter.chooseFileToSave(title, filters, suggested);
        if (!chosen || chosen->empty())
            return std::nullopt;
        // The dialog asked about the name as typed; a name it never saw is asked about here.
        if (toPath(*chosen).has_extension())
            return *chosen;
        std::string path = *chosen + std::string(extension);
        if (!occupied(toPath(path))
            || m_prompter.ask(replaceQuestion(path), false, MessageIcon::Warning) == Answer::Yes)
            return path;
        suggested = std::move(path);
    }
}

bool Editor::exportSelected()
{
    settleStroke();
    const frames::Frame* frame = m_doc.selected();
    if (frame == nullptr) {
        m_prompter.tell(kSelectFrameToExportMessage, MessageIcon::Information);
        return false;
    }
    const std::string base = m_currentFile.empty() ? frame->sourcePath() : m_currentFile;
    const std::optional<std::string> path
        = chooseSaveTarget("Export Frame...", kExportFilters, frameFileName(base, *frame), ".png");
    if (!path)
        return false;
    const ico::ReplaceResult written = frames::exportFrame(*frame, toPath(*path));
    if (!written.ok())
        m_prompter.tell(kExportFailedMessage, MessageIcon::Error, replaceReason(written));
    return written.ok();
}

bool Editor::exportAll()
{
    settleStroke();
    if (m_doc.empty())
        return false;
    const std::string base = m_currentFile.empty() ? m_doc.at(0).sourcePath() : m_currentFile;
    const std::string folder = base.empty() ? std::string() : fromPath(toPath(base).parent_path());
    const std::optional<std::string> chosen = m_prompter.chooseFolder("Export All Frames...", folder);
    if (!chosen || chosen->empty())
        return false;
    std::string reasons;
    for (const frames::ExportedFile& file : frames::exportAllFrames(m_doc.frames(), toPath(*chosen))) {
        if (!file.result.ok())
            reasons += fromPath(file.path.filename()) + ": " + replaceReason(file.result) + "\n";
    }
    if (reasons.empty())
        return true;
    reasons.pop_back();
    m_prompter.tell(kExportAllFailedMessage, MessageIcon::Error, reasons);
    return false;
}

} // namespace tessarine::editor
