// The Scale dialog's offer: which sizes exist, which would be enlarged, which are ticked.
#include "editor/scale_offer.h"

#include <algorithm>

namespace tessarine::editor {

bool ScaleOffer::isExisting(imaging::PixelSize size) const
{
    return std::find(existing.begin(), existing.end(), size) != existing.end();
}

bool ScaleOffer::isEnlarged(imaging::PixelSize size) const
{
    // The fitted picture grows only when both sides of the target exceed the source's.
    return size.width > source.width && size.height > source.height;
}

ScaleOffer makeScaleOffer(
    const frames::FrameList& frames, int source, const std::optional<ScaleChoice>& remembered)
{
    ScaleOffer offer;
    const frames::Frame& frame = frames.at(static_cast<std::size_t>(source));
    offer.source = { frame.width(), frame.height() };
    offer.picture = frame.picture();
    for (const frames::Frame& each : frames)
        offer.existing.push_back({ each.width(), each.height() });
    if (remembered) {
        offer.preset = *remembered;
        return offer;
    }
    for (const int size : kFirstScaleSizes) {
        if (!offer.isEnlarged({ size, size }))
            offer.preset.sizes.push_back(size);
    }
    return offer;
}

std::vector<imaging::PixelSize> chosenSizes(const ScaleChoice& choice)
{
    std::vector<imaging::PixelSize> sizes;
    const auto add = [&](imaging::PixelSize size) {
        const bool valid = frames::isValidFrameSide(size.width) && frames::isValidFrameSide(size.height);
        if (valid && std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    };
    for (const int size : choice.sizes)
        add({ size, size });
    if (choice.custom)
        add(*choice.custom);
    return sizes;
}

} // namespace tessarine::editor
