// Reads Windows icon and cursor files (ICO, CUR): the directory and each entry's image.
// Shared by the decoder (which takes the largest entry) and by tools that list or extract every entry.
#pragma once

#include "codecs/imaging_vocabulary.h"
#include "imaging/decode_result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessarine::codecs {

// The pixel of a cursor that points, from the frame's top-left corner.
struct Hotspot {
    int x = 0;
    int y = 0;

    bool operator==(const Hotspot&) const = default;
};

struct IconEntry {
    int index = 0; // position in the directory, from 0
    int width = 0; // the real size, from the image's own header (not the 8-bit directory field)
    int height = 0;
    int bitsPerPixel = 0; // of the colour bitmap; 32 for PNG entries
    bool isPng = false;
    std::uint32_t bytes = 0; // dwBytesInRes
    std::uint32_t offset = 0; // dwImageOffset
    Hotspot hotspot; // a cursor's, from the directory's planes and bit count fields; 0,0 in an icon
    std::optional<DecodeFailure> unreadable; // why its header cannot be read; sizes and depth are then 0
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

// The same, but an entry whose data or header is unusable is listed with `unreadable` set instead of
// failing the whole directory. Fails only when the directory itself is not there.
IconDirectoryResult scanIconDirectory(std::span<const std::byte> data);

// Decodes one entry (BMP with its AND mask, or PNG) to straight-alpha pixels.
DecodeResult decodeIconEntry(std::span<const std::byte> data, const IconEntry& entry, const Limits& limits);

// Whether Windows draws the entry as an opaque black square: a 32-bit uncompressed bitmap whose alpha bytes
// are all 0 and whose data ends before its AND mask (some writers leave the mask out). False for anything
// else, unreadable entries included.
bool drawnBlackByWindows(std::span<const std::byte> data, const IconEntry& entry);

// One frame of an icon file: an entry, and its pixels.
struct IconFrame {
    IconEntry
        entry; // with IconEntries::DeepestPerSize the deepest readable entry of its size (then the first)
    DecodeResult image; // TooLarge, without decoding, when the size is above the limits
};

// The frames of an icon file, or why there are none.
class [[nodiscard]] IconFramesResult : public Result<std::vector<IconFrame>, DecodeError> {
public:
    using Result::Result;

    // In the order each size first appears in the directory. Each holds an image or TooLarge.
    const std::vector<IconFrame>& frames() const& { return value(); }
    std::vector<IconFrame>&& frames() && { return std::move(*this).value(); }
};

// Which entries of an icon become frames: each that decodes, in directory order, or one per distinct size.
enum class IconEntries { Every, DeepestPerSize };

// Decodes an ICO or CUR file into images: with DeepestPerSize one per distinct size, for each size the entry
// with the most bits per pixel (then the first); when that entry does not decode, the next one of its size.
// Sizes above the limits are checked from the headers and come back as TooLarge, each on its own, without
// decoding. Entries that cannot be read are skipped; fails when no entry decodes or is too large, and
// with OverBudget when the entries tried together would hold more than limits.maxPixels (or kMaxPixels);
// an entry that fails is charged too, and bytes that failed once are not decoded again.
IconFramesResult decodeIconFrames(
    std::span<const std::byte> data, const Limits& limits, IconEntries which = IconEntries::DeepestPerSize);

} // namespace tessarine::codecs
