// The zoom: an offset in percent from 100, the ZoomBox items and the status-bar text.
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

// "150%": the nearest integer to 100 + offset, halves to even.
QString zoomText(float zoomOffset);

} // namespace tessarine::views
