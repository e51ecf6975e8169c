// Replaces a file only with a complete new one, so a failed write never damages what was there.
#pragma once

#include "imaging/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tessarine::ico {

enum class ReplaceError {
    NoPath, // the path is empty
    CannotCreate, // no temporary file could be made in the target's folder (missing, no permission)
    WriteFailed, // the bytes could not all be written (full disk, I/O error)
    FlushFailed, // flushing or closing the temporary file failed
    RenameFailed, // the temporary file could not take the target's place
    NotAFile, // something other than a regular file is in the way (device, FIFO, folder, link loop)
};

// What a symbolic link at the target means.
enum class LinkPolicy {
    Follow, // replace the file it names (a dangling link: create the file it names)
    Refuse, // leave the link alone and fail: for names inside a folder someone else may have prepared
};

// A stable English phrase for a code.
std::string_view describe(ReplaceError error);

// Success, or the step that failed with the system's reason (strerror) as detail.
using ReplaceResult = imaging::Status<ReplaceError>;

// Writes some of bytes to the open file descriptor fd, as write(2) does: the count written, or -1 with
// errno set. Tests pass their own to play a full disk.
using ChunkWriter = std::function<std::ptrdiff_t(int fd, std::span<const std::uint8_t> bytes)>;

// The real thing: write(2).
std::ptrdiff_t writeToDescriptor(int fd, std::span<const std::uint8_t> bytes);

// Writes bytes to a new temporary file in path's folder, flushes it to disk and renames it over path.
// On any failure the temporary file is removed and a file already at path is left exactly as it was;
// so is anything at path that is not a regular file. With LinkPolicy::Follow a symbolic link at path is
// followed, so the file it names is the one replaced. SIGINT or SIGTERM during the write removes the
// temporary file before the process ends. One replacement at a time per process.
ReplaceResult replaceFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
    const ChunkWriter& write = writeToDescriptor, LinkPolicy links = LinkPolicy::Follow);

} // namespace tessarine::ico
