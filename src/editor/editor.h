// The commands as flows over the document: New, Open / Add from File, Delete, Save / Save As, Scale, End, and
// the selection the strip asks for. The only writer of the document.
#pragma once

#include "editor/prompter.h"
#include "editor/scale_offer.h"
#include "frames/frame.h"
#include "frames/import_rules.h"
#include "imaging/decode_result.h"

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
    // Frames were added or replaced in place: size the strip from the largest frame, show the frame count.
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
    // Starts over from doc, as if it had been loaded (tests set up documents with it).
    void resetDocument(frames::Document doc) { m_doc = std::move(doc); }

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

private:
    // Open's first step: asks about unsaved frames and clears the list. False when Open must stop.
    bool startOpen(Changes& changes);
    void loadFiles(const std::vector<std::string>& paths, Changes& changes);
    // Whether the file at path may become a frame; asks and tells as needed. Stops the loop by
    // returning Stop; ScaleDown: the user wants it fitted into the frame limit first.
    enum class Verdict { Accept, ScaleDown, Skip, Stop };
    Verdict judge(const std::string& path, const imaging::DecodeResult& decoded);

    Prompter& m_prompter;
    DecodeFunction m_decode;
    frames::Document m_doc;
    std::string m_savePath;
    bool m_compressLargeFrames = false;
};

} // namespace tessarine::editor
