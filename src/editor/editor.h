// The commands as flows over the document: New, Open / Add from File, Delete, Save / Save As, End.
#pragma once

#include "editor/prompter.h"
#include "frames/frame.h"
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
    // An import finished with frames in the list: apply StripWidth to the panes, set the zoom back to
    // 100 %, show "Frames: n" and the zoom text.
    bool importRefresh = false;
    std::optional<std::string> savedFileName; // status field 0 after a successful save

    // Whether the command wrote the icon file.
    bool saved() const { return savedFileName.has_value(); }
};

enum class EndDecision { Quit, Stay };

// Reads one image file; a width or height above 512 must give DecodeError::TooLarge.
using DecodeFunction = std::function<imaging::DecodeResult(const std::filesystem::path&)>;

// The open dialog's filters; the first is selected when it opens.
extern const std::array<FileFilter, 5> kOpenFilters;
extern const std::array<FileFilter, 1> kSaveFilters;

// The text after the last '/' or '\\' of path (all of it when it has neither).
std::string_view fileNamePart(std::string_view path);

class Editor {
public:
    // decode reads every imported file, once; tests pass their own to count or fake decodes.
    explicit Editor(Prompter& prompter, DecodeFunction decode = {});

    const frames::Document& document() const { return m_doc; }
    frames::Document& document() { return m_doc; }
    const std::string& savePath() const { return m_savePath; }

    Changes newDocument(); // command 0
    Changes importImages(bool append); // command 1 (false), command 2 (true)
    Changes addFiles(const std::vector<std::string>& paths); // files dropped on the window
    Changes deleteSelected(); // command 6
    // Commands 3 (false) and 4 (true). Changes::saved() tells whether the file was written; a cancelled
    // dialog changes nothing and is not a success.
    Changes saveIcon(bool saveAs);
    // End and the window's close box; asks when there are unsaved frames. Fills changes when it saved.
    EndDecision endProgram(Changes& changes);

private:
    void loadFiles(const std::vector<std::string>& paths, Changes& changes);
    // Whether the file at path may become a frame; asks and tells as needed. Stops the loop by
    // returning Stop.
    enum class Verdict { Accept, Skip, Stop };
    Verdict judge(const std::string& path, const imaging::DecodeResult& decoded);

    Prompter& m_prompter;
    DecodeFunction m_decode;
    frames::Document m_doc;
    std::string m_savePath;
};

} // namespace tessarine::editor
