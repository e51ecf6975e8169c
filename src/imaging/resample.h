// Scaling a picture to icon sizes: alpha-weighted resampling, fitted into the target with its aspect kept.
#pragma once

#include "imaging/decode_result.h"
#include "imaging/image.h"
#include "imaging/result.h"

#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace tessarine::imaging {

struct PixelSize {
    int width = 0;
    int height = 0;

    bool operator==(const PixelSize&) const = default;
};

// The largest picture that may be scaled and the largest side it may be scaled to. The caller gives them:
// by default only the pixel ceiling every decoder keeps (kMaxPixels) applies.
struct ScaleLimits {
    Limits source {};
    int maxSide = std::numeric_limits<int>::max();
};

struct ScaleOptions {
    // Each size made smaller than the picture is shifted by up to half a pixel each way so that its hard
    // edges fall on whole pixels, then sharpened lightly (crisp.h). Every pixel stays an average of the
    // source's and then a blend of two neighbours, so no halo.
    bool crisp = false;
    ScaleLimits limits {};
};

enum class ScaleError {
    NoPicture, // the source has no pixels
    SourceTooLarge, // the source is above the limits
    BadSize, // a size outside 1..maxSide, or of more pixels than any image may hold; the detail names it
    OutOfMemory, // memory ran out while scaling
    CannotRender, // a vector picture the renderer could not draw; the detail says why
};

// A stable English phrase for a code.
std::string_view describe(ScaleError error);

using ScaleResult = Result<Image, ScaleError>;
using ScaledImages = Result<std::vector<Image>, ScaleError>;

// A width x height image holding source scaled to fit inside it with its aspect ratio kept, centred on
// transparent pixels. Same size in and out gives the very same pixels.
ScaleResult scaleToFit(const Image& source, int width, int height, const ScaleOptions& options = {});

// scaleToFit for each size, in the order given, sharing the work: each size is scaled from a larger one
// already made where one is at least twice its size, and a large source is read once for all the sizes that
// are not. With options.crisp every size made smaller is placed from the source, or from one working copy
// of it when it is much larger; the search's cost is bounded by the pixels it places. Every size is made,
// or none.
ScaledImages scaleToSizes(
    const Image& source, std::span<const PixelSize> sizes, const ScaleOptions& options = {});

// The fitted picture centred in a target of its own, on transparent pixels.
Image centred(Image fitted, PixelSize target);

// BadSize, naming the size, when it is outside limits.
Status<ScaleError> checkScaleSize(PixelSize size, const ScaleLimits& limits);

} // namespace tessarine::imaging
