// What a decoder gives back: an image, or an error code with a detail for developers.
#pragma once

#include "imaging/image.h"
#include "imaging/result.h"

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
};

// A stable English phrase for a code, for logs and the CLI's --list errors; users see editor/cli wording.
std::string_view describe(DecodeError error);

using DecodeFailure = Failure<DecodeError>;

// Largest width and height a decoder accepts; checked from the header before any pixel is decoded. The
// caller gives them: the product's size rules live above imaging, so by default only the pixel ceiling
// every decoder keeps (kMaxPixels) applies.
struct Limits {
    int maxWidth = std::numeric_limits<int>::max();
    int maxHeight = std::numeric_limits<int>::max();
};

// An image, or why there is none.
class [[nodiscard]] DecodeResult : public Result<Image, DecodeError> {
public:
    using Result::Result;

    const Image& image() const& { return value(); }
    Image&& image() && { return std::move(*this).value(); }
};

} // namespace tessarine::imaging
