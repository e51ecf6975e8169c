// Zoom text, ZoomBox items and wheel steps.
#include "views/zoom.h"

#include <algorithm>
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

float zoomStep(float zoomOffset, int direction)
{
    if (direction > 0) {
        if (zoomOffset >= 0.0f)
            return zoomOffset + kWheelStep;
        // The nearest reduced zoom above, then 100 %.
        float next = 0.0f;
        for (const float reduced : kReducedZoomOffsets) {
            if (reduced > zoomOffset)
                next = reduced;
        }
        return next;
    }
    if (direction < 0) {
        if (zoomOffset > 0.0f)
            return std::max(zoomOffset - kWheelStep, 0.0f);
        for (const float reduced : kReducedZoomOffsets) {
            if (reduced < zoomOffset)
                return reduced;
        }
    }
    return zoomOffset;
}

float wheelZoomStep(float zoomOffset, int angleDelta)
{
    const int notches = angleDelta / kWheelNotch; // C++ division truncates toward zero
    return zoomStep(zoomOffset, notches);
}

} // namespace tessarine::views
