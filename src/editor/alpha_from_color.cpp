// Set Alpha from Color: a colour of the selected frame, or of every frame, becomes transparent.
#include "editor/editor.h"
#include "editor/messages.h"
#include "imaging/pixel_ops.h"

namespace tessarine::editor {

Changes Editor::setAlphaFromColor()
{
    Changes changes;
    const std::optional<std::size_t> row = selectedOrTell(kSelectFrameToSetAlphaMessage);
    if (!row)
        return changes;
    // The top-left pixel is usually the ground of a picture without transparency.
    const AlphaChoice initial { imaging::colorAt(m_doc.frames[*row].picture, 0, 0), 0, false };

    const UndoStep step(*this);
    // Every preview starts again from the pictures as they were, so Cancel restores them exactly.
    const auto apply = [this, &step, row = *row](const AlphaChoice& choice) {
        for (std::size_t i = 0; i < m_doc.frames.size(); ++i) {
            imaging::Image& picture = m_doc.frames[i].picture;
            picture = step.before()[i].picture;
            if (choice.allFrames || i == row)
                imaging::setAlphaFromColor(picture, choice.color, choice.tolerance);
        }
    };
    const std::optional<AlphaChoice> choice = m_prompter.chooseAlphaFromColor(initial, apply);
    if (choice)
        apply(*choice);
    else
        m_doc.frames = step.before();
    changes.repaint = true;
    return changes;
}

} // namespace tessarine::editor
