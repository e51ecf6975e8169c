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

class [[nodiscard]] IconDirectoryResult {
public:
    IconDirectoryResult(std::vector<IconEntry> entries)
        : m_entries(std::move(entries))
        , m_ok(true)
    {
    }
    IconDirectoryResult(DecodeError code, std::string detail = {})
        : m_failure { code, std::move(detail) }
    {
    }

    bool ok() const { return m_ok; }
    const std::vector<IconEntry>& entries() const { return m_entries; }
    DecodeError error() const { return m_failure.code; }
    const std::string& detail() const { return m_failure.detail; }

private:
    std::vector<IconEntry> m_entries;
    DecodeFailure m_failure { DecodeError::Corrupt, {} };
    bool m_ok = false;
};

// Parses the directory of an ICO or CUR file; every entry's offset and size are checked against the
// data and its real size read from its header. Fails when any entry is unusable.
IconDirectoryResult readIconDirectory(std::span<const std::byte> data);

// Decodes one entry (BMP with its AND mask, or PNG) to straight-alpha pixels.
DecodeResult decodeIconEntry(std::span<const std::byte> data, const IconEntry& entry, const Limits& limits);

} // namespace tessarine::imaging
