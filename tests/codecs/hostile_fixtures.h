// Files forged to cost far more than their content: zlib bombs, entries that share or nest their bytes,
// overlapping bitmaps. Made in memory, for the decoder tests, the CLI tests and the fuzz seeds alike.
#pragma once

#include "fixtures.h"

#include <cstdint>
#include <span>
#include <utility>

namespace tessarine::codecs::testing {

// Bytes of zeros a bomb's stream holds behind its rows: thousands of times the image.
inline constexpr std::size_t kBomb = 64u << 20;

// A small PNG of 8-bit RGBA whose stream goes on for kBomb bytes of zeros.
ByteVector bombPng(int width, int height, bool interlaced = false);

// A PNG of 8-bit RGBA whose stream of zeros stops halfway through its rows.
ByteVector cutPng(int width, int height);

// The bytes of width x height rows of 8-bit RGBA with their filter bytes.
std::uint64_t rowBytes(int width, int height);

// An icon of directory entries (offset into data, size) with data after the directory.
ByteVector iconOf(std::span<const std::pair<std::uint32_t, std::uint32_t>> entries, const ByteVector& data);

// count entries of 16 x 16, all pointing at one bombPng.
ByteVector bombSharingIcon(int count);

// Entries of the given sides, each PNG holding the next in an ancillary chunk that runs up to one shared
// bomb IDAT.
ByteVector nestedChunkIcon(std::span<const int> sides);

// 256 one-bit entries 512 wide and 257 to 512 high in some 80 KB: each entry's header sits inside the rows
// of the one before, and all of them read the same bytes as pixels.
ByteVector overlappingOneBitIcon();

} // namespace tessarine::codecs::testing
