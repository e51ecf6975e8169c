// The one entry point for turning an image file into pixels.
#pragma once

#include "imaging/decode_result.h"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace tessarine::imaging {

// The whole file at path; CannotOpen when it cannot be read, TooLarge when it is far bigger than any
// image we accept needs.
using FileBytesResult = Result<std::vector<std::byte>, DecodeError>;
FileBytesResult readImageFile(const std::filesystem::path& path);

// Reads the file at path, picks the format from its content (not its name) and decodes it.
// A width or height above the limits gives DecodeError::TooLarge without decoding pixels.
DecodeResult decodeImageFile(const std::filesystem::path& path, const Limits& limits = {});

// The same for bytes already in memory.
DecodeResult decodeImageBytes(std::span<const std::byte> data, const Limits& limits = {});

} // namespace tessarine::imaging
