// Zoom text.
#include "views/zoom.h"

#include <cmath>

namespace tessarine::views {

QString zoomText(float zoomOffset)
{
    const float percent = std::nearbyint(100.0f + zoomOffset); // default rounding mode: halves to even
    return QString::number(static_cast<long long>(percent)) + QLatin1Char('%');
}

} // namespace tessarine::views
