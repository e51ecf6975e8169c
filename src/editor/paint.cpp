// The painting tools' strokes and fill on the selected frame.
#include "editor/editor.h"

#include <new>

namespace tessarine::editor {

namespace {

bool inside(const imaging::Image& picture, imaging::PixelPoint p)
{
    return p.x >= 0 && p.y >= 0 && p.x < picture.width() && p.y < picture.height();
}

} // namespace

bool Editor::beginStroke(std::string_view description, imaging::PixelPoint at, imaging::Rgba color)
{
    const frames::Frame* frame = m_doc.selected();
    if (m_stroke || frame == nullptr || !inside(frame->picture(), at))
        return false;
    const int row = *m_doc.selectedIndex();
    try {
        // The one copy a stroke makes. Its samples paint into it in place, so a sample costs its line
        // whatever the frame's size; until the stroke ends only the shown document holds it, and no
        // step of the history.
        auto picture = std::make_shared<imaging::Image>(frame->picture());
        frames::Document shown = m_doc;
        shown.replacePicture(row, frames::SharedPicture(picture));
        m_stroke = Stroke { std::string(description), m_doc, row, color, at, std::move(picture) };
        m_doc = std::move(shown);
    } catch (const std::bad_alloc&) {
        m_stroke.reset();
        tellOutOfMemory();
        return false;
    }
    imaging::paintSegment(*m_stroke->picture, at, at, color);
    notify({ .strokePixels = true });
    return true;
}

void Editor::continueStroke(imaging::PixelPoint to)
{
    if (!m_stroke)
        return;
    const imaging::PixelBox changed
        = imaging::paintSegment(*m_stroke->picture, m_stroke->last, to, m_stroke->color);
    m_stroke->last = to;
    if (!changed.empty())
        notify({ .strokePixels = true });
}

void Editor::endStroke()
{
    if (!m_stroke)
        return;
    Stroke stroke = std::move(*m_stroke);
    m_stroke.reset();
    // The shown document was never recorded: the step goes from the document as it was.
    m_doc = std::move(stroke.before);
    const frames::SharedPicture painted = std::move(stroke.picture);
    if (!apply(stroke.description,
            [&](frames::Document& doc) { return doc.replacePicture(stroke.row, painted); }))
        notify();
}

void Editor::settleStroke()
{
    if (m_stroke)
        endStroke();
}

void Editor::fillSelected(imaging::PixelPoint at, imaging::Rgba color, int tolerance)
{
    const frames::Frame* frame = m_doc.selected();
    if (m_stroke || frame == nullptr || !inside(frame->picture(), at))
        return;
    const int row = *m_doc.selectedIndex();
    apply("Fill", [&](frames::Document& doc) {
        imaging::Image picture = doc.at(row).picture();
        return !imaging::floodFill(picture, at, color, tolerance).empty()
            && doc.replacePicture(row, std::move(picture));
    });
}

} // namespace tessarine::editor
