// A folder no file can be made in, as it is for a user: root may write anywhere, so while one of these
// lives a test run as root acts as nobody.
#pragma once

#include <filesystem>
#include <sys/types.h>
#include <unistd.h>

namespace tessarine::support {

class ReadOnlyFolder {
public:
    // Makes path (whose parent must exist) readable and enterable only.
    explicit ReadOnlyFolder(std::filesystem::path path)
        : m_path(std::move(path))
    {
        std::filesystem::create_directory(m_path);
        std::filesystem::permissions(m_path,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec
                | std::filesystem::perms::group_read | std::filesystem::perms::group_exec
                | std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
        if (::geteuid() == 0 && ::seteuid(kNobody) == 0)
            m_wasRoot = true;
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    ~ReadOnlyFolder()
    {
        if (m_wasRoot)
            (void)::seteuid(0);
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    }

    const std::filesystem::path& path() const { return m_path; }

private:
    static constexpr uid_t kNobody = 65534;
    std::filesystem::path m_path;
    bool m_wasRoot = false;
};

} // namespace tessarine::support
