// The messages that more than one tessarine-cli command gives.
#include "cli/reporting.h"

#include "ico/atomic_replace.h"

#include <ostream>

namespace tessarine::cli {

std::string fileNamePart(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void reportInvalidFile(const std::string& path, std::ostream& err)
{
    err << "Invalid file. (" << fileNamePart(path) << ")\n";
}

bool writeFileReporting(
    const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::ostream& err)
{
    const ico::ReplaceResult written = ico::replaceFileAtomically(path, bytes);
    if (!written.ok())
        err << kProgramPrefix << path.string() << ": " << ico::describe(*written.error) << " ("
            << written.detail << ")\n";
    return written.ok();
}

} // namespace tessarine::cli
