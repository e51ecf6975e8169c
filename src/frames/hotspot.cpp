// Moving and scaling hotspots along with the pixels they point at.
#include "frames/hotspot.h"

#include <algorithm>
#include <cmath>

namespace tessarine::frames {

namespace {

int inside(int at, int size)
{
    return std::clamp(at, 0, std::max(0, size - 1));
}

int wrapped(int at, int size)
{
    const int rest = at % size;
    return rest < 0 ? rest + size : rest;
}

// The pixel whose centre lies at the same fraction of size as at's centre does of from.
int scaled(int at, int from, int size)
{
    const double centre = (at + 0.5) * size / from;
    return inside(static_cast<int>(std::lround(centre - 0.5)), size);
}

} // namespace

codecs::Hotspot shiftedHotspot(codecs::Hotspot hotspot, int dx, int dy, bool wrap, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    if (wrap)
        return { wrapped(hotspot.x + dx, width), wrapped(hotspot.y + dy, height) };
    return { inside(hotspot.x + dx, width), inside(hotspot.y + dy, height) };
}

codecs::Hotspot scaledHotspot(codecs::Hotspot hotspot, int fromWidth, int fromHeight, int width, int height)
{
    if (fromWidth <= 0 || fromHeight <= 0 || width <= 0 || height <= 0)
        return {};
    return { scaled(hotspot.x, fromWidth, width), scaled(hotspot.y, fromHeight, height) };
}

} // namespace tessarine::frames
