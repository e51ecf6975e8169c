// File paths as the command flows pass them around.
#pragma once

#include <filesystem>
#include <string>

namespace tessarine::editor {

// Paths travel as UTF-8 text; the file system wants its own encoding on Windows.
inline std::filesystem::path toPath(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string fromPath(const std::filesystem::path& path)
{
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

} // namespace tessarine::editor
