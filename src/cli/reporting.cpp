// The messages that more than one tessarine-cli command gives.
#include "cli/reporting.h"

#include "editor/messages.h"
#include "ico/atomic_replace.h"

#include <ostream>
#include <variant>

namespace tessarine::cli {

void reportInvalidFile(const std::string& path, std::ostream& err, std::string_view reason)
{
    err << editor::refusalMessage(frames::ImportVerdict::Invalid, path);
    if (!reason.empty())
        err << ": " << reason;
    err << '\n';
}

std::optional<imaging::InputBytes> readInputReporting(const std::string& path, std::ostream& err)
{
    auto read = imaging::readInputFile(path);
    if (auto* failure = std::get_if<imaging::DecodeFailure>(&read)) {
        reportInvalidFile(path, err, failure->detail);
        return std::nullopt;
    }
    return std::get<imaging::InputBytes>(std::move(read));
}

bool writeFileReporting(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
    std::ostream& err, ico::LinkPolicy links)
{
    const ico::ReplaceResult written = ico::replaceFileAtomically(path, bytes, ico::writeToDescriptor, links);
    if (!written.ok())
        err << kProgramPrefix << path.string() << ": " << ico::describe(written.error()) << " ("
            << written.detail() << ")\n";
    return written.ok();
}

} // namespace tessarine::cli
