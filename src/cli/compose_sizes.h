// tessarine-cli -o OUT.ico --sizes LIST: an icon of exactly the listed sizes, scaled from the images given.
#pragma once

#include "ico/icon_file_writer.h"
#include "imaging/pixel_ops.h"
#include "imaging/resample.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine::cli {

// "16,24,32": each a number from 1 to 512 or a range of them ("16..48"), none twice, at least one; or
// "windows" (16,24,32,48,256) or "windows-all" (every size Windows uses at 100-200 % display scaling).
// nullopt for anything else, with why in problem.
std::optional<std::vector<int>> parseSizeList(std::string_view text, std::string& problem);

// Whether square frames of these sizes together fit one job's pixel budget (frames::kJobPixels).
bool fitsTheJob(std::span<const int> sizes);

// One square frame per size: an image of exactly that size as it is, else rendered from the first SVG
// given, else the smallest image at least that large scaled down, else the largest scaled up (with a
// warning). Images may be up to 4096 x 4096. The first refused image stops everything and out is left
// untouched. Laid out with layout. Pixels of exactly the colour transparent, when given, become
// transparent before any scaling. scale.crisp places hard edges on whole pixels. With depths, each size is
// written once at each depth. An exit code.
int composeIconAtSizes(const std::filesystem::path& out, std::span<const int> sizes,
    std::span<const std::string> images, std::ostream& err, const ico::LayoutOptions& layout = {},
    const std::optional<imaging::Rgb>& transparent = std::nullopt, const imaging::ScaleOptions& scale = {},
    std::span<const int> depths = {});

} // namespace tessarine::cli
