// Listing and extracting icon entries through the one icon-file reader.
#include "cli/inspect.h"

#include "cli/reporting.h"
#include "codecs/icon_file_reader.h"
#include "frames/import_rules.h"
#include "ico/png_entry.h"

#include <optional>
#include <ostream>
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
        reportInvalidFile(path.string(), err);
        return std::nullopt;
    }
    IconFile icon;
    icon.data = std::move(input->bytes);
    // Broken entries are listed as such; only a missing directory makes the file invalid.
    codecs::IconDirectoryResult directory = codecs::scanIconDirectory(icon.data);
    if (!directory.ok()) {
        reportInvalidFile(path.string(), err);
        return std::nullopt;
    }
    icon.entries = directory.entries();
    return icon;
}

// The folder --extract writes into, made when the first entry is ready to be written, so that an icon
// with nothing to extract leaves no empty folder behind.
class OutputFolder {
public:
    explicit OutputFolder(std::filesystem::path path)
        : m_path(std::move(path))
    {
    }
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    ~OutputFolder()
    {
        // The folder itself when we made it and it stayed empty (remove() leaves a full one alone); parents
        // made along with it stay.
        std::error_code ignored;
        if (m_created && !m_used)
            std::filesystem::remove(m_path, ignored);
    }

    const std::filesystem::path& path() const { return m_path; }
    bool ensure(std::ostream& err)
    {
        if (m_ready)
            return true;
        std::error_code ec;
        m_created = std::filesystem::create_directories(m_path, ec);
        if (ec) {
            err << kProgramPrefix << "cannot create " << m_path.string() << ": " << ec.message() << '\n';
            return false;
        }
        m_ready = true;
        return true;
    }
    void used() { m_used = true; }

private:
    std::filesystem::path m_path;
    bool m_ready = false;
    bool m_created = false;
    bool m_used = false;
};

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
    OutputFolder target(folder);
    std::optional<ico::ReplaceBatch> batch;
    std::vector<std::filesystem::path> written;

    int status = kExitOk;
    for (const auto& entry : icon->entries) {
        if (entry.unreadable) {
            err << kProgramPrefix << entry.unreadable->detail << '\n';
            status = kExitFailure;
            continue;
        }
        // The directory already gave each entry's real size, so a huge one costs nothing to refuse.
        if (entry.width > frames::kFrameLimits.maxWidth || entry.height > frames::kFrameLimits.maxHeight) {
            err << kProgramPrefix << "entry " << entry.index << ": Image size larger than 512x512.\n";
            status = kExitFailure;
            continue;
        }
        const imaging::DecodeResult decoded
            = codecs::decodeIconEntry(icon->data, entry, frames::kFrameLimits);
        if (!decoded) {
            err << kProgramPrefix << "entry " << entry.index << ": " << imaging::describe(decoded.error())
                << '\n';
            status = kExitFailure;
            continue;
        }
        const ico::EncodedPng png = ico::encodePng(decoded.image());
        if (!png) {
            err << kProgramPrefix << "entry " << entry.index
                << ": cannot be written as PNG: " << ico::describe(png.error()) << '\n';
            status = kExitFailure;
            continue;
        }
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
