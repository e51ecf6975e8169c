// The zoom: an offset in percent from 100, the ZoomBox items, the wheel rule and the status-bar text.
#pragma once

#include <QString>

#include <array>

namespace tessarine::views {

struct ZoomItem {
    const char* text;
    float offset;
};

inline constexpr std::array<ZoomItem, 7> kZoomItems { {
    { "1000%", 900.0f },
    { "500%", 400.0f },
    { "200%", 100.0f },
    { "150%", 50.0f },
    { "100%", 0.0f },
    { "50%", -50.0f },
    { "25%", -75.0f },
} };
inline constexpr int kDefaultZoomItem = 4; // "100%"
// The item after the zooms: the zoom that shows the whole frame in the preview.
inline constexpr char kFitItemText[] = "Fit";
inline constexpr float kWheelStep = 50.0f; // above 100 %
inline constexpr int kWheelNotch = 120; // angle delta of one notch, in eighths of a degree
// Below 100 % the steps are these offsets, down to 25 % and no further.
inline constexpr std::array<float, 3> kReducedZoomOffsets { -25.0f, -50.0f, -75.0f };

// "150%": the nearest integer to 100 + offset, halves to even.
QString zoomText(float zoomOffset);

// The offset a ZoomBox item's text gives: every "%" and " " removed, read as a decimal integer, minus
// 100 ("150%" gives 50). Text that does not read as an integer counts as 0.
float zoomOffsetFromText(const QString& text);

// The offset one step in (direction > 0) or out (direction < 0) gives: 50 points above 100 %, the reduced
// offsets below; out stops at 100 % on the way down and at the lowest reduced offset.
float zoomStep(float zoomOffset, int direction);

// The offset after one wheel event with the given angle delta: whole notches only (truncated toward
// zero), at most one step per event.
float wheelZoomStep(float zoomOffset, int angleDelta);

} // namespace tessarine::views
