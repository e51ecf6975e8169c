// Shift: the selected frame's picture moved by whole pixels.
#include "editor/editor.h"
#include "editor/messages.h"
#include "imaging/pixel_ops.h"

namespace tessarine::editor {

Changes Editor::shiftFrame()
{
    Changes changes;
    const std::optional<std::size_t> selected = selectedOrTell(kSelectFrameToShiftMessage);
    if (!selected)
        return changes;
    const std::size_t row = *selected;

    const UndoStep step(*this);
    // Always from the picture as it was, so Cancel restores it exactly.
    const auto apply = [this, &step, row](const ShiftChoice& choice) {
        m_doc.frames[row].picture
            = imaging::shifted(step.before()[row].picture, choice.dx, choice.dy, choice.wrap);
    };
    const std::optional<ShiftChoice> choice
        = m_prompter.chooseShift(m_doc.frames[row].width, m_doc.frames[row].height, apply);
    if (choice)
        apply(*choice);
    else
        m_doc.frames[row].picture = step.before()[row].picture;
    changes.repaint = true;
    return changes;
}

} // namespace tessarine::editor
