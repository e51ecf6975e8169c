// Zoom text, ZoomBox items and wheel steps.
#include "views/zoom.h"

#include <cmath>

namespace tessarine::views {

QString zoomText(float zoomOffset)
{
    const float percent = std::nearbyint(100.0f + zoomOffset); // default rounding mode: halves to even
    return QString::number(static_cast<long long>(percent)) + QLatin1Char('%');
}

float zoomOffsetFromText(const QString& text)
{
    QString digits = text;
    digits.remove(QLatin1Char('%')).remove(QLatin1Char(' '));
    return static_cast<float>(digits.toInt()) - 100.0f;
}

float wheelZoomStep(float zoomOffset, int angleDelta)
{
    const int notches = angleDelta / kWheelNotch; // C++ division truncates toward zero
    if (notches > 0)
        return zoomOffset + kWheelStep;
    if (notches < 0 && zoomOffset > kLowestWheelZoomOffset)
        return zoomOffset - kWheelStep;
    return zoomOffset;
}

} // namespace tessarine::views
