// Lays out a Windows icon file and writes it without ever damaging an existing file.
#pragma once

#include "ico/icon_image.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tessarine::ico {

// The whole file, byte for byte; empty slots are skipped. Empty when no slot is usable.
std::vector<std::uint8_t> layoutIconFile(std::span<const IconSlot> images);

// Writes the icon file to path: the number of images written, or 0 on failure (nothing usable, the
// file cannot be written). The old file at path is replaced only by a complete new one.
int writeIconFile(std::span<const IconSlot> images, const std::filesystem::path& path);

} // namespace tessarine::ico
