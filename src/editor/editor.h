// The commands as flows over the document: New, Open / Add from File, Delete, Save / Save As, End.
#pragma once

#include "editor/prompter.h"
#include "frames/frame.h"

#include <optional>
#include <string>
#include <vector>

namespace tessarine::editor {

// What a command changed, for the shell to show.
struct Changes {
    bool repaint = false; // repaint both views
    // An import finished with frames in the list: apply StripWidth to the panes, set the zoom back to
    // 100 %, show "Frames: n" and the zoom text.
    bool importRefresh = false;
    std::optional<std::string> savedFileName; // status field 0 after a successful save
};

enum class EndDecision { Quit, Stay };

class Editor {
public:
    explicit Editor(Prompter& prompter);

    const frames::Document& document() const { return m_doc; }
    frames::Document& document() { return m_doc; }
    const std::string& savePath() const { return m_savePath; }

    Changes newDocument(); // command 0
    Changes importImages(bool append); // command 1 (false), command 2 (true)
    Changes addFiles(const std::vector<std::string>& paths); // files dropped on the window
    Changes deleteSelected(); // command 6
    Changes saveIcon(bool saveAs); // commands 3 (false) and 4 (true)
    // End and the window's close box; asks when there are unsaved frames. Fills changes when it saved.
    EndDecision endProgram(Changes& changes);

private:
    Prompter& m_prompter;
    frames::Document m_doc;
    std::string m_savePath;
};

} // namespace tessarine::editor
