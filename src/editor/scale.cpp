// Scale: icon sizes made from the selected frame.
#include "editor/editor.h"
#include "editor/messages.h"
#include "imaging/resample.h"

#include <algorithm>
#include <numeric>

namespace tessarine::editor {

namespace {

bool hasSize(const frames::Frame& frame, imaging::PixelSize size)
{
    return frame.width == size.width && frame.height == size.height;
}

} // namespace

Changes Editor::scaleSelected(const std::optional<ScaleChoice>& remembered)
{
    Changes changes;
    if (!m_doc.selectedFrame) {
        m_prompter.tell(kSelectFrameToScaleMessage, MessageIcon::Information);
        return changes;
    }
    const std::optional<ScaleChoice> choice
        = m_prompter.chooseScaleSizes(makeScaleOffer(m_doc.frames, *m_doc.selectedFrame, remembered));
    if (!choice)
        return changes;
    changes.scaleChoice = *choice;
    const UndoStep step(*this);

    frames::FrameList& list = m_doc.frames;
    const frames::Frame& selected = *m_doc.selected();
    std::vector<imaging::PixelSize> sizes;
    for (const imaging::PixelSize size : chosenSizes(*choice)) {
        // The source is that size already, and scaling it to its own size gives it back unchanged.
        if (hasSize(selected, size))
            continue;
        const bool taken = std::any_of(
            list.begin(), list.end(), [&](const frames::Frame& frame) { return hasSize(frame, size); });
        if (!taken || choice->replaceExisting)
            sizes.push_back(size);
    }
    if (sizes.empty())
        return changes;

    const auto sourceAt = static_cast<std::size_t>(*m_doc.selectedFrame);
    std::vector<imaging::Image> scaled
        = imaging::scaleToSizes(list[sourceAt].picture, sizes, { .crisp = choice->crisp });

    // The frames kept, in their order, then the new ones; sorted stably by area as an import sorts, with
    // the source followed to its new place.
    frames::FrameList kept;
    std::size_t sourceInKept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const bool replaced = i != sourceAt
            && std::any_of(sizes.begin(), sizes.end(), [&](auto size) { return hasSize(list[i], size); });
        if (replaced)
            continue;
        if (i == sourceAt)
            sourceInKept = kept.size();
        kept.push_back(std::move(list[i]));
    }
    const std::string sourcePath = kept[sourceInKept].sourcePath; // copied: kept grows below
    for (imaging::Image& image : scaled) {
        if (!image.isNull())
            kept.push_back(frames::Frame::fromImage(std::move(image), sourcePath));
    }
    std::vector<std::size_t> order(kept.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return kept[a].area < kept[b].area; });
    list.clear();
    std::size_t position = 0;
    for (const std::size_t i : order) {
        if (i == sourceInKept)
            position = list.size();
        list.push_back(std::move(kept[i]));
    }

    m_doc.selectedFrame = static_cast<int>(position);
    m_doc.savedFlag = false;
    changes.framesRefresh = true;
    changes.repaint = true;
    return changes;
}

} // namespace tessarine::editor
