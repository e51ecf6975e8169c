// Pictures shown in place of frames' own while an edit is previewed or a stroke goes on.
#pragma once

#include "frames/frame.h"
#include "imaging/image.h"

#include <memory>
#include <utility>
#include <vector>

namespace tessarine::editor {

// The document does not change until an edit is applied: until then the views draw the overlay's picture
// for a frame that has one. A picture here may still be painted into by the stroke that owns it.
class Overlay {
public:
    Overlay() = default;
    // The pictures of shown that are not doc's own, for a preview made on a copy of doc.
    static Overlay between(const frames::Document& doc, const frames::Document& shown);

    bool empty() const { return m_pictures.empty(); }
    // The picture shown in place of the frame at row, or nullptr when the frame shows its own.
    const imaging::Image* at(int row) const;
    // The picture shown for frame at row: the overlay's, else the frame's own.
    const imaging::Image& shown(const frames::Frame& frame, int row) const
    {
        const imaging::Image* over = at(row);
        return over != nullptr ? *over : frame.picture();
    }
    // frames as shown: each with the overlay's picture where there is one (the vector dropped).
    frames::FrameList shownFrames(const frames::FrameList& frames) const;

    // The frame at row shows picture, which must not be null.
    void show(int row, std::shared_ptr<const imaging::Image> picture);

private:
    std::vector<std::pair<int, std::shared_ptr<const imaging::Image>>> m_pictures;
};

} // namespace tessarine::editor
