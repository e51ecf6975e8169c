// The check of one icon file's bytes: what tessarine-cli --check reads from a file and the Windows Preview
// from the file open in the program, or from the bytes its next save would write.
#pragma once

#include "check/icon_check.h"
#include "codecs/icon_file_reader.h"

#include <cstddef>
#include <span>
#include <vector>

namespace tessarine::check {

struct CheckedIconFile {
    std::vector<codecs::IconFrame> frames; // one per size Windows chooses from, each with an image
    std::vector<imaging::PixelSize> sizes; // of frames, in their order
    std::vector<Problem> problems;

    std::vector<const imaging::Image*> pictures() const;
};

using CheckedIconResult = imaging::Result<CheckedIconFile, imaging::DecodeError>;

// Reads the frames of an icon file of fileBytes bytes (bytes may hold all of them) and checks them. Fails
// when no frame within the frame limit can be read.
CheckedIconResult checkIconFile(std::span<const std::byte> bytes, std::uint64_t fileBytes);

} // namespace tessarine::check
