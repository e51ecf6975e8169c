// The zoom: an offset in percent from 100, the ZoomBox items, the wheel rule and the status-bar text.
#pragma once

#include <QString>

#include <array>

namespace tessarine::views {

struct ZoomItem {
    const char* text;
    float offset;
};

inline constexpr std::array<ZoomItem, 5> kZoomItems { {
    { "1000%", 900.0f },
    { "500%", 400.0f },
    { "200%", 100.0f },
    { "150%", 50.0f },
    { "100%", 0.0f },
} };
inline constexpr int kDefaultZoomItem = 4; // "100%"
inline constexpr float kWheelStep = 50.0f;
inline constexpr int kWheelNotch = 120; // angle delta of one notch, in eighths of a degree
inline constexpr float kLowestWheelZoomOffset = 0.0f; // the wheel zooms out to 100 % and no further

// "150%": the nearest integer to 100 + offset, halves to even.
QString zoomText(float zoomOffset);

// The offset a ZoomBox item's text gives: every "%" and " " removed, read as a decimal integer, minus
// 100 ("150%" gives 50). Text that does not read as an integer counts as 0.
float zoomOffsetFromText(const QString& text);

// The offset after one wheel event with the given angle delta: whole notches only (truncated toward
// zero), at most one step per event, and down only while the offset is above the lowest.
float wheelZoomStep(float zoomOffset, int angleDelta);

} // namespace tessarine::views
