// The command flows, the one path of every change, and every word they show the user.
#include "editor/editor.h"

#include "codecs/decode_image_file.h"
#include "editor/messages.h"
#include "editor/paths.h"
#include "frames/icon_export.h"
#include "frames/import_rules.h"
#include "imaging/resample.h"

#include <new>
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

const std::array<FileFilter, 1> kExportFilters { {
    { "PNG (*.png)", { "*.png" } },
} };

namespace {

// Pictures above the frame limit are read too, so the user may have them scaled down.
frames::DecodedFile decodeScalableSources(const std::filesystem::path& path)
{
    // One file's pictures are held together before they are judged, so they share one job's budget.
    imaging::Limits limits = frames::kScaleSourceLimits;
    limits.maxPixels = frames::kJobPixels;
    // Larger pictures only become frames scaled down; still above the limit, so the user is asked.
    limits.scaledDownTo = frames::kMaxFrameSide + 1;
    return frames::decodeForImport(path, limits, frames::SvgAs::Vector);
}

} // namespace

Editor::Editor(Prompter& prompter, DecodeFunction decode)
    : m_prompter(prompter)
    , m_decode(decode ? std::move(decode) : DecodeFunction(decodeScalableSources))
{
    m_history.reset(m_doc, true);
}

void Editor::notify(DocumentChange change)
{
    if (m_listener)
        m_listener(change);
}

void Editor::tellOutOfMemory()
{
    // When even the message cannot be shown, the unchanged document says it.
    try {
        m_prompter.tell(kOutOfMemoryMessage, MessageIcon::Error);
    } catch (const std::bad_alloc&) {
    }
}

void Editor::resetDocument(frames::Document doc, bool saved)
{
    settleStroke();
    m_doc = std::move(doc);
    m_history.reset(m_doc, saved);
    notify({ true, true });
}

bool Editor::apply(std::string_view description, const EditFunction& edit, DocumentChange change)
{
    settleStroke();
    try {
        frames::Document working = m_doc;
        if (!edit(working) || working == m_doc)
            return false;
        m_history.record(description, m_doc, working);
        m_doc = std::move(working);
    } catch (const std::bad_alloc&) {
        tellOutOfMemory();
        return false;
    }
    notify(change);
    return true;
}

void Editor::newDocument()
{
    settleStroke();
    if (!m_doc.empty() && !isSaved()) {
        // Yes keeps the frames whatever the save did.
        const Answer answer = m_prompter.ask("Save changes?", true);
        if (answer == Answer::Yes)
            saveIcon(true);
        if (answer != Answer::No)
            return;
    }
    m_currentFile.clear();
    m_doc.clear();
    m_history.reset(m_doc, true);
    notify({ true, false });
}

bool Editor::settleUnsaved(std::string_view question)
{
    if (m_doc.empty() || isSaved())
        return true;
    switch (m_prompter.ask(question, true)) {
    case Answer::Yes:
        // Dropping unsaved frames after a cancelled or failed save would lose them.
        return saveIcon(true);
    case Answer::No:
        return true;
    case Answer::Cancel:
        break;
    }
    return false;
}

namespace {

// One icon file, loaded into an empty document, is the file the frames came from and Save writes back.
bool isOneIconFile(const std::vector<std::string>& paths)
{
    if (paths.size() != 1)
        return false;
    std::string extension = toPath(paths.front()).extension().string();
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".ico";
}

} // namespace

void Editor::importImages(bool append)
{
    settleStroke();
    if (append) {
        const std::vector<std::string> paths = m_prompter.chooseFilesToOpen("Open Images...", kOpenFilters);
        if (!paths.empty())
            addFiles(paths);
        return;
    }
    if (!settleUnsaved("Do you want to save changes?"))
        return;
    const std::vector<std::string> paths = m_prompter.chooseFilesToOpen("Open Images...", kOpenFilters);
    // A cancelled dialog changes nothing.
    if (!paths.empty())
        replaceWithLoaded(paths);
}

void Editor::openFiles(const std::vector<std::string>& paths)
{
    settleStroke();
    if (settleUnsaved("Do you want to save changes?"))
        replaceWithLoaded(paths);
}

void Editor::replaceWithLoaded(const std::vector<std::string>& paths)
{
    bool cancelled = false;
    frames::Document loaded = load(frames::Document(), paths, &cancelled);
    if (loaded.empty() && cancelled)
        return;
    m_doc = std::move(loaded);
    const bool fromIcon = !m_doc.empty() && isOneIconFile(paths);
    m_currentFile = fromIcon ? paths.front() : std::string();
    // An icon opened as it is holds no unsaved change; pictures made into frames do.
    m_history.reset(m_doc, m_doc.empty() || fromIcon);
    notify({ true, true });
}

void Editor::addFiles(const std::vector<std::string>& paths)
{
    settleStroke();
    const bool intoEmpty = m_doc.empty();
    frames::Document loaded = load(m_doc, paths);
    if (loaded == m_doc)
        return;
    const bool fromIcon = intoEmpty && isOneIconFile(paths);
    if (fromIcon)
        m_currentFile = paths.front();
    apply("Add from File",
        [&](frames::Document& doc) {
            doc = std::move(loaded);
            return true;
        },
        { true, true });
    // The frames are what the file holds: saved, and Undo back to the empty start is a change.
    if (fromIcon) {
        m_history.markSaved();
        notify();
    }
}

frames::Document Editor::load(frames::Document doc, const std::vector<std::string>& paths, bool* cancelled)
{
    const int before = doc.count();
    bool vectorAdded = false; // frames of a vector may replace as many as they add
    for (const std::string& path : paths) {
        // Decoded once: these exact images become the frames, or fitted copies where the user asks.
        frames::DecodedFile file = m_decode(toPath(path));
        if (file.vector) {
            const Verdict verdict = addVectorFrames(doc, path, *file.vector);
            vectorAdded = vectorAdded || verdict == Verdict::Accept;
            if (verdict == Verdict::Skip && cancelled != nullptr)
                *cancelled = true;
            continue;
        }
        // An icon opened into an empty document is taken as it is: every entry, several depths of a size
        // side by side, without asking about sizes it repeats. Added to frames there are, each of its
        // sizes is one more picture.
        const bool wholeIcon = !file.entries.empty() && doc.empty();
        if (!wholeIcon)
            frames::keepDeepestPerSize(file);
        for (std::size_t i = 0; i < file.images.size(); ++i) {
            imaging::DecodeResult& decoded = file.images[i];
            Verdict verdict = judge(path, decoded, doc, wholeIcon);
            bool fitted = false; // no longer the entry it was read from
            if (verdict == Verdict::ScaleDown) {
                const int side = frames::kMaxFrameSide;
                imaging::ScaleResult scaled
                    = imaging::scaleToFit(decoded.image(), side, side, { .limits = frames::kScaleLimits });
                if (scaled) {
                    decoded = std::move(scaled).value();
                    fitted = true;
                    // The fitted frame may be a size already in the list.
                    verdict = judge(path, decoded, doc, false);
                } else {
                    m_prompter.tell(kScaleFailedMessage, MessageIcon::Error, scaleReason(scaled.failure()));
                    verdict = Verdict::Skip;
                }
            }
            if (verdict == Verdict::Accept)
                doc.append(fitted ? frames::Frame(std::move(decoded).image(), path)
                                  : frames::frameOf(file, i, path));
        }
    }
    // Also after refused files, as long as there are frames; a load that added none changes nothing.
    if (doc.count() != before || vectorAdded)
        doc.finishImport();
    return doc;
}

Editor::Verdict Editor::judge(const std::string& path, const imaging::DecodeResult& decoded,
    const frames::Document& doc, bool sizesMayRepeat)
{
    const frames::ImportJudgement judgement = frames::judgeImport(decoded, doc.frames());
    switch (judgement.verdict) {
    case frames::ImportVerdict::Accept:
        return Verdict::Accept;
    case frames::ImportVerdict::DuplicateSize: {
        if (sizesMayRepeat)
            return Verdict::Accept;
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
    // A refused file is told with its reason and skipped; the files after it still load.
    case frames::ImportVerdict::TooLarge:
        m_prompter.tell(refusalMessage(judgement.verdict, path), MessageIcon::Warning, judgement.reason);
        return Verdict::Skip;
    case frames::ImportVerdict::OverBudget:
        m_prompter.tell(refusalMessage(judgement.verdict, path), MessageIcon::Warning, overBudgetReason());
        return Verdict::Skip;
    case frames::ImportVerdict::Invalid:
        break;
    }
    m_prompter.tell(refusalMessage(judgement.verdict, path), MessageIcon::Error, judgement.reason);
    return Verdict::Skip;
}

void Editor::deleteSelected()
{
    if (const std::optional<int> row = m_doc.selectedIndex())
        apply("Delete", [row = *row](frames::Document& doc) { return doc.remove(row); });
}

void Editor::selectFrame(int row)
{
    settleStroke();
    // Not a step of the history: choosing another frame changes no frame.
    if (m_doc.selectedIndex() != row && m_doc.select(row))
        notify();
}

bool Editor::saveIcon(bool saveAs)
{
    settleStroke();
    std::string path = m_currentFile;
    if (saveAs || path.empty()) {
        const std::optional<std::string> chosen
            = chooseSaveTarget("Save Icon...", kSaveFilters, suggestedIconName(), ".ico");
        // A cancelled dialog is not a failed save: nothing changes and nothing is shown.
        if (!chosen)
            return false;
        path = *chosen;
    }

    const ico::LayoutOptions layout { m_compressLargeFrames ? kCompressFromWidth : 0 };
    const ico::WriteResult written = frames::writeFramesAsIcon(m_doc.frames(), toPath(path), layout);
    if (written.ok()) {
        m_currentFile = path;
        m_history.markSaved();
        notify();
        return true;
    }
    // An empty list writes nothing, so an existing file at the path stays as it is.
    const std::string reason
        = written.detail().empty() ? std::string(ico::describe(written.error())) : written.detail();
    m_prompter.tell(kSaveFailedMessage, MessageIcon::Error, reason);
    return false;
}

EndDecision Editor::endProgram()
{
    settleStroke();
    if (m_doc.empty() || isSaved())
        return EndDecision::Quit;
    switch (m_prompter.ask("Do you want to save changes?", true)) {
    case Answer::Yes:
        // Ending after the save takes another End.
        saveIcon(true);
        return EndDecision::Stay;
    case Answer::No:
        return EndDecision::Quit;
    case Answer::Cancel:
        break;
    }
    return EndDecision::Stay;
}

void Editor::undo()
{
    goThroughHistory([this] { return m_history.undo(); });
}

void Editor::redo()
{
    goThroughHistory([this] { return m_history.redo(); });
}

void Editor::goThroughHistory(const std::function<std::optional<frames::Document>()>& step)
{
    settleStroke();
    try {
        if (std::optional<frames::Document> other = step()) {
            m_doc = std::move(*other);
            notify({ true, false });
        }
    } catch (const std::bad_alloc&) {
        tellOutOfMemory();
    }
}

} // namespace tessarine::editor
