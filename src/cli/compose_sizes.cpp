// Composing an icon of chosen sizes: which image each size comes from, and the scaling.
#include "cli/compose_sizes.h"

#include "cli/compose.h"
#include "cli/reporting.h"
#include "editor/messages.h"
#include "frames/import_rules.h"
#include "imaging/resample.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ostream>

namespace tessarine::cli {

namespace {

struct Source {
    imaging::Image image;
    std::string path;
};

std::int64_t area(const imaging::Image& image)
{
    return std::int64_t { image.width() } * image.height();
}

// Fitting image into side x side shrinks it or keeps its scale.
bool atLeast(const imaging::Image& image, int side)
{
    return image.width() >= side || image.height() >= side;
}

// The image a frame of side x side is made from: the first of exactly that size, else the smallest at
// least that large, else the largest (the first of equal areas each time).
std::size_t chooseSource(const std::vector<Source>& sources, int side)
{
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].image.width() == side && sources[i].image.height() == side)
            return i;
    }
    std::optional<std::size_t> smallest;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const imaging::Image& image = sources[i].image;
        if (atLeast(image, side) && (!smallest || area(image) < area(sources[*smallest].image)))
            smallest = i;
        if (area(image) > area(sources[largest].image))
            largest = i;
    }
    return smallest.value_or(largest);
}

} // namespace

std::optional<std::vector<int>> parseSizeList(std::string_view text, std::string& problem)
{
    std::vector<int> sizes;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        int size = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), size);
        if (item.empty() || error != std::errc() || end != item.data() + item.size()) {
            problem = item.empty() ? std::string("a size is missing")
                                   : "'" + std::string(item) + "' is not a size";
            return std::nullopt;
        }
        if (!frames::isValidFrameSide(size)) {
            problem
                = "size " + std::string(item) + " is not from 1 to " + std::to_string(frames::kMaxFrameSide);
            return std::nullopt;
        }
        if (std::find(sizes.begin(), sizes.end(), size) != sizes.end()) {
            problem = "size " + std::string(item) + " is given twice";
            return std::nullopt;
        }
        sizes.push_back(size);
        if (comma == std::string_view::npos)
            return sizes;
        text.remove_prefix(comma + 1);
    }
}

int composeIconAtSizes(const std::filesystem::path& out, std::span<const int> sizes,
    std::span<const std::string> images, std::ostream& err, const ico::LayoutOptions& layout,
    const std::optional<imaging::Rgb>& transparent)
{
    std::vector<Source> sources;
    for (const auto& path : images) {
        for (imaging::DecodeResult& decoded : frames::decodeForImport(path, frames::kScaleSourceLimits)) {
            const frames::ImportJudgement judgement = frames::judgeImport(decoded, {});
            switch (judgement.verdict) {
            case frames::ImportVerdict::TooLarge:
                err << editor::scaleSourceRefusal(path) << '\n';
                return kExitFailure;
            case frames::ImportVerdict::Invalid:
                err << editor::refusalMessage(judgement.verdict, path) << '\n';
                return kExitFailure;
            case frames::ImportVerdict::Accept:
            case frames::ImportVerdict::DuplicateSize:
            case frames::ImportVerdict::NeedsScaling:
                break;
            }
            imaging::Image image = std::move(decoded).image();
            if (transparent)
                imaging::setAlphaFromColor(image, *transparent, 0);
            sources.push_back({ std::move(image), path });
        }
    }
    if (sources.empty())
        return writeIconReporting({}, out, err, layout);

    // Ascending, so the frames come out in area order; sizes made from one image are scaled together.
    std::vector<int> sides(sizes.begin(), sizes.end());
    std::sort(sides.begin(), sides.end());
    std::vector<std::size_t> chosen;
    for (const int side : sides)
        chosen.push_back(chooseSource(sources, side));
    std::vector<std::optional<frames::Frame>> made(sides.size());
    for (std::size_t s = 0; s < sources.size(); ++s) {
        std::vector<imaging::PixelSize> wanted;
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < sides.size(); ++i) {
            if (chosen[i] == s) {
                wanted.push_back({ sides[i], sides[i] });
                at.push_back(i);
            }
        }
        if (wanted.empty())
            continue;
        std::vector<imaging::Image> scaled = imaging::scaleToSizes(sources[s].image, wanted);
        for (std::size_t k = 0; k < at.size(); ++k) {
            // A size that could not be made is an error, never a missing frame.
            if (scaled[k].isNull()) {
                err << kProgramPrefix << sources[s].path << ": could not be scaled to " << sides[at[k]] << "x"
                    << sides[at[k]] << '\n';
                return kExitFailure;
            }
            made[at[k]].emplace(std::move(scaled[k]), sources[s].path);
        }
    }
    frames::FrameList list;
    for (std::optional<frames::Frame>& frame : made)
        list.push_back(std::move(*frame));
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const imaging::Image& from = sources[chosen[i]].image;
        if (!atLeast(from, sides[i]))
            err << editor::enlargedWarning(sides[i], sides[i], from.width(), from.height()) << '\n';
    }
    return writeIconReporting(list, out, err, layout);
}

} // namespace tessarine::cli
