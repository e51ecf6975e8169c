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

// A width x height image holding source scaled to fit inside it with its aspect ratio kept, centred on
// transparent pixels. Same size in and out gives the very same pixels. A null image when source is null or
// larger than kScaleSourceLimits, or when width or height is outside 1..kMaxScaleTarget.
Image scaleToFit(const Image& source, int width, int height);

// scaleToFit for each size, in the order given (a null image for a size outside the limits), sharing the
// work: sizes at most half the largest are scaled from the largest, so only one pass reads the source.
std::vector<Image> scaleToSizes(const Image& source, std::span<const PixelSize> sizes);

} // namespace tessarine::imaging
