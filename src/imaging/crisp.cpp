// The edge measure and the search over sub-pixel shifts.
#include "imaging/crisp.h"

namespace tessarine::imaging {

double edgeEnergy(const Image& image, Axis axis)
{
    const int dx = axis == Axis::X ? 1 : 0;
    const int dy = axis == Axis::Y ? 1 : 0;
    const auto premultiplied = [&](int x, int y, int channel) {
        const std::uint8_t* pixel = image.row(y) + static_cast<std::size_t>(x) * Image::kBytesPerPixel;
        const double alpha = pixel[3];
        return channel == 3 ? alpha : pixel[channel] * alpha / 255.0;
    };
    double sum = 0;
    for (int y = 0; y + dy < image.height(); ++y) {
        for (int x = 0; x + dx < image.width(); ++x) {
            for (int channel = 0; channel < Image::kBytesPerPixel; ++channel) {
                const double step = premultiplied(x + dx, y + dy, channel) - premultiplied(x, y, channel);
                sum += step * step;
            }
        }
    }
    return sum;
}

namespace {

// A shift must sharpen by this much more than the smaller one already kept: rounding alone never moves a
// picture.
constexpr double kClearMargin = 1.02;

} // namespace

CrispPlacement sharpestPlacement(const std::function<Image(SubPixelOffset)>& render)
{
    CrispPlacement best { render({}), {} };
    if (best.image.isNull())
        return best;
    for (const Axis axis : { Axis::X, Axis::Y }) {
        double bestEnergy = edgeEnergy(best.image, axis);
        const SubPixelOffset start = best.offset;
        for (const double step : kCrispSteps) {
            if (step == 0)
                continue;
            SubPixelOffset offset = start;
            (axis == Axis::X ? offset.x : offset.y) = step;
            Image candidate = render(offset);
            if (candidate.isNull())
                continue;
            const double energy = edgeEnergy(candidate, axis);
            if (energy > bestEnergy * kClearMargin) {
                bestEnergy = energy;
                best = { std::move(candidate), offset };
            }
        }
    }
    return best;
}

} // namespace tessarine::imaging
