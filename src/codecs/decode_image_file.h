// The one entry point for turning an image file into pixels.
#pragma once

#include "codecs/imaging_vocabulary.h"
#include "codecs/input_file.h"
#include "imaging/decode_result.h"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace tessarine::codecs {

// Reads the file at path, picks the format from its content (not its name) and decodes it.
// A width or height above the limits gives DecodeError::TooLarge without decoding pixels.
DecodeResult decodeImageFile(const std::filesystem::path& path, const Limits& limits = {});

// The same for bytes already in memory. Running out of memory gives DecodeError::OutOfMemory.
DecodeResult decodeImageBytes(std::span<const std::byte> data, const Limits& limits = {});

// The same for what readInputFile gave: a file above its ceiling is TooLarge when its head is an image
// whose header gives a size above the limits, and FileTooLarge otherwise.
DecodeResult decodeInputBytes(const InputBytes& input, const Limits& limits = {});

} // namespace tessarine::codecs
