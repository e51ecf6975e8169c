// How tessarine-cli tells its caller what happened: exit codes and the messages shared by its commands.
#pragma once

#include "codecs/input_file.h"
#include "ico/atomic_replace.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessarine::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

inline constexpr std::string_view kProgramPrefix = "tessarine-cli: ";

// "Invalid file. (" name ")" on err, followed by ": " reason when there is one.
void reportInvalidFile(const std::string& path, std::ostream& err, std::string_view reason = {});

// Why a file is no image we take, for reportInvalidFile: the system's or the decoder's reason; nothing
// for a file that is no image at all, which needs no more words.
std::string invalidReason(const imaging::DecodeResult& decoded);

// Every command's way to read a file it was given: a regular file (or a link to one); only the head of a
// file above the size ceiling. On failure says "Invalid file." with the system's reason on err.
std::optional<codecs::InputBytes> readInputReporting(const std::string& path, std::ostream& err);

// Says on err why writing path failed, when it did; whether it succeeded.
bool reportReplace(const std::filesystem::path& path, const ico::ReplaceResult& result, std::ostream& err);

// Every command's way to write a file: replaces path atomically with bytes, never anything but a regular
// file; on failure says why on err and returns false.
bool writeFileReporting(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
    std::ostream& err, ico::LinkPolicy links = ico::LinkPolicy::Follow);

} // namespace tessarine::cli
