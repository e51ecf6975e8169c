// Temporary file beside the target, full write, fsync, rename: the old file survives any failure.
#include "ico/atomic_replace.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarine::ico {

namespace {

constexpr int kMaxNameAttempts = 100;

std::string systemError(int code)
{
    return std::strerror(code);
}

ReplaceResult failure(ReplaceError error, int code)
{
    return { error, systemError(code) };
}

// Closes the descriptor and removes the temporary file unless the replace went through.
class TemporaryFile {
public:
    TemporaryFile(int fd, std::filesystem::path path)
        : m_fd(fd)
        , m_path(std::move(path))
    {
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_kept)
            ::unlink(m_path.c_str());
    }

    int fd() const { return m_fd; }
    const std::filesystem::path& path() const { return m_path; }
    // Closes the descriptor, reporting the errno of a failed close (0 on success).
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }
    void keep() { m_kept = true; }

private:
    int m_fd;
    std::filesystem::path m_path;
    bool m_kept = false;
};

// A new, empty file in folder with a name nobody else uses; fd is -1 and errno set on failure.
std::pair<int, std::filesystem::path> createTemporary(
    const std::filesystem::path& folder, const std::string& targetName)
{
    static std::atomic<unsigned> counter { 0 };
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const std::string name = "." + targetName + ".tmp-" + std::to_string(::getpid()) + "-"
            + std::to_string(counter.fetch_add(1));
        std::filesystem::path candidate = folder / name;
        // 0666 so the umask decides the permissions, as for any new file.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return { fd, std::move(candidate) };
    }
    errno = EEXIST;
    return { -1, {} };
}

// The path to replace: the file a symbolic link names, so the link itself stays.
std::filesystem::path resolveTarget(const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        auto resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec)
            return resolved;
    }
    return path;
}

} // namespace

std::string_view describe(ReplaceError error)
{
    switch (error) {
    case ReplaceError::NoPath:
        return "no file name";
    case ReplaceError::CannotCreate:
        return "cannot create a file in the folder";
    case ReplaceError::WriteFailed:
        return "cannot write the file";
    case ReplaceError::FlushFailed:
        return "cannot flush the file to disk";
    case ReplaceError::RenameFailed:
        return "cannot replace the file";
    }
    return "unknown error";
}

std::ptrdiff_t writeToDescriptor(int fd, std::span<const std::uint8_t> bytes)
{
    return ::write(fd, bytes.data(), bytes.size());
}

ReplaceResult replaceFileAtomically(
    const std::filesystem::path& path, std::span<const std::uint8_t> bytes, const ChunkWriter& write)
{
    if (path.empty() || !path.has_filename())
        return { ReplaceError::NoPath, "no file name" };

    const std::filesystem::path target = resolveTarget(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";

    auto [fd, tempPath] = createTemporary(folder, target.filename().string());
    if (fd < 0)
        return failure(ReplaceError::CannotCreate, errno);
    TemporaryFile temp(fd, std::move(tempPath));

    // A replaced file keeps its permissions.
    struct stat existing { };
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(temp.fd(), existing.st_mode & 07777);

    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::ptrdiff_t n = write(temp.fd(), bytes.subspan(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failure(ReplaceError::WriteFailed, errno);
        if (n == 0 || static_cast<std::size_t>(n) > bytes.size() - written)
            return failure(ReplaceError::WriteFailed, ENOSPC);
        written += static_cast<std::size_t>(n);
    }

    if (::fsync(temp.fd()) != 0)
        return failure(ReplaceError::FlushFailed, errno);
    if (const int closeError = temp.close(); closeError != 0)
        return failure(ReplaceError::FlushFailed, closeError);

    if (::rename(temp.path().c_str(), target.c_str()) != 0)
        return failure(ReplaceError::RenameFailed, errno);
    temp.keep();

    // Make the rename itself durable; the new file is complete whether or not this succeeds.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return imaging::Done {};
}

} // namespace tessarine::ico
