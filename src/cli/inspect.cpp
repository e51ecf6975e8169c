// Listing and extracting icon entries through the one icon-file reader.
#include "cli/inspect.h"

#include "cli/reporting.h"
#include "ico/png_writer.h"
#include "imaging/icon_file_reader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <vector>

namespace tessarine::cli {

namespace {

// Entries of other programs' icons may be larger than our frames; this only bounds memory.
constexpr imaging::Limits kEntryLimits { 4096, 4096 };

struct IconFile {
    std::vector<std::byte> data;
    std::vector<imaging::IconEntry> entries;
};

std::optional<IconFile> readIconFile(const std::filesystem::path& path, std::ostream& err)
{
    IconFile icon;
    std::ifstream in(path, std::ios::binary);
    if (in)
        in.seekg(0, std::ios::end);
    const auto size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size >= 0) {
        icon.data.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(icon.data.data()), size);
    }
    if (size < 0 || !in) {
        err << kProgramPrefix << "cannot read " << path.string() << ": " << std::strerror(errno) << '\n';
        return std::nullopt;
    }
    // Broken entries are listed as such; only a missing directory makes the file invalid.
    imaging::IconDirectoryResult directory = imaging::scanIconDirectory(icon.data);
    if (!directory.ok()) {
        reportInvalidFile(path.string(), err);
        return std::nullopt;
    }
    icon.entries = directory.entries();
    return icon;
}

} // namespace

int listIcon(const std::filesystem::path& path, std::ostream& out, std::ostream& err)
{
    const auto icon = readIconFile(path, err);
    if (!icon)
        return kExitFailure;
    int status = kExitOk;
    for (const auto& entry : icon->entries) {
        if (entry.unreadable) {
            out << entry.index << ": unreadable, " << entry.bytes << " bytes at offset " << entry.offset
                << '\n';
            err << kProgramPrefix << entry.unreadable->detail << '\n';
            status = kExitFailure;
            continue;
        }
        out << entry.index << ": " << entry.width << "x" << entry.height << ", " << entry.bitsPerPixel
            << " bpp, " << entry.bytes << " bytes at offset " << entry.offset << (entry.isPng ? ", PNG" : "")
            << '\n';
    }
    return status;
}

int extractIcon(const std::filesystem::path& path, const std::filesystem::path& folder, std::ostream& out,
    std::ostream& err)
{
    const auto icon = readIconFile(path, err);
    if (!icon)
        return kExitFailure;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        err << kProgramPrefix << "cannot create " << folder.string() << ": " << ec.message() << '\n';
        return kExitFailure;
    }

    int status = kExitOk;
    for (const auto& entry : icon->entries) {
        if (entry.unreadable) {
            err << kProgramPrefix << entry.unreadable->detail << '\n';
            status = kExitFailure;
            continue;
        }
        const imaging::DecodeResult decoded = imaging::decodeIconEntry(icon->data, entry, kEntryLimits);
        if (!decoded) {
            err << kProgramPrefix << "entry " << entry.index << ": " << imaging::describe(decoded.error())
                << '\n';
            status = kExitFailure;
            continue;
        }
        const std::filesystem::path target = folder
            / (std::to_string(entry.index) + "-" + std::to_string(entry.width) + "x"
                + std::to_string(entry.height) + ".png");
        const std::vector<std::uint8_t> png = ico::encodePng(decoded.image());
        if (png.empty() || !writeFileReporting(target, png, err)) {
            status = kExitFailure;
            continue;
        }
        out << target.string() << '\n';
    }
    return status;
}

} // namespace tessarine::cli
