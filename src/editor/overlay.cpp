// The pictures shown over the document until an edit is applied.
#include "editor/overlay.h"

#include <algorithm>

namespace tessarine::editor {

Overlay Overlay::between(const frames::Document& doc, const frames::Document& shown)
{
    Overlay overlay;
    const int count = std::min(doc.count(), shown.count());
    for (int row = 0; row < count; ++row) {
        if (&doc.at(row).picture() != &shown.at(row).picture())
            overlay.show(row, shown.at(row).sharedPicture());
    }
    return overlay;
}

const imaging::Image* Overlay::at(int row) const
{
    const auto it = std::find_if(
        m_pictures.begin(), m_pictures.end(), [row](const auto& entry) { return entry.first == row; });
    return it != m_pictures.end() ? it->second.get() : nullptr;
}

frames::FrameList Overlay::shownFrames(const frames::FrameList& frames) const
{
    frames::FrameList shown = frames;
    for (const auto& [row, picture] : m_pictures) {
        if (row >= 0 && row < static_cast<int>(shown.size())) {
            frames::Frame& frame = shown[static_cast<std::size_t>(row)];
            frame = frames::Frame(picture, frame.sourcePath()).withHotspot(frame.hotspot());
        }
    }
    return shown;
}

void Overlay::show(int row, std::shared_ptr<const imaging::Image> picture)
{
    const auto it = std::find_if(
        m_pictures.begin(), m_pictures.end(), [row](const auto& entry) { return entry.first == row; });
    if (it != m_pictures.end())
        it->second = std::move(picture);
    else
        m_pictures.emplace_back(row, std::move(picture));
}

} // namespace tessarine::editor
