// What a decoder gives back: an image, or an error code with a detail for developers.
#pragma once

#include "imaging/image.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tessarine::imaging {

enum class DecodeError {
    CannotOpen, // the file could not be opened or read
    UnknownFormat, // the bytes are not a format we read
    TooLarge, // the header gives a width or height above the limit
    BadDimensions, // zero, negative or absurd width or height
    Truncated, // the data ends before the image does
    Corrupt, // the data contradicts itself (offsets, sizes, codec errors)
    Unsupported, // a variant of a known format that we do not read
};

// A stable English phrase for a code, for logs and the CLI's --list errors; users see editor/cli wording.
std::string_view describe(DecodeError error);

struct DecodeFailure {
    DecodeError code;
    std::string detail;
};

// Largest width and height a decoder accepts; checked from the header before any pixel is decoded.
struct Limits {
    int maxWidth = 512;
    int maxHeight = 512;
};

class [[nodiscard]] DecodeResult {
public:
    DecodeResult(Image image)
        : m_value(std::move(image))
    {
    }
    DecodeResult(DecodeError code, std::string detail = {})
        : m_value(DecodeFailure { code, std::move(detail) })
    {
    }
    DecodeResult(DecodeFailure failure)
        : m_value(std::move(failure))
    {
    }

    bool ok() const { return std::holds_alternative<Image>(m_value); }
    explicit operator bool() const { return ok(); }
    const Image& image() const& { return std::get<Image>(m_value); }
    Image&& image() && { return std::get<Image>(std::move(m_value)); }
    DecodeError error() const { return std::get<DecodeFailure>(m_value).code; }
    const std::string& detail() const { return std::get<DecodeFailure>(m_value).detail; }

private:
    std::variant<Image, DecodeFailure> m_value;
};

} // namespace tessarine::imaging
