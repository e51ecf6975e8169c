// How tessarine-cli tells its caller what happened: exit codes and the messages shared by its commands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace tessarine::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

inline constexpr std::string_view kProgramPrefix = "tessarine-cli: ";

// "Invalid file. (" name ")" on err.
void reportInvalidFile(const std::string& path, std::ostream& err);

// Replaces path atomically with bytes; on failure says why on err and returns false.
bool writeFileReporting(
    const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::ostream& err);

} // namespace tessarine::cli
