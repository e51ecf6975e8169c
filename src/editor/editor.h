// The commands as flows over the document: New, Open / Add from File, Delete, Save / Save As, Scale, End,
// the edits of a frame's pixels, Undo / Redo, and the selection the strip asks for. The only writer of the
// document; every change goes through apply() and is announced through one notification.
#pragma once

#include "editor/history.h"
#include "editor/prompter.h"
#include "editor/scale_offer.h"
#include "frames/frame.h"
#include "frames/import_rules.h"
#include "imaging/decode_result.h"
#include "imaging/paint_ops.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine::editor {

// What a notification tells beyond "the document, its selection, its file or its history changed".
struct DocumentChange {
    bool framesResized = false; // frames came, went or changed size: the strip's width follows the largest
    bool loaded = false; // frames were loaded: the zoom returns to 100 %
    // A stroke painted pixels of the selected frame and goes on: only the views of pixels need follow (the
    // rest hears when it ends).
    bool strokePixels = false;
};

using ChangeListener = std::function<void(const DocumentChange&)>;

// An edit of a working copy of the document: true when it succeeded (having told the user otherwise).
using EditFunction = std::function<bool(frames::Document&)>;

enum class EndDecision { Quit, Stay };

// With Compress Large Frames on, frames at least this wide are saved as PNG entries.
inline constexpr int kCompressFromWidth = 256;

// Where the Scale dialog's last accepted choice is kept (the shell's settings): recalled each time the
// dialog opens, kept each time it is accepted. Without one the dialog opens with the first-time sizes.
struct ScaleMemory {
    std::function<std::optional<ScaleChoice>()> recall;
    std::function<void(const ScaleChoice&)> keep;
};

// Reads one file for import, an SVG as its vector (frames::decodeForImport unless a test fakes it).
using DecodeFunction = std::function<frames::DecodedFile(const std::filesystem::path&)>;

// The open dialog's filters; the first is selected when it opens.
extern const std::array<FileFilter, 5> kOpenFilters;
extern const std::array<FileFilter, 1> kSaveFilters;
extern const std::array<FileFilter, 1> kExportFilters;

class Editor {
public:
    // decode reads every imported file, once; tests pass their own to count or fake decodes.
    explicit Editor(Prompter& prompter, DecodeFunction decode = {});

    // Called after every change of the document, its selection, its file, its saved state or history.
    void setChangeListener(ChangeListener listener) { m_listener = std::move(listener); }

    const frames::Document& document() const { return m_doc; }
    // The file Save writes to, empty while there is none.
    const std::string& currentFile() const { return m_currentFile; }
    // No unsaved changes: the history stands where the file was last saved or loaded.
    bool isSaved() const { return m_history.isSaved(); }
    // Starts over from doc, as if it had been loaded (tests set up documents with it); a fresh history.
    void resetDocument(frames::Document doc, bool saved = true);

    // The one way the document changes: edit works on a copy, which replaces the document and makes one
    // step named description only when edit succeeded and changed something. When memory runs out, the
    // document and the history stay as they were and the user is told. Whether a step was made.
    bool apply(std::string_view description, const EditFunction& edit, DocumentChange change = {});

    void newDocument();
    void importImages(bool append); // Open (false) and Add from File (true)
    void addFiles(const std::vector<std::string>& paths); // files dropped on the window
    // Open with paths in place of the dialog's choice: files named when the program starts.
    void openFiles(const std::vector<std::string>& paths);
    void deleteSelected();
    // A click in the strip asks for the frame at row; nothing changes for a row outside the list.
    void selectFrame(int row);
    // Save (false) and Save As (true): whether the file was written. A cancelled dialog changes nothing.
    bool saveIcon(bool saveAs);
    // Scale: new sizes made from the selected frame, which stays selected; rendered again from its vector
    // when it has one. The dialog opens with the remembered choice ticked. The choice accepted (and kept),
    // nullopt when cancelled. Defined in scale.cpp.
    std::optional<ScaleChoice> scaleSelected();
    void setScaleMemory(ScaleMemory memory) { m_scaleMemory = std::move(memory); }
    // What the save dialog opens on: the current file, else the first frame's source picture named .ico
    // in its folder; empty when there is neither.
    std::string suggestedIconName() const;
    // Export Frame: the selected frame as a PNG file of its exact pixels, the name chosen in a save dialog
    // that suggests "<name>-<W>x<H>.png" (export.cpp). Whether the file was written.
    bool exportSelected();
    // Export All Frames: every frame as a PNG file into a chosen folder, named as tessarine-cli --extract
    // names entries; a link there under one of those names is refused. Whether every file was written.
    bool exportAll();
    // Compress Large Frames: whether later saves store wide frames as PNG. Off until the shell says.
    bool compressLargeFrames() const { return m_compressLargeFrames; }
    void setCompressLargeFrames(bool on) { m_compressLargeFrames = on; }
    // Storage...: the selected frame stored as chosen in the Storage dialog (opened on how it is stored now),
    // one step; tells the user to select a frame when none is. Defined in storage.cpp.
    void chooseStorage();
    // Add Legacy Copies: 8- and 4-bit copies of each size up to 48 that lacks them (frames::legacyCopies),
    // one step; the selected frame stays selected. Tells the user when there is nothing to add.
    void addLegacyCopies();
    // The width from which frames that follow the default are stored as PNG: 0 while Compress Large Frames
    // is off.
    int pngFromWidth() const;
    // End and the window's close box; asks when there are unsaved changes.
    EndDecision endProgram();

    // Edits of the selected frame's pixels; each tells the user to select a frame when none is.
    void pasteFromFile(); // a picture file scaled into the frame
    void setAlphaFromColor(); // the selected frame, or every frame
    void shiftFrame();

    // The painting tools on the selected frame (paint.cpp). A stroke shows in the document as it goes and
    // becomes one step named description when it ends; a press outside the frame, or with no frame
    // selected, starts none (false). Pencil and Eraser strokes paint color exactly, without blending.
    bool beginStroke(std::string_view description, imaging::PixelPoint at, imaging::Rgba color);
    // The gap-free line from the stroke's last point to `to`, which may lie outside the frame.
    void continueStroke(imaging::PixelPoint to);
    void endStroke();
    bool strokeActive() const { return m_stroke.has_value(); }
    // Fill: the area of pixels matching the one at `at` takes color; one step when anything changed.
    void fillSelected(imaging::PixelPoint at, imaging::Rgba color, int tolerance);

    void undo();
    void redo();
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    // The names of the steps Undo and Redo would take ("Scale"), empty when there is none.
    std::string_view undoName() const { return m_history.undoName(); }
    std::string_view redoName() const { return m_history.redoName(); }
    // Pixel bytes only the history holds, and its bound (History::kDefaultLimit unless a test sets
    // another).
    std::size_t historyBytes() const { return m_history.bytes(); }
    void setHistoryLimit(std::size_t bytes) { m_history.setLimit(bytes); }

private:
    // How one edit of the selected frame goes: the user's choice (previewed while the dialog is open,
    // when it has a preview), then the change it makes.
    template <typename Choice> struct FrameEdit {
        std::string_view description;
        std::string_view selectFirst; // told when no frame is selected
        std::function<std::optional<Choice>(int row, const PreviewFunction<Choice>& preview)> choose;
        std::function<bool(frames::Document& doc, int row, const Choice& choice)> change;
    };
    template <typename Choice> void editSelectedFrame(const FrameEdit<Choice>& edit);

    // The file a save dialog's choice names: extension (".ico") added when the name has none; a name that
    // gained it and names an existing file is asked about (No opens the dialog again). nullopt when
    // cancelled.
    std::optional<std::string> chooseSaveTarget(std::string_view title, std::span<const FileFilter> filters,
        std::string suggested, std::string_view extension);
    // Asks about unsaved changes before they would be dropped; false when the command must stop.
    bool settleUnsaved(std::string_view question);
    // The document that loading paths makes, starting from start. cancelled, when given, tells whether an
    // SVG on the way added nothing (its Scale dialog cancelled).
    frames::Document load(
        frames::Document start, const std::vector<std::string>& paths, bool* cancelled = nullptr);
    // Replaces the document with the one loading paths makes: a fresh history; the current file is the one
    // icon file it came from, or none. When that makes no frames because a Scale dialog was cancelled,
    // nothing changes.
    void replaceWithLoaded(const std::vector<std::string>& paths);
    // Whether the file at path may become a frame; asks and tells as needed. ScaleDown: the user wants it
    // fitted into the frame limit first. Refused: told why, and the load goes on.
    enum class Verdict { Accept, ScaleDown, Skip, Refused };
    // sizesMayRepeat: the entries of one icon, which may hold a size at several depths.
    Verdict judge(const std::string& path, const imaging::DecodeResult& decoded, const frames::Document& doc,
        bool sizesMayRepeat);
    // An SVG being loaded: the Scale dialog chooses the sizes its frames are rendered at, and they join doc
    // (Accept). Skip when nothing was added (the dialog cancelled, or every size there already), Refused when
    // the frames were refused. In scale.cpp.
    Verdict addVectorFrames(
        frames::Document& doc, const std::string& path, const codecs::VectorSource& vector);
    // The choice the Scale dialog opens with, and the dialog for offer (its choice kept when accepted).
    std::optional<ScaleChoice> rememberedScale() const;
    std::optional<ScaleChoice> chooseScale(const ScaleOffer& offer);
    // Undo or Redo: the document step gives, when there is one.
    void goThroughHistory(const std::function<std::optional<frames::Document>()>& step);
    void notify(DocumentChange change = {});
    void tellOutOfMemory();

    // A stroke in progress: the document as it was, and the picture its samples paint into in place.
    struct Stroke {
        std::string description;
        frames::Document before;
        int row = 0;
        imaging::Rgba color;
        imaging::PixelPoint last;
        std::shared_ptr<imaging::Image> picture;
    };
    // Ends a stroke still in progress, so that a command never works on its unrecorded pixels.
    void settleStroke();

    Prompter& m_prompter;
    DecodeFunction m_decode;
    ChangeListener m_listener;
    ScaleMemory m_scaleMemory;
    std::optional<Stroke> m_stroke;
    frames::Document m_doc;
    History m_history;
    std::string m_currentFile;
    bool m_compressLargeFrames = false;
};

} // namespace tessarine::editor
