// Lays out a Windows icon file and writes it without ever damaging an existing file.
#pragma once

#include "ico/atomic_replace.h"
#include "ico/icon_image.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tessarine::ico {

struct LayoutOptions {
    // 32-bpp images at least this wide are stored as PNG (8-bit RGBA, no mask); 0 stores none so.
    // Every other image is a bitmap, byte for byte the same whatever this says.
    int pngFromWidth = 0;
};

// The whole file, byte for byte; empty slots are skipped. Empty when no slot is usable.
// A slot is unusable when its sizes contradict each other: bit depth not 1, 4, 8, 24 or 32, bit arrays
// not of the length its width and height need, or a colour table longer than 2^bpp entries (a shorter
// one is filled out with zero entries).
std::vector<std::uint8_t> layoutIconFile(std::span<const IconSlot> images, const LayoutOptions& options = {});

// Writes the icon file to path: the number of images written, or 0 on failure (nothing usable, the
// file cannot be written). The old file at path is replaced only by a complete new one; when nothing
// is usable no file is created or touched.
int writeIconFile(std::span<const IconSlot> images, const std::filesystem::path& path);

// The same, with the low-level write supplied (tests play a full disk with it).
int writeIconFile(
    std::span<const IconSlot> images, const std::filesystem::path& path, const ChunkWriter& write);

// The same, laid out with options.
int writeIconFile(std::span<const IconSlot> images, const std::filesystem::path& path,
    const LayoutOptions& options, const ChunkWriter& write = writeToDescriptor);

} // namespace tessarine::ico
