// The Storage dialog's flow and Add Legacy Copies.
#include "editor/storage.h"

#include "editor/messages.h"
#include "editor/scale.h"
#include "frames/icon_export.h"

namespace tessarine::editor {

void StorageEdits::chooseStorage()
{
    m_editor.settle();
    const frames::Document& doc = m_editor.document();
    const frames::Frame* frame = doc.selected();
    if (frame == nullptr) {
        m_editor.prompter().tell(kSelectFrameToStoreMessage, MessageIcon::Information);
        return;
    }
    const int row = *doc.selectedIndex();
    const frames::Storage current = frames::storageOf(*frame, m_saver.pngFromWidth());
    const std::optional<frames::Storage> chosen
        = m_editor.prompter().chooseStorage(current, frame->width(), frame->height());
    // Choosing what the frame has already changes nothing, not even a frame that follows the default.
    if (chosen && *chosen != current)
        m_editor.apply("Storage", [&](frames::Document& edited) { return edited.setStorage(row, *chosen); });
}

void StorageEdits::addLegacyCopies()
{
    m_editor.settle();
    const frames::FrameList copies
        = frames::legacyCopies(m_editor.document().frames(), m_saver.pngFromWidth());
    if (copies.empty()) {
        m_editor.prompter().tell(kNoLegacyCopiesMessage, MessageIcon::Information);
        return;
    }
    // Refused as a whole, as an import past the most frames an icon holds is.
    std::vector<imaging::PixelSize> sizes;
    for (const frames::Frame& copy : copies)
        sizes.push_back({ copy.width(), copy.height() });
    if (refuseNewFrames(m_editor.prompter(), m_editor.document().frames(), sizes, {}))
        return;
    m_editor.apply("Add Legacy Copies",
        [&](frames::Document& doc) {
            frames::FrameList all = doc.frames();
            std::optional<int> selected = doc.selectedIndex();
            // The copies go after the frames of their area (the sort is stable), so the selected frame
            // moves down by the copies of smaller areas.
            if (selected) {
                const std::int64_t area = doc.at(*selected).area();
                for (const frames::Frame& copy : copies)
                    *selected += copy.area() < area ? 1 : 0;
            }
            all.insert(all.end(), copies.begin(), copies.end());
            frames::sortFramesByArea(all);
            doc = frames::Document(std::move(all), selected);
            return true;
        },
        { true, false });
}

} // namespace tessarine::editor
