// Scale: icon sizes made from the selected frame.
#include "editor/editor.h"
#include "editor/messages.h"
#include "frames/size_rules.h"
#include "imaging/resample.h"

#include <algorithm>
#include <numeric>

namespace tessarine::editor {

namespace {

bool hasSize(const frames::Frame& frame, imaging::PixelSize size)
{
    return frame.width() == size.width && frame.height() == size.height;
}

} // namespace

std::optional<ScaleChoice> Editor::scaleSelected(const std::optional<ScaleChoice>& remembered)
{
    if (m_doc.selected() == nullptr) {
        m_prompter.tell(kSelectFrameToScaleMessage, MessageIcon::Information);
        return std::nullopt;
    }
    const int sourceAt = *m_doc.selectedIndex();
    const std::optional<ScaleChoice> choice
        = m_prompter.chooseScaleSizes(makeScaleOffer(m_doc.frames(), sourceAt, remembered));
    if (!choice)
        return std::nullopt;

    const frames::FrameList& list = m_doc.frames();
    const frames::Frame& selected = list[static_cast<std::size_t>(sourceAt)];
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
    if (sizes.empty()) {
        m_prompter.tell(kNothingToScaleMessage, MessageIcon::Information);
        return choice;
    }

    apply("Scale",
        [&](frames::Document& doc) {
            imaging::ScaledImages scaled = imaging::scaleToSizes(
                selected.picture(), sizes, { .crisp = choice->crisp, .limits = frames::kScaleLimits });
            if (!scaled) {
                m_prompter.tell(kScaleFailedMessage, MessageIcon::Error, scaleReason(scaled.failure()));
                return false;
            }
            // The frames kept, in their order, then the new ones; sorted stably by area as an import
            // sorts, with the source followed to its new place.
            frames::FrameList kept;
            std::size_t sourceInKept = 0;
            for (std::size_t i = 0; i < list.size(); ++i) {
                const bool isSource = i == static_cast<std::size_t>(sourceAt);
                const bool replaced = !isSource && std::any_of(sizes.begin(), sizes.end(), [&](auto size) {
                    return hasSize(list[i], size);
                });
                if (replaced)
                    continue;
                if (isSource)
                    sourceInKept = kept.size();
                kept.push_back(list[i]);
            }
            for (imaging::Image& image : std::move(scaled).value())
                kept.push_back(selected.withPicture(std::move(image)));
            std::vector<std::size_t> order(kept.size());
            std::iota(order.begin(), order.end(), std::size_t { 0 });
            std::stable_sort(order.begin(), order.end(),
                [&](std::size_t a, std::size_t b) { return kept[a].area() < kept[b].area(); });
            frames::FrameList sorted;
            std::size_t position = 0;
            for (const std::size_t i : order) {
                if (i == sourceInKept)
                    position = sorted.size();
                sorted.push_back(std::move(kept[i]));
            }
            doc = frames::Document(std::move(sorted), static_cast<int>(position));
            return true;
        },
        { true, false });
    return choice;
}

} // namespace tessarine::editor
