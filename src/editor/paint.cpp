// The painting tools' strokes and fill on the selected frame.
#include "editor/editor.h"

namespace tessarine::editor {

namespace {

bool inside(const imaging::Image& picture, imaging::PixelPoint p)
{
    return p.x >= 0 && p.y >= 0 && p.x < picture.width() && p.y < picture.height();
}

Changes repaint()
{
    Changes changes;
    changes.repaint = true;
    return changes;
}

} // namespace

bool Editor::beginStroke(std::string_view, imaging::PixelPoint at, imaging::Rgba color)
{
    const frames::Frame* frame = m_doc.selected();
    if (m_stroke || frame == nullptr || !inside(frame->picture, at))
        return false;
    const auto row = static_cast<std::size_t>(*m_doc.selectedFrame);
    m_stroke = Stroke { { m_doc.frames, m_doc.selectedFrame, 0 }, row, color, at };
    imaging::paintSegment(m_doc.frames[row].picture, at, at, color);
    return true;
}

Changes Editor::continueStroke(imaging::PixelPoint to)
{
    if (!m_stroke)
        return {};
    const imaging::PixelBox changed
        = imaging::paintSegment(m_doc.frames[m_stroke->row].picture, m_stroke->last, to, m_stroke->color);
    m_stroke->last = to;
    return changed.empty() ? Changes {} : repaint();
}

Changes Editor::endStroke()
{
    if (!m_stroke)
        return {};
    Stroke stroke = std::move(*m_stroke);
    m_stroke.reset();
    if (stroke.before.frames[stroke.row].picture == m_doc.frames[stroke.row].picture)
        return {};
    m_doc.savedFlag = false;
    m_history.record(std::move(stroke.before));
    return repaint();
}

Changes Editor::fillSelected(imaging::PixelPoint at, imaging::Rgba color, int tolerance)
{
    const frames::Frame* frame = m_doc.selected();
    if (m_stroke || frame == nullptr || !inside(frame->picture, at))
        return {};
    const UndoStep step(*this);
    imaging::floodFill(
        m_doc.frames[static_cast<std::size_t>(*m_doc.selectedFrame)].picture, at, color, tolerance);
    return repaint();
}

} // namespace tessarine::editor
