// Size checks made from headers, before any pixel is decoded.
#include "imaging/dimensions.h"

#include <string>

namespace tessarine::imaging {

// Judges a size in a fixed order, sign, then hard limits, then pixel budget, and the first test
// that fails picks the code.
std::optional<DecodeFailure> checkDimensions(std::int64_t width, std::int64_t height, const Limits& limits)
{
    const auto size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0)
        return DecodeFailure { DecodeError::BadDimensions, size };
    // Both sides are held to 2^26 before they are multiplied, so the product stays within 2^52 and
    // cannot overflow.
    if (width > limits.maxWidth || height > limits.maxHeight || width > kMaxPixels || height > kMaxPixels
        || width * height > kMaxPixels)
        return DecodeFailure { DecodeError::TooLarge, size };
    if (width * height > limits.maxPixels)
        return DecodeFailure { DecodeError::OverBudget, size };
    return std::nullopt;
}

} // namespace tessarine::imaging
