// Reads Windows icon and cursor files (ICO, CUR): the directory and each entry's image.
// Shared by the decoder (which takes the largest entry) and by tools that list or extract every entry.
#pragma once

#include "imaging/decode_result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessarine::imaging {

struct IconEntry {
    int index = 0; // position in the directory, from 0
    int width = 0; // the real size, from the image's own header (not the 8-bit directory field)
    int height = 0;
    int bitsPerPixel = 0; // of the colour bitmap; 32 for PNG entries
    bool isPng = false;
    std::uint32_t bytes = 0; // dwBytesInRes
    std::uint32_t offset = 0; // dwImageOffset
};

// The entries of a directory, or why it cannot be read.
class [[nodiscard]] IconDirectoryResult : public Result<std::vector<IconEntry>, DecodeError> {
public:
    using Result::Result;

    const std::vector<IconEntry>& entries() const { return value(); }
};

// Parses the directory of an ICO or CUR file; every entry's offset and size are checked against the
// data and its real size read from its header. Fails when any entry is unusable.
IconDirectoryResult readIconDirectory(std::span<const std::byte> data);

// Decodes one entry (BMP with its AND mask, or PNG) to straight-alpha pixels.
DecodeResult decodeIconEntry(std::span<const std::byte> data, const IconEntry& entry, const Limits& limits);

} // namespace tessarine::imaging
