// The checks behind tessarine-cli --check and the Windows Preview's problem list.
#include "check/icon_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <tuple>

namespace tessarine::check {

namespace {

imaging::PixelSize sizeOf(const imaging::Image& image)
{
    return { image.width(), image.height() };
}

// The first place, at 100 % if any asks for size there, that asks for size.
PlaceUse placeAsking(int size)
{
    for (int scale = 0; scale < static_cast<int>(kDisplayScales.size()); ++scale)
        for (int place = 0; place < static_cast<int>(kWindowsPlaces.size()); ++place)
            if (kWindowsPlaces[static_cast<std::size_t>(place)].sizes[static_cast<std::size_t>(scale)]
                == size)
                return { place, scale, size, {} };
    return {};
}

// A pixel counts as visible from half opacity on.
constexpr std::uint8_t kVisibleAlpha = 128;

imaging::Rgb over(const std::uint8_t* bgra, imaging::Rgb ground)
{
    const auto mix = [alpha = bgra[3]](std::uint8_t top, std::uint8_t below) {
        return static_cast<std::uint8_t>((top * alpha + below * (255 - alpha) + 127) / 255);
    };
    return { mix(bgra[2], ground.r), mix(bgra[1], ground.g), mix(bgra[0], ground.b) };
}

struct OutlineShare {
    int faint = 0; // below the contrast on both grounds
    int total = 0;
};

// The outline: visible pixels next to an invisible one or the edge. A pixel is faint when it is below
// kMinOutlineContrast on every one of grounds.
OutlineShare outlineContrast(const imaging::Image& image, std::span<const imaging::Rgb> grounds)
{
    const auto visible = [&image](int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height()
            && image.row(y)[static_cast<std::size_t>(x) * 4 + 3] >= kVisibleAlpha;
    };
    OutlineShare share;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!visible(x, y)
                || (visible(x - 1, y) && visible(x + 1, y) && visible(x, y - 1) && visible(x, y + 1)))
                continue;
            ++share.total;
            const std::uint8_t* pixel = image.row(y) + static_cast<std::size_t>(x) * 4;
            if (std::all_of(grounds.begin(), grounds.end(), [pixel](imaging::Rgb ground) {
                    return contrastRatio(over(pixel, ground), ground) < kMinOutlineContrast;
                }))
                ++share.faint;
        }
    return share;
}

constexpr imaging::Rgb kTaskbars[] { kLightTaskbar, kDarkTaskbar };

} // namespace

std::optional<int> lowContrastOn(const imaging::Image& picture, imaging::Rgb ground)
{
    if (picture.isNull() || !imaging::hasNonZeroAlpha(picture))
        return std::nullopt;
    const OutlineShare outline = outlineContrast(picture, std::span(&ground, 1));
    if (outline.total == 0 || outline.faint * 2 < outline.total)
        return std::nullopt;
    return outline.faint * 100 / outline.total;
}

double relativeLuminance(imaging::Rgb color)
{
    const auto linear = [](std::uint8_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.r) + 0.7152 * linear(color.g) + 0.0722 * linear(color.b);
}

double contrastRatio(imaging::Rgb a, imaging::Rgb b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<Problem> checkIcon(const IconFacts& facts)
{
    std::vector<Problem> problems;
    std::vector<imaging::PixelSize> sizes;
    for (const CheckedFrame& frame : facts.frames)
        sizes.push_back(sizeOf(*frame.picture));
    if (sizes.empty())
        return problems;

    // Each problem starts as its kind and the frame concerned; the kinds that say more set it after.
    const auto add = [&problems](ProblemKind kind, imaging::PixelSize frame, int position = -1) -> Problem& {
        Problem& problem = problems.emplace_back();
        problem.kind = kind;
        problem.frame = frame;
        problem.framePosition = position;
        return problem;
    };

    for (const int size : kMinimumSizes)
        if (std::none_of(sizes.begin(), sizes.end(),
                [size](const imaging::PixelSize& s) { return s.width == size && s.height == size; }))
            add(ProblemKind::MissingSize, { size, size }).use = placeAsking(size);

    for (const PlaceUse& use : windowsUses(sizes))
        if (use.choice.fit == FrameFit::ScaledUp)
            add(ProblemKind::ScaledUp, sizes[static_cast<std::size_t>(use.choice.frame)], use.choice.frame)
                .use
                = use;

    for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
        const imaging::Image& picture = *facts.frames[static_cast<std::size_t>(i)].picture;
        const imaging::PixelSize size = sizes[static_cast<std::size_t>(i)];
        const bool invisible = !imaging::hasNonZeroAlpha(picture);
        if (invisible)
            add(ProblemKind::FullyTransparent, size, i);
        if (size.width != size.height)
            add(ProblemKind::NotSquare, size, i);
        if (invisible)
            continue;
        const OutlineShare outline = outlineContrast(picture, kTaskbars);
        if (outline.total > 0 && outline.faint * 2 >= outline.total)
            add(ProblemKind::LowContrast, size, i).percent = outline.faint * 100 / outline.total;
    }

    std::map<std::tuple<int, int, int>, std::vector<int>> alike;
    for (int i = 0; i < static_cast<int>(facts.entries.size()); ++i) {
        const CheckedEntry& entry = facts.entries[static_cast<std::size_t>(i)];
        alike[{ entry.size.width, entry.size.height, entry.bitsPerPixel }].push_back(i);
    }
    for (const CheckedEntry& entry : facts.entries) {
        auto found = alike.find({ entry.size.width, entry.size.height, entry.bitsPerPixel });
        if (found == alike.end())
            continue; // reported at its first entry
        if (found->second.size() > 1) {
            Problem& problem = add(ProblemKind::DuplicateEntry, entry.size);
            problem.bitsPerPixel = entry.bitsPerPixel;
            problem.entries = found->second;
        }
        alike.erase(found);
    }

    if (facts.fileBytes > kLargeIconBytes)
        for (int i = 0; i < static_cast<int>(sizes.size()); ++i)
            if (sizes[static_cast<std::size_t>(i)] == imaging::PixelSize { 256, 256 }
                && !facts.frames[static_cast<std::size_t>(i)].isPng)
                add(ProblemKind::LargeBitmap, { 256, 256 }, i).fileBytes = facts.fileBytes;
    return problems;
}

} // namespace tessarine::check
