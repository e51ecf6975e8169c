// The choice of frame for each place Windows shows an icon.
#include "check/windows_use.h"

#include <algorithm>

namespace tessarine::check {

namespace {

int longerSide(const imaging::PixelSize& size)
{
    return std::max(size.width, size.height);
}

// Whether a is the better candidate of two frames of the same longer side.
bool preferredOver(const imaging::PixelSize& a, const imaging::PixelSize& b)
{
    return a.width == a.height && b.width != b.height;
}

} // namespace

std::optional<FrameChoice> chooseFrame(std::span<const imaging::PixelSize> frames, int size)
{
    std::optional<int> exact;
    std::optional<int> larger; // the smallest above size
    std::optional<int> largest;
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        const imaging::PixelSize& frame = frames[static_cast<std::size_t>(i)];
        const int side = longerSide(frame);
        const auto better = [&](const std::optional<int>& best) {
            if (!best)
                return true;
            const imaging::PixelSize& other = frames[static_cast<std::size_t>(*best)];
            const int otherSide = longerSide(other);
            return side == otherSide ? preferredOver(frame, other) : false;
        };
        if (side == size && better(exact))
            exact = i;
        if (side > size
            && (!larger || side < longerSide(frames[static_cast<std::size_t>(*larger)]) || better(larger)))
            larger = i;
        if (!largest || side > longerSide(frames[static_cast<std::size_t>(*largest)]) || better(largest))
            largest = i;
    }
    if (exact)
        return FrameChoice { *exact, FrameFit::Exact };
    if (larger)
        return FrameChoice { *larger, FrameFit::ScaledDown };
    if (largest)
        return FrameChoice { *largest, FrameFit::ScaledUp };
    return std::nullopt;
}

std::vector<PlaceUse> windowsUses(std::span<const imaging::PixelSize> frames)
{
    std::vector<PlaceUse> uses;
    if (frames.empty())
        return uses;
    for (int place = 0; place < static_cast<int>(kWindowsPlaces.size()); ++place)
        for (int scale = 0; scale < static_cast<int>(kDisplayScales.size()); ++scale) {
            const int size
                = kWindowsPlaces[static_cast<std::size_t>(place)].sizes[static_cast<std::size_t>(scale)];
            uses.push_back({ place, scale, size, *chooseFrame(frames, size) });
        }
    return uses;
}

} // namespace tessarine::check
