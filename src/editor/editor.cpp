// The command flows and every word they show the user.
#include "editor/editor.h"

#include "editor/messages.h"
#include "editor/paths.h"
#include "frames/icon_export.h"
#include "frames/import_rules.h"
#include "imaging/decode_image_file.h"
#include "imaging/resample.h"

#include <utility>

namespace tessarine::editor {

const std::array<FileFilter, 5> kOpenFilters { {
    { "All supported Formats", { "*.png", "*.bmp", "*.jpg", "*.jpeg", "*.tif", "*.svg", "*.svgz" } },
    { "PNG (*.png)", { "*.png" } },
    { "BMP (*.bmp)", { "*.bmp" } },
    { "JPEG (*.jpg)", { "*.jpg" } },
    { "TIFF (*.tif)", { "*.tif" } },
} };

const std::array<FileFilter, 1> kSaveFilters { {
    { "Icon (*.ico)", { "*.ico" } },
} };

namespace {

// Pictures above the frame limit are read too, so the user may have them scaled down.
frames::DecodedFile decodeScalableSources(const std::filesystem::path& path)
{
    // One file's pictures are held together before they are judged, so they share one job's budget.
    imaging::Limits limits = imaging::kScaleSourceLimits;
    limits.maxPixels = frames::kJobPixels;
    // Larger pictures only become frames scaled down; still above the limit, so the user is asked.
    limits.scaledDownTo = frames::kMaxFrameSide + 1;
    return frames::decodeForImport(path, limits);
}

} // namespace

Editor::Editor(Prompter& prompter, DecodeFunction decode)
    : m_prompter(prompter)
    , m_decode(decode ? std::move(decode) : DecodeFunction(decodeScalableSources))
{
}

void Editor::resetDocument(frames::Document doc)
{
    m_doc = std::move(doc);
    m_history.reset(m_doc.savedFlag);
}

Changes Editor::newDocument()
{
    Changes changes;
    if (!m_doc.frames.empty()) {
        // Asked whatever the saved flag says, and Yes keeps the frames whatever the save did.
        const Answer answer = m_prompter.ask("Save changes?", true);
        if (answer == Answer::Yes)
            return saveIcon(true);
        if (answer != Answer::No)
            return changes;
    }
    frames::clearFrames(m_doc);
    m_history.reset(true);
    changes.repaint = true;
    return changes;
}

Changes Editor::importImages(bool append)
{
    Changes changes;
    if (!append && !startOpen(changes))
        return changes;
    // Add from File is one step; Open starts a fresh history with what it loaded.
    std::optional<UndoStep> step;
    if (append)
        step.emplace(*this);
    loadFiles(m_prompter.chooseFilesToOpen("Open Images...", kOpenFilters), changes);
    if (!append)
        m_history.reset(m_doc.savedFlag);
    return changes;
}

Changes Editor::openFiles(const std::vector<std::string>& paths)
{
    Changes changes;
    if (startOpen(changes)) {
        loadFiles(paths, changes);
        m_history.reset(m_doc.savedFlag);
    }
    return changes;
}

bool Editor::startOpen(Changes& changes)
{
    if (!m_doc.savedFlag && !m_doc.frames.empty()) {
        switch (m_prompter.ask("Do you want to save changes?", true)) {
        case Answer::Yes:
            changes = saveIcon(true);
            // Clearing unsaved frames after a cancelled or failed save would lose them.
            if (!changes.saved())
                return false;
            break;
        case Answer::No:
            break;
        case Answer::Cancel:
            return false;
        }
    }
    frames::clearFrames(m_doc);
    changes.repaint = true;
    return true;
}

Changes Editor::addFiles(const std::vector<std::string>& paths)
{
    Changes changes;
    const UndoStep step(*this);
    loadFiles(paths, changes);
    return changes;
}

void Editor::loadFiles(const std::vector<std::string>& paths, Changes& changes)
{
    bool stopped = false;
    for (const std::string& path : paths) {
        // Decoded once: these exact images become the frames, or fitted copies where the user asks.
        frames::DecodedFile file = m_decode(toPath(path));
        for (imaging::DecodeResult& decoded : file) {
            Verdict verdict = judge(path, decoded);
            if (verdict == Verdict::ScaleDown) {
                const int side = frames::kMaxFrameSide;
                decoded = imaging::DecodeResult(imaging::scaleToFit(decoded.image(), side, side));
                // The fitted frame may be a size already in the list.
                verdict = judge(path, decoded);
            }
            if (verdict == Verdict::Stop) {
                stopped = true;
                break;
            }
            if (verdict == Verdict::Accept)
                m_doc.frames.push_back(frames::Frame::fromImage(std::move(decoded).image(), path));
        }
        if (stopped)
            break;
    }
    // Also after a cancelled dialog or refused files, as long as there are frames.
    if (frames::finishImport(m_doc)) {
        changes.importRefresh = true;
        changes.repaint = true;
    }
}

Editor::Verdict Editor::judge(const std::string& path, const imaging::DecodeResult& decoded)
{
    const frames::ImportJudgement judgement = frames::judgeImport(decoded, m_doc.frames);
    switch (judgement.verdict) {
    case frames::ImportVerdict::Accept:
        return Verdict::Accept;
    case frames::ImportVerdict::DuplicateSize: {
        // Every frame of the same size asks, frames added by this import included; one No skips.
        bool skip = false;
        for (int i = 0; i < judgement.duplicates; ++i) {
            if (m_prompter.ask(duplicateQuestion(judgement.width, judgement.height, path), false)
                != Answer::Yes)
                skip = true;
        }
        return skip ? Verdict::Skip : Verdict::Accept;
    }
    case frames::ImportVerdict::NeedsScaling:
        // Unlike a refusal, the user decided: a No skips this picture and the import goes on.
        return m_prompter.ask(scaleDownQuestion(path), false, MessageIcon::Warning) == Answer::Yes
            ? Verdict::ScaleDown
            : Verdict::Skip;
    case frames::ImportVerdict::TooLarge:
    case frames::ImportVerdict::OverBudget:
        m_prompter.tell(refusalMessage(judgement.verdict, path), MessageIcon::Warning);
        return Verdict::Stop;
    case frames::ImportVerdict::Invalid:
        break;
    }
    m_prompter.tell(refusalMessage(judgement.verdict, path), MessageIcon::Error);
    return Verdict::Stop;
}

std::optional<std::size_t> Editor::selectedOrTell(std::string_view message)
{
    if (m_doc.selected() == nullptr) {
        m_prompter.tell(message, MessageIcon::Information);
        return std::nullopt;
    }
    return static_cast<std::size_t>(*m_doc.selectedFrame);
}

Changes Editor::deleteSelected()
{
    Changes changes;
    const UndoStep step(*this);
    changes.repaint = m_doc.selectedFrame && frames::deleteFrame(m_doc, *m_doc.selectedFrame);
    return changes;
}

Changes Editor::selectFrame(int row)
{
    Changes changes;
    changes.repaint = m_doc.selectedFrame != row && frames::selectFrame(m_doc, row);
    return changes;
}

Changes Editor::saveIcon(bool saveAs)
{
    Changes changes;
    if (saveAs || m_savePath.empty()) {
        const std::optional<std::string> chosen = m_prompter.chooseFileToSave("Save Icon...", kSaveFilters);
        // A cancelled dialog is not a failed save: nothing changes and nothing is shown.
        if (!chosen || chosen->empty())
            return changes;
        m_savePath = *chosen;
    }

    const ico::LayoutOptions layout { m_compressLargeFrames ? kCompressFromWidth : 0 };
    const ico::WriteResult written = frames::writeFramesAsIcon(m_doc.frames, toPath(m_savePath), layout);
    if (written.ok()) {
        m_doc.savedFlag = true;
        m_history.markSaved();
        changes.savedFileName = std::string(fileNamePart(m_savePath));
        return changes;
    }
    m_savePath.clear();
    // An empty list writes nothing, so an existing file at the path stays as it is.
    const std::string reason
        = written.detail().empty() ? std::string(ico::describe(written.error())) : written.detail();
    m_prompter.tell(kSaveFailedMessage, MessageIcon::Error, reason);
    return changes;
}

EndDecision Editor::endProgram(Changes& changes)
{
    if (m_doc.frames.empty() || m_doc.savedFlag)
        return EndDecision::Quit;
    switch (m_prompter.ask("Do you want to save changes?", true)) {
    case Answer::Yes:
        // Ending after the save takes another End.
        changes = saveIcon(true);
        return EndDecision::Stay;
    case Answer::No:
        return EndDecision::Quit;
    case Answer::Cancel:
        break;
    }
    return EndDecision::Stay;
}

} // namespace tessarine::editor
