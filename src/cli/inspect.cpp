// Listing and extracting icon entries through the one icon-file reader.
#include "cli/inspect.h"

#include "cli/reporting.h"
#include "codecs/icon_file_reader.h"
#include "editor/messages.h"
#include "frames/batch_write.h"
#include "frames/import_rules.h"
#include "ico/png_entry.h"

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tessarine::cli {

namespace {

struct IconFile {
    std::vector<std::byte> data;
    std::vector<codecs::IconEntry> entries;
};

std::optional<IconFile> readIconFile(const std::filesystem::path& path, std::ostream& err)
{
    auto input = readInputReporting(path.string(), err);
    if (!input)
        return std::nullopt;
    if (!input->whole()) {
        reportInvalidFile(path.string(), err, imaging::describe(imaging::DecodeError::FileTooLarge));
        return std::nullopt;
    }
    IconFile icon;
    icon.data = std::move(input->bytes);
    // Broken entries are listed as such; only a missing directory makes the file invalid.
    codecs::IconDirectoryResult directory = codecs::scanIconDirectory(icon.data);
    if (!directory.ok()) {
        reportInvalidFile(path.string(), err, directory.detail());
        return std::nullopt;
    }
    icon.entries = directory.entries();
    return icon;
}

// An entry's pixels as a PNG file's bytes, or why there are none.
std::variant<ico::EncodedPng, std::string> pngOfEntry(
    std::span<const std::byte> data, const codecs::IconEntry& entry)
{
    const imaging::DecodeResult decoded = codecs::decodeIconEntry(data, entry, frames::kFrameLimits);
    if (!decoded)
        return std::string(imaging::describe(decoded.error()));
    ico::EncodedPng png = ico::encodePng(decoded.image());
    if (!png)
        return "cannot be written as PNG: " + std::string(ico::describe(png.error()));
    return png;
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
    // A file where the folder should be is told once, before any entry is decoded.
    std::error_code ec;
    if (folder.empty()) {
        err << kProgramPrefix << "no folder name\n";
        return kExitFailure;
    }
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
        err << kProgramPrefix << folder.string() << " is a file, not a folder\n";
        return kExitFailure;
    }
    const auto icon = readIconFile(path, err);
    if (!icon)
        return kExitFailure;
    // Entries that share their bytes share their PNG (or the reason there is none): thousands of entries
    // may point at one large picture, which is then decoded and encoded once.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::variant<ico::EncodedPng, std::string>> made;
    struct Extracted {
        const codecs::IconEntry* entry;
        const ico::EncodedPng* png;
    };
    std::vector<Extracted> extracted;

    int status = kExitOk;
    for (const auto& entry : icon->entries) {
        if (entry.unreadable) {
            err << kProgramPrefix << entry.unreadable->detail << '\n';
            status = kExitFailure;
            continue;
        }
        // The directory already gave each entry's real size, so a huge one costs nothing to refuse.
        if (entry.width > frames::kFrameLimits.maxWidth || entry.height > frames::kFrameLimits.maxHeight) {
            err << kProgramPrefix << "entry " << entry.index << ": Image size larger than "
                << editor::frameLimitText() << ".\n";
            status = kExitFailure;
            continue;
        }
        auto [found, isNew] = made.try_emplace({ entry.offset, entry.bytes }, std::string());
        if (isNew)
            found->second = pngOfEntry(icon->data, entry);
        if (const auto* reason = std::get_if<std::string>(&found->second)) {
            err << kProgramPrefix << "entry " << entry.index << ": " << *reason << '\n';
            status = kExitFailure;
            continue;
        }
        extracted.push_back({ &entry, &std::get<ico::EncodedPng>(found->second) });
    }
    OutputFolder target(folder);
    if (extracted.empty())
        return status;
    if (!target.ensure(err))
        return kExitFailure;
    // Named as Export All Frames names frames; a link found in the folder is never written through:
    // someone else may have put it there.
    const std::vector<frames::ExportedFile> files = frames::writeBatch(target.path(), extracted.size(),
        [&extracted](std::size_t i, std::vector<std::uint8_t>&) -> frames::BatchFile {
            const codecs::IconEntry& entry = *extracted[i].entry;
            return { frames::numberedPngName(
                         static_cast<std::size_t>(entry.index), entry.width, entry.height),
                std::span<const std::uint8_t>(extracted[i].png->value()) };
        });
    if (reportBatch(files, target, out, err) != kExitOk)
        status = kExitFailure;
    return status;
}

} // namespace tessarine::cli
