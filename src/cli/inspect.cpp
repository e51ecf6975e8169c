// Listing and extracting icon entries through the one icon-file reader.
#include "cli/inspect.h"

#include "cli/reporting.h"
#include "codecs/icon_file_reader.h"
#include "editor/messages.h"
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
    OutputFolder target(folder);
    std::optional<ico::ReplaceBatch> batch;
    std::vector<std::filesystem::path> written;
    // Entries that share their bytes share their PNG (or the reason there is none): thousands of entries
    // may point at one large picture, which is then decoded and encoded once.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::variant<ico::EncodedPng, std::string>> made;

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
        const ico::EncodedPng& png = std::get<ico::EncodedPng>(found->second);
        if (!target.ensure(err)) {
            status = kExitFailure;
            continue;
        }
        const std::string name = std::to_string(entry.index) + "-" + std::to_string(entry.width) + "x"
            + std::to_string(entry.height) + ".png";
        if (!batch)
            batch.emplace(target.path());
        // A link found in the folder is never written through: someone else may have put it there.
        if (!reportReplace(target.path() / name, batch->add(name, png.value()), err)) {
            status = kExitFailure;
            continue;
        }
        written.push_back(target.path() / name);
    }
    // The files become durable together, and only then take their names.
    if (batch) {
        const std::vector<ico::ReplaceResult> results = batch->commit();
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (!reportReplace(written[i], results[i], err)) {
                status = kExitFailure;
                continue;
            }
            target.used();
            out << written[i].string() << '\n';
        }
    }
    return status;
}

} // namespace tessarine::cli
