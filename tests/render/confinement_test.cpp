// The helper's confinement, tried from inside: what a drawing that took over the renderer could still do.
#include "confinement.h"

#include "support/param_name.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessarine::render {
namespace {

// Runs attempt in a confined child; what it returns, 0 for "refused as it should be", comes back.
int inConfinedChild(int (*attempt)(const char* folder), const std::filesystem::path& folder)
{
    // Confinement holds for the process that asks for it, and an ordinary process cannot raise a
    // lowered hard limit again. The fork keeps it away from the test runner, which still has to
    // make and inspect files.
    const pid_t child = ::fork();
    if (child == 0) {
        // A non-empty result means that confinement failed; status 100 keeps that apart from the
        // small counts the attempts return. Leaving by _exit skips the exit handlers and buffered
        // output copied from the test runner.
        if (!confine().empty())
            ::_exit(100);
        ::_exit(attempt(folder.c_str()));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal also gives a non-zero result: SIGKILL, 9, comes back as 209.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

struct Attempt {
    const char* name;
    // A plain function pointer, so the lambdas in the table capture nothing and get the folder as
    // their argument.
    int (*attempt)(const char* folder);
};

class ConfinedHelper : public ::testing::TestWithParam<Attempt> {
protected:
    support::ScratchFolder m_dir;
};

// Each attempt returns 0 when it fared as a confined helper should: refused, or (reading) allowed.
TEST_P(ConfinedHelper, FaresAsConfined)
{
    ::close(::open((m_dir / "existing").c_str(), O_WRONLY | O_CREAT, 0644));
    // The file is made before the fork, while creating is still allowed, so the attempts have
    // something to open, truncate or remove.
    EXPECT_EQ(inConfinedChild(GetParam().attempt, m_dir.path()), 0);
    // Nothing appeared and nothing went.
    EXPECT_EQ(m_dir.names(), std::set<std::string> { "existing" });
}

// Gives 0 only for a failure with the expected errno, so a call that fails for another reason,
// such as a missing file, counts as wrong. The results can be added: a sum of 0 means that every
// call was refused as expected.
int failedWith(int result, int error)
{
    return result == -1 && errno == error ? 0 : 1;
}

INSTANTIATE_TEST_SUITE_P(Attempts, ConfinedHelper,
    ::testing::Values(Attempt { "CreateAFile",
                          [](const char* folder) {
                              const std::string path = std::string(folder) + "/new";
                              return failedWith(::open(path.c_str(), O_WRONLY | O_CREAT, 0644), EACCES);
                          } },
        Attempt { "OpenAFileForWriting",
            [](const char* folder) {
                const std::string path = std::string(folder) + "/existing";
                return failedWith(::open(path.c_str(), O_RDWR), EACCES)
                    + failedWith(::openat(AT_FDCWD, path.c_str(), O_WRONLY | O_APPEND), EACCES);
            } },
        Attempt { "TruncateAFile",
            [](const char* folder) {
                const std::string path = std::string(folder) + "/existing";
                // Neither call asks for write access in its open mode: one truncates while opening
                // for reading, the other works on the path without a descriptor. Both must be
                // refused separately from ordinary writing.
                return failedWith(::open(path.c_str(), O_RDONLY | O_TRUNC), EACCES)
                    + failedWith(::truncate(path.c_str(), 0), EACCES);
            } },
        Attempt { "RemoveOrRenameAFile",
            [](const char* folder) {
                const std::string path = std::string(folder) + "/existing";
                return failedWith(::unlink(path.c_str()), EACCES)
                    + failedWith(::rename(path.c_str(), (path + "2").c_str()), EACCES)
                    + failedWith(::mkdir((path + "-dir").c_str(), 0755), EACCES);
            } },
        Attempt { "OpenANetworkSocket",
            [](const char*) {
                // Creating the socket must already fail, before any address is named. The local
                // AF_UNIX family is tried as well as both internet families.
                return failedWith(::socket(AF_INET, SOCK_STREAM, 0), EPERM)
                    + failedWith(::socket(AF_INET6, SOCK_DGRAM, 0), EPERM)
                    + failedWith(::socket(AF_UNIX, SOCK_STREAM, 0), EPERM);
            } },
        Attempt { "StartAnotherProgram",
            [](const char*) {
                char* argv[] = { const_cast<char*>("/bin/true"), nullptr };
                return failedWith(::execv("/bin/true", argv), EPERM);
            } },
        Attempt { "ReadAFile", // fontconfig reads its configuration and fonts
            [](const char* folder) {
                const std::string path = std::string(folder) + "/existing";
                const int fd = ::open(path.c_str(), O_RDONLY);
                return fd >= 0 ? 0 : 1;
            } },
        Attempt { "Limits",
            [](const char*) {
                rlimit limit {};
                int wrong = 0;
                ::getrlimit(RLIMIT_AS, &limit);
                // Each comparison adds 1 when a limit is wrong. Where kLimitsAddressSpace is false
                // this one adds 0, whatever the limit is.
                wrong += kLimitsAddressSpace && limit.rlim_cur != kAddressSpaceBytes;
                ::getrlimit(RLIMIT_CORE, &limit);
                // The hard limit is checked here and for file size, because a soft limit of 0
                // alone could be raised again by the process itself.
                wrong += limit.rlim_max != 0;
                ::getrlimit(RLIMIT_FSIZE, &limit);
                wrong += limit.rlim_max != 0;
                ::getrlimit(RLIMIT_CPU, &limit);
                wrong += limit.rlim_cur != kCpuSeconds;
                return wrong;
            } }),
    support::byName);

} // namespace
} // namespace tessarine::render
