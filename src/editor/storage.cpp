// How frames are stored: the Storage dialog for the selected frame, and Add Legacy Copies.
#include "editor/editor.h"
#include "editor/messages.h"
#include "frames/icon_export.h"

namespace tessarine::editor {

int Editor::pngFromWidth() const
{
    return m_compressLargeFrames ? kCompressFromWidth : 0;
}

void Editor::chooseStorage()
{
    settleStroke();
    const frames::Frame* frame = m_doc.selected();
    if (frame == nullptr) {
        m_prompter.tell(kSelectFrameToStoreMessage, MessageIcon::Information);
        return;
    }
    const int row = *m_doc.selectedIndex();
    const std::optional<frames::Storage> chosen = m_prompter.chooseStorage(
        frames::storageOf(*frame, pngFromWidth()), frame->width(), frame->height());
    // Choosing what the frame already has changes nothing, not even a frame that follows the default.
    if (chosen && *chosen != frames::storageOf(*frame, pngFromWidth()))
        apply("Storage", [&](frames::Document& doc) { return doc.setStorage(row, *chosen); });
}

void Editor::addLegacyCopies()
{
    settleStroke();
    const frames::FrameList copies = frames::legacyCopies(m_doc.frames(), pngFromWidth());
    if (copies.empty()) {
        m_prompter.tell(kNoLegacyCopiesMessage, MessageIcon::Information);
        return;
    }
    apply(
        "Add Legacy Copies",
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
