// Listing and extracting icon entries through the one icon-file reader.
#include "cli/inspect.h"

#include "cli/reporting.h"
#include "codecs/icns_reader.h"
#include "codecs/icon_file_reader.h"
#include "frames/import_rules.h"
#include "ico/png_entry.h"

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace tessarine::cli {

namespace {

// One picture of an icon file as --list and --extract see it, whichever kind of file holds it.
struct Entry {
    int index = 0;
    int width = 0;
    int height = 0;
    std::string listing; // what --list prints after "index: "
    std::optional<imaging::DecodeFailure> unreadable;
    bool picture = true; // false for a macOS icon's masks and other elements: listed, never extracted
    std::function<imaging::DecodeResult(const imaging::Limits&)> decode;
};

struct IconFile {
    std::vector<std::byte> data;
    std::vector<Entry> entries;
};

std::string sizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string placeText(std::uint32_t bytes, std::uint32_t offset)
{
    return std::to_string(bytes) + " bytes at offset " + std::to_string(offset);
}

std::vector<Entry> iconEntries(const IconFile& icon, const std::vector<codecs::IconEntry>& entries)
{
    constexpr std::uint16_t kTypeCursor = 2;
    const bool cursor = icon.data.size() >= 4 && imaging::u16le(icon.data, 2) == kTypeCursor;
    std::vector<Entry> out;
    for (const codecs::IconEntry& entry : entries) {
        Entry e { entry.index, entry.width, entry.height, {}, entry.unreadable, true, {} };
        if (entry.unreadable) {
            e.listing = "unreadable, " + placeText(entry.bytes, entry.offset);
        } else {
            e.listing = sizeText(entry.width, entry.height) + ", " + std::to_string(entry.bitsPerPixel)
                + " bpp, " + placeText(entry.bytes, entry.offset) + (entry.isPng ? ", PNG" : "");
            if (cursor)
                e.listing
                    += ", hotspot " + std::to_string(entry.hotspot.x) + "," + std::to_string(entry.hotspot.y);
        }
        e.decode = [&icon, entry](const imaging::Limits& limits) {
            return codecs::decodeIconEntry(icon.data, entry, limits);
        };
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<Entry> icnsEntries(const IconFile& icon, std::vector<codecs::IcnsElement> elements)
{
    auto all = std::make_shared<const std::vector<codecs::IcnsElement>>(std::move(elements));
    std::vector<Entry> out;
    for (const codecs::IcnsElement& element : *all) {
        Entry e { element.index, element.width, element.height, {}, element.unreadable,
            element.kind == codecs::IcnsKind::Image, {} };
        if (element.unreadable)
            e.listing = element.type + ", unreadable, " + placeText(element.bytes, element.offset);
        else if (element.kind == codecs::IcnsKind::Other)
            e.listing = element.type + ", " + placeText(element.bytes, element.offset);
        else
            e.listing = element.type + ", " + sizeText(element.width, element.height) + ", " + element.payload
                + ", " + placeText(element.bytes, element.offset);
        e.decode = [&icon, all, at = &element](const imaging::Limits& limits) {
            return codecs::decodeIcnsElement(icon.data, *all, *at, limits);
        };
        out.push_back(std::move(e));
    }
    return out;
}

// The file's entries; IconFile is returned in place, as the entries' decoders point into it.
bool readIconFile(const std::filesystem::path& path, std::ostream& err, IconFile& icon)
{
    auto input = readInputReporting(path.string(), err);
    if (!input)
        return false;
    if (!input->whole()) {
        reportInvalidFile(path.string(), err);
        return false;
    }
    icon.data = std::move(input->bytes);
    // Broken entries are listed as such; only a missing directory makes the file invalid.
    if (codecs::looksLikeIcns(icon.data)) {
        codecs::IcnsElementsResult elements = codecs::scanIcnsElements(icon.data);
        if (elements.ok()) {
            icon.entries = icnsEntries(icon, elements.value());
            return true;
        }
    } else if (codecs::IconDirectoryResult directory = codecs::scanIconDirectory(icon.data); directory.ok()) {
        icon.entries = iconEntries(icon, directory.entries());
        return true;
    }
    reportInvalidFile(path.string(), err);
    return false;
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
    IconFile icon;
    if (!readIconFile(path, err, icon))
        return kExitFailure;
    int status = kExitOk;
    for (const Entry& entry : icon.entries) {
        out << entry.index << ": " << entry.listing << '\n';
        if (entry.unreadable) {
            err << kProgramPrefix << entry.unreadable->detail << '\n';
            status = kExitFailure;
        }
    }
    return status;
}

int extractIcon(const std::filesystem::path& path, const std::filesystem::path& folder, std::ostream& out,
    std::ostream& err)
{
    IconFile icon;
    if (!readIconFile(path, err, icon))
        return kExitFailure;
    OutputFolder target(folder);
    std::optional<ico::ReplaceBatch> batch;
    std::vector<std::filesystem::path> written;

    int status = kExitOk;
    for (const Entry& entry : icon.entries) {
        if (!entry.picture)
            continue;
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
        const imaging::DecodeResult decoded = entry.decode(frames::kFrameLimits);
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
