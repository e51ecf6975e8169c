// Which frame of an icon Windows draws where: the places, the sizes they ask for, and the rule that picks.
#pragma once

#include "imaging/pixel_ops.h"
#include "imaging/resample.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tessarine::check {

// Display scaling, in percent, in the order every listing uses.
inline constexpr std::array<int, 4> kDisplayScales { 100, 125, 150, 200 };

struct WindowsPlace {
    std::string_view name;
    std::array<int, kDisplayScales.size()> sizes; // the square size asked for at each of kDisplayScales
};

// Title bar, taskbar and Start sizes and the choice rule come from Microsoft's app-icon construction
// guidance (learn.microsoft.com/windows/apps/design/style/iconography/app-icon-construction); Explorer's
// views are their 96-DPI sizes (16, 48, 96, 256) scaled, except extra large, which stays 256.
inline constexpr std::array<WindowsPlace, 7> kWindowsPlaces { {
    { "title bar", { 16, 20, 24, 32 } },
    { "taskbar", { 24, 30, 36, 48 } },
    { "start menu", { 32, 40, 48, 64 } },
    { "explorer small", { 16, 20, 24, 32 } },
    { "explorer medium", { 48, 60, 72, 96 } },
    { "explorer large", { 96, 120, 144, 192 } },
    { "explorer extra large", { 256, 256, 256, 256 } },
} };

// Microsoft's minimum set of frames for an application icon.
inline constexpr std::array<int, 5> kMinimumSizes { 16, 24, 32, 48, 256 };

// The grounds icons are judged and shown on: the Windows 11 taskbar in light mode (#F3F3F3) and in dark
// mode (#202020), without the translucency effect.
inline constexpr imaging::Rgb kLightTaskbar { 243, 243, 243 };
inline constexpr imaging::Rgb kDarkTaskbar { 32, 32, 32 };

enum class FrameFit { Exact, ScaledDown, ScaledUp };

struct FrameChoice {
    int frame = 0; // position in the list of frame sizes given
    FrameFit fit = FrameFit::Exact;

    bool operator==(const FrameChoice&) const = default;
};

// Windows' rule for a place asking for size x size: the frame of exactly that size; otherwise the next
// larger frame, scaled down; otherwise the largest frame, scaled up. A frame counts by its longer side, and
// of equal sides a square frame wins, then the first. Nothing for an empty list.
std::optional<FrameChoice> chooseFrame(std::span<const imaging::PixelSize> frames, int size);

// One place at one scale, and the frame Windows draws there.
struct PlaceUse {
    int place = 0; // position in kWindowsPlaces
    int scale = 0; // position in kDisplayScales
    int size = 0; // the square size asked for
    FrameChoice choice;
};

// Every place at every scale, in table order (places, then scales); empty for an empty list.
std::vector<PlaceUse> windowsUses(std::span<const imaging::PixelSize> frames);

} // namespace tessarine::check
