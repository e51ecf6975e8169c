// What a decoder gives back: an image, or an error code with a detail for developers.
#pragma once

#include "imaging/image.h"
#include "imaging/result.h"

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
    BadVector, // an SVG we will not render (it refers outside itself, expands without bound...); the detail
               // says why
};

// A stable English phrase for a code, for logs and the CLI's --list errors; users see editor/cli wording.
std::string_view describe(DecodeError error);

using DecodeFailure = Failure<DecodeError>;

// Largest width and height a decoder accepts; checked from the header before any pixel is decoded.
struct Limits {
    int maxWidth = 512;
    int maxHeight = 512;
};

// An image, or why there is none.
class [[nodiscard]] DecodeResult : public Result<Image, DecodeError> {
public:
    using Result::Result;

    const Image& image() const& { return value(); }
    Image&& image() && { return std::move(*this).value(); }
};

} // namespace tessarine::imaging
