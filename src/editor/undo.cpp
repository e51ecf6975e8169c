// Undo, Redo and the step every change of the frames makes.
#include "editor/editor.h"

namespace tessarine::editor {

namespace {

bool sameFrames(const frames::FrameList& a, const frames::FrameList& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].sourcePath != b[i].sourcePath || a[i].picture != b[i].picture)
            return false;
    }
    return true;
}

// Another set of frames may be back: the strip and the frame count follow.
Changes afterStep()
{
    Changes changes;
    changes.repaint = true;
    changes.framesRefresh = true;
    return changes;
}

} // namespace

Editor::UndoStep::UndoStep(Editor& editor)
    : m_editor(editor)
    , m_before { editor.m_doc.frames, editor.m_doc.selectedFrame, 0 }
{
}

Editor::UndoStep::~UndoStep()
{
    frames::Document& doc = m_editor.m_doc;
    if (sameFrames(doc.frames, m_before.frames))
        return;
    doc.savedFlag = false;
    m_editor.m_history.record(std::move(m_before));
}

Changes Editor::undo()
{
    return m_history.undo(m_doc) ? afterStep() : Changes {};
}

Changes Editor::redo()
{
    return m_history.redo(m_doc) ? afterStep() : Changes {};
}

} // namespace tessarine::editor
