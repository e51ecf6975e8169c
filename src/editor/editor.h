// The commands as flows over the document: New, Open / Add from File, Delete, Save / Save As, Scale, End,
// the edits of a frame's pixels, Undo / Redo, and the selection the strip asks for. The only writer of the
// document.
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine::editor {

// What a command changed, for the shell to show.
struct Changes {
    bool repaint = false; // repaint both views
    // An import finished with frames in the list: size the strip from the largest frame, set the zoom
    // back to 100 %, show the frame count and the zoom text.
    bool importRefresh = false;
    // Frames were added or replaced in place (or Undo / Redo brought others back): size the strip from the
    // largest frame, show the frame count.
    bool framesRefresh = false;
    std::optional<std::string> savedFileName; // for the status bar after a successful save
    std::optional<ScaleChoice> scaleChoice; // accepted in the Scale dialog, for the shell to remember

    // Whether the command wrote the icon file.
    bool saved() const { return savedFileName.has_value(); }
};

enum class EndDecision { Quit, Stay };

// With Compress Large Frames on, frames at least this wide are saved as PNG entries.
inline constexpr int kCompressFromWidth = 256;

// Reads one file for import (frames::decodeForImport unless a test fakes it).
using DecodeFunction = std::function<frames::DecodedFile(const std::filesystem::path&)>;

// The open dialog's filters; the first is selected when it opens.
extern const std::array<FileFilter, 5> kOpenFilters;
extern const std::array<FileFilter, 1> kSaveFilters;

class Editor {
public:
    // decode reads every imported file, once; tests pass their own to count or fake decodes.
    explicit Editor(Prompter& prompter, DecodeFunction decode = {});

    const frames::Document& document() const { return m_doc; }
    const std::string& savePath() const { return m_savePath; }
    // Starts over from doc, as if it had been loaded (tests set up documents with it); a fresh history.
    void resetDocument(frames::Document doc);

    Changes newDocument();
    Changes importImages(bool append); // Open (false) and Add from File (true)
    Changes addFiles(const std::vector<std::string>& paths); // files dropped on the window
    // Open with paths in place of the dialog's choice: files named when the program starts.
    Changes openFiles(const std::vector<std::string>& paths);
    Changes deleteSelected();
    // A click in the strip asks for the frame at row; nothing changes for a row outside the list.
    Changes selectFrame(int row);
    // Save (false) and Save As (true). Changes::saved() tells whether the file was written; a cancelled
    // dialog changes nothing and is not a success.
    Changes saveIcon(bool saveAs);
    // Scale: new sizes made from the selected frame, which stays selected. The dialog opens with
    // remembered ticked (the first-time sizes without one). Defined in scale.cpp.
    Changes scaleSelected(const std::optional<ScaleChoice>& remembered);
    // Compress Large Frames: whether later saves store wide frames as PNG. Off until the shell says.
    bool compressLargeFrames() const { return m_compressLargeFrames; }
    void setCompressLargeFrames(bool on) { m_compressLargeFrames = on; }
    // End and the window's close box; asks when there are unsaved frames. Fills changes when it saved.
    EndDecision endProgram(Changes& changes);

    // Edits of the selected frame's pixels; each tells the user to select a frame when none is.
    Changes pasteFromFile(); // a picture file scaled into the frame
    Changes setAlphaFromColor(); // the selected frame, or every frame
    Changes shiftFrame();

    // The painting tools on the selected frame (paint.cpp). A stroke shows in the document as it goes and
    // becomes one step named description when it ends; a press outside the frame, or with no frame
    // selected, starts none (false). Pencil and Eraser strokes paint color exactly, without blending.
    bool beginStroke(std::string_view description, imaging::PixelPoint at, imaging::Rgba color);
    // The gap-free line from the stroke's last point to `to`, which may lie outside the frame.
    Changes continueStroke(imaging::PixelPoint to);
    Changes endStroke();
    bool strokeActive() const { return m_stroke.has_value(); }
    // Fill: the area of pixels matching the one at `at` takes color; one step when anything changed.
    Changes fillSelected(imaging::PixelPoint at, imaging::Rgba color, int tolerance);

    Changes undo();
    Changes redo();
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    // Pixel bytes the history holds, and its bound (History::kDefaultLimit unless a test sets another).
    std::size_t historyBytes() const { return m_history.bytes(); }
    void setHistoryLimit(std::size_t bytes) { m_history.setLimit(bytes); }

    // Joins the history: made before a change of the frames, it makes the change one step that Undo
    // reverses (selection included) when it goes out of scope; when the frames are as before, it records
    // nothing. A recorded step leaves the document unsaved.
    class UndoStep {
    public:
        explicit UndoStep(Editor& editor);
        ~UndoStep();
        UndoStep(const UndoStep&) = delete;
        UndoStep& operator=(const UndoStep&) = delete;

        // The frames as they were when the step began.
        const frames::FrameList& before() const { return m_before.frames; }

    private:
        Editor& m_editor;
        Snapshot m_before;
    };

private:
    // Open's first step: asks about unsaved frames and clears the list. False when Open must stop.
    bool startOpen(Changes& changes);
    void loadFiles(const std::vector<std::string>& paths, Changes& changes);
    // Whether the file at path may become a frame; asks and tells as needed. Stops the loop by
    // returning Stop; ScaleDown: the user wants it fitted into the frame limit first.
    enum class Verdict { Accept, ScaleDown, Skip, Stop };
    Verdict judge(const std::string& path, const imaging::DecodeResult& decoded);
    // The selected frame's position; with none selected, tells message with the information icon.
    std::optional<std::size_t> selectedOrTell(std::string_view message);

    struct Stroke {
        Snapshot before;
        std::size_t row = 0;
        imaging::Rgba color;
        imaging::PixelPoint last;
    };

    Prompter& m_prompter;
    DecodeFunction m_decode;
    std::optional<Stroke> m_stroke;
    frames::Document m_doc;
    History m_history;
    std::string m_savePath;
    bool m_compressLargeFrames = false;
};

} // namespace tessarine::editor
