// The messages that more than one tessarine-cli command gives.
#include "cli/reporting.h"

#include "editor/messages.h"
#include "ico/atomic_replace.h"

#include <ostream>

namespace tessarine::cli {

void reportInvalidFile(const std::string& path, std::ostream& err)
{
    err << editor::refusalMessage(frames::ImportVerdict::Invalid, path) << '\n';
}

bool writeFileReporting(
    const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::ostream& err)
{
    const ico::ReplaceResult written = ico::replaceFileAtomically(path, bytes);
    if (!written.ok())
        err << kProgramPrefix << path.string() << ": " << ico::describe(written.error()) << " ("
            << written.detail() << ")\n";
    return written.ok();
}

} // namespace tessarine::cli
