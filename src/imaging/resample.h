// Scaling a picture to icon sizes: alpha-weighted resampling, fitted into the target with its aspect kept.
#pragma once

#include "imaging/decode_result.h"
#include "imaging/image.h"

#include <span>
#include <vector>

namespace tessarine::imaging {

// Largest picture that may be scaled down into frames; frames themselves stay within the decoders' default.
inline constexpr Limits kScaleSourceLimits { 4096, 4096 };

// Largest width or height a scaled image may have.
inline constexpr int kMaxScaleTarget = 512;

struct PixelSize {
    int width = 0;
    int height = 0;

    bool operator==(const PixelSize&) const = default;
};

struct ScaleOptions {
    // Each size made smaller than the picture is shifted by up to half a pixel each way so that its hard
    // edges fall on whole pixels (crisp.h). Every pixel stays an average of the source's, so no halo.
    bool crisp = false;
};

// A width x height image holding source scaled to fit inside it with its aspect ratio kept, centred on
// transparent pixels. Same size in and out gives the very same pixels. A null image when source is null or
// larger than kScaleSourceLimits, or when width or height is outside 1..kMaxScaleTarget.
Image scaleToFit(const Image& source, int width, int height);

// scaleToFit for each size, in the order given (a null image for a size outside the limits), sharing the
// work: each size is scaled from a larger one already made where one is at least twice its size, and a large
// source is read once for all the sizes that are not.
// With options.crisp every size made smaller is placed from the source itself.
std::vector<Image> scaleToSizes(
    const Image& source, std::span<const PixelSize> sizes, const ScaleOptions& options = {});

// The fitted picture centred in a target of its own, on transparent pixels.
Image centred(Image fitted, PixelSize target);

} // namespace tessarine::imaging
