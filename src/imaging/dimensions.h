// The size checks every decoder makes before it allocates: dimensions against the limits, and products
// that must not overflow.
#pragma once

#include "imaging/decode_result.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace tessarine::imaging {

// Zero or negative sizes give BadDimensions; sizes above the limits (or kMaxPixels) give TooLarge; more
// pixels than limits.maxPixels give OverBudget.
// nullopt when an image of width x height may be allocated.
std::optional<DecodeFailure> checkDimensions(std::int64_t width, std::int64_t height, const Limits& limits);

// a * b, or nullopt when the product does not fit in a size_t.
inline std::optional<std::size_t> checkedMul(std::size_t a, std::size_t b)
{
    if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a)
        return std::nullopt;
    return a * b;
}

// a + b, or nullopt on overflow.
inline std::optional<std::size_t> checkedAdd(std::size_t a, std::size_t b)
{
    if (b > std::numeric_limits<std::size_t>::max() - a)
        return std::nullopt;
    return a + b;
}

// Scales a sample of bits (1 to 32) bits to 0..255, rounding to nearest.
inline std::uint8_t scaleTo8(std::uint32_t value, int bits)
{
    if (bits == 8)
        return static_cast<std::uint8_t>(value);
    const std::uint64_t max = (std::uint64_t { 1 } << bits) - 1;
    return static_cast<std::uint8_t>((std::uint64_t { value } * 255 + max / 2) / max);
}

} // namespace tessarine::imaging
