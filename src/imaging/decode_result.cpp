// The words for a decoder's error codes.
#include "imaging/decode_result.h"

namespace tessarine::imaging {

// Turns a decoder's error code into a fixed phrase through a switch that has no default, so a
// compiler that warns about unhandled enumerators can point out a code added without its phrase.
// The views refer to string literals, so callers may keep them without copying.
std::string_view describe(DecodeError error)
{
    switch (error) {
    case DecodeError::CannotOpen:
        return "cannot open the file";
    case DecodeError::UnknownFormat:
        return "not an image format we read";
    case DecodeError::TooLarge:
        return "image larger than the limit";
    case DecodeError::BadDimensions:
        return "invalid image dimensions";
    case DecodeError::Truncated:
        return "the data ends too early";
    case DecodeError::Corrupt:
        return "the data is corrupt";
    case DecodeError::Unsupported:
        return "a variant of the format we do not read";
    case DecodeError::FileTooLarge:
        return "a file larger than any image we read";
    case DecodeError::OutOfMemory:
        return "not enough memory to decode the image";
    case DecodeError::OverBudget:
        return "more pixels than are left for this job";
    case DecodeError::BadVector:
        return "an SVG we do not render";
    case DecodeError::NotRendered:
        return "the drawing could not be rendered";
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    return "unknown error";
}

} // namespace tessarine::imaging
