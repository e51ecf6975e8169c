// What a decoder gives back: an image, or an error code with a detail for developers.
#pragma once

#include "imaging/image.h"
#include "imaging/result.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace tessarine::imaging {

enum class DecodeError {
    CannotOpen, // the file could not be opened or read, or is no regular file; the detail says why
    UnknownFormat, // the bytes are not a format we read
    TooLarge, // the header gives a width or height above the limit
    BadDimensions, // zero, negative or absurd width or height
    Truncated, // the data ends before the image does
    Corrupt, // the data contradicts itself (offsets, sizes, codec errors)
    Unsupported, // a variant of a known format that we do not read
    FileTooLarge, // the file holds more bytes than any image we accept needs, and is not one of them
    OutOfMemory, // memory ran out while decoding
    OverBudget, // within the size limits, but more pixels than the caller has left for this job
    BadVector, // an SVG we will not render (it refers outside itself, expands without bound...); the detail
               // says why
    NotRendered, // the SVG renderer crashed, hung, ran out of memory, talked nonsense or was stopped; the
                 // detail says how
};

// A stable English phrase for a code, for logs and the CLI's --list errors; users see editor/cli wording.
std::string_view describe(DecodeError error);

using DecodeFailure = Failure<DecodeError>;

// No decoder allocates an image of more pixels than this, whatever limits it is given (256 MiB of BGRA).
inline constexpr std::int64_t kMaxPixels = std::int64_t { 1 } << 26;

// Largest width and height a decoder accepts, and the pixels it may give back in all (the images of an
// icon together); checked from the headers before any pixel is decoded. The caller gives them: the
// product's size rules live above imaging, so by default only the pixel ceiling every decoder keeps
// (kMaxPixels) applies.
struct Limits {
    int maxWidth = std::numeric_limits<int>::max();
    int maxHeight = std::numeric_limits<int>::max();
    std::int64_t maxPixels = kMaxPixels;
    // Above 0: the picture will only be scaled down to fit a square of this side, so a decoder that can
    // decode at a lower resolution natively (JPEG 2000) may give it smaller, but no side below this
    // unless the picture's own is.
    int scaledDownTo = 0;
    // Above 0: a vector picture larger than a square of this side is drawn fitted in it. At 0 it is fitted
    // in maxWidth x maxHeight.
    int vectorFit = 0;
};

// An image, or why there is none.
class [[nodiscard]] DecodeResult : public Result<Image, DecodeError> {
public:
    using Result::Result;

    const Image& image() const& { return value(); }
    Image&& image() && { return std::move(*this).value(); }
};

} // namespace tessarine::imaging
