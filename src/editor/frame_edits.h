// The edits of the selected frame: Delete, and the edits of its pixels (Paste from File, Set Alpha from
// Color, Shift), each previewed as an overlay while its dialog is open.
#pragma once

#include "editor/editor.h"

#include <functional>
#include <optional>
#include <string_view>

namespace tessarine::editor {

class FrameEdits {
public:
    explicit FrameEdits(Editor& editor)
        : m_editor(editor)
    {
    }

    void deleteSelected();
    // Each tells the user to select a frame when none is.
    void pasteFromFile(); // a picture file scaled into the frame
    void setAlphaFromColor(); // the selected frame, or every frame
    void shiftFrame();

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

    Editor& m_editor;
};

} // namespace tessarine::editor
