// Pencil, eraser and fill on an image's bytes.
#include "imaging/paint_ops.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tessarine::imaging {

namespace {

// Pixel bytes are B, G, R, A.
std::uint8_t* pixelBytes(Image& image, int x, int y)
{
    return image.row(y) + static_cast<std::size_t>(x) * Image::kBytesPerPixel;
}

bool inside(const Image& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height();
}

// Writes color at (x, y); whether a byte changed.
bool put(Image& image, int x, int y, Rgba color)
{
    std::uint8_t* p = pixelBytes(image, x, y);
    const std::uint8_t bytes[4] = { color.b, color.g, color.r, color.a };
    if (std::equal(bytes, bytes + 4, p))
        return false;
    std::copy(bytes, bytes + 4, p);
    return true;
}

PixelBox boxOf(int x, int y)
{
    return { x, y, x, y };
}

// Integer arithmetic, so that 0 is exact: distance <= t% of 2 * 255  <=>  d2 * 100^2 <= t^2 * 4 * 255^2.
class Matcher {
public:
    Matcher(Rgba target, int tolerance)
        : m_target(target)
    {
        const std::int64_t t = std::clamp(tolerance, 0, 100);
        m_limit = t * t * 4 * 255 * 255;
    }

    bool operator()(const std::uint8_t* p) const
    {
        const int db = p[0] - m_target.b;
        const int dg = p[1] - m_target.g;
        const int dr = p[2] - m_target.r;
        const int da = p[3] - m_target.a;
        const std::int64_t d2 = db * db + dg * dg + dr * dr + da * da;
        return d2 * 100 * 100 <= m_limit;
    }

private:
    Rgba m_target;
    std::int64_t m_limit = 0;
};

} // namespace

PixelBox PixelBox::united(const PixelBox& other) const
{
    if (empty())
        return other;
    if (other.empty())
        return *this;
    return { std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
        std::max(bottom, other.bottom) };
}

Rgba pixelAt(const Image& image, PixelPoint p)
{
    const std::uint8_t* bytes = image.row(p.y) + static_cast<std::size_t>(p.x) * Image::kBytesPerPixel;
    return { bytes[2], bytes[1], bytes[0], bytes[3] };
}

PixelBox paintSegment(Image& image, PixelPoint from, PixelPoint to, Rgba color)
{
    // Bresenham: the error term decides per step whether x, y or both advance.
    const std::int64_t dx = std::abs(static_cast<std::int64_t>(to.x) - from.x);
    const std::int64_t dy = -std::abs(static_cast<std::int64_t>(to.y) - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    std::int64_t error = dx + dy;
    int x = from.x;
    int y = from.y;
    PixelBox changed;
    for (;;) {
        if (inside(image, x, y) && put(image, x, y, color))
            changed = changed.united(boxOf(x, y));
        if (x == to.x && y == to.y)
            break;
        const std::int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
    return changed;
}

PixelBox floodFill(Image& image, PixelPoint seed, Rgba color, int tolerance)
{
    if (!inside(image, seed.x, seed.y))
        return {};
    const int w = image.width();
    const int h = image.height();
    const Matcher matches(pixelAt(image, seed), tolerance);
    // done: filled already. A pixel the fill gave its colour may still match, so this, not the colour,
    // ends the walk.
    std::vector<std::uint8_t> done(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const auto index = [w](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
    };
    const auto open
        = [&](int x, int y) { return done[index(x, y)] == 0 && matches(pixelBytes(image, x, y)); };

    // Each entry starts a run on its row; a run is filled whole, and its neighbour rows are searched for
    // the runs that touch it, one entry each.
    std::vector<PixelPoint> pending { seed };
    PixelBox changed;
    while (!pending.empty()) {
        const PixelPoint p = pending.back();
        pending.pop_back();
        if (!open(p.x, p.y))
            continue;
        int left = p.x;
        while (left > 0 && open(left - 1, p.y))
            --left;
        int right = p.x;
        while (right + 1 < w && open(right + 1, p.y))
            ++right;
        for (int x = left; x <= right; ++x) {
            done[index(x, p.y)] = 1;
            if (put(image, x, p.y, color))
                changed = changed.united(boxOf(x, p.y));
        }
        for (const int ny : { p.y - 1, p.y + 1 }) {
            if (ny < 0 || ny >= h)
                continue;
            for (int x = left; x <= right; ++x) {
                if (!open(x, ny))
                    continue;
                pending.push_back({ x, ny });
                while (x + 1 <= right && open(x + 1, ny))
                    ++x;
            }
        }
    }
    return changed;
}

} // namespace tessarine::imaging
