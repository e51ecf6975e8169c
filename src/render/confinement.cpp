// Resource limits (setrlimit) and a seccomp filter (libseccomp) for the SVG helper.
#include "confinement.h"

#include <seccomp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>

namespace tessarine::render {

namespace {

std::string setLimit(int resource, rlim_t soft, rlim_t hard, const char* name)
{
    const rlimit limit { soft, hard };
    if (::setrlimit(resource, &limit) != 0)
        return std::string(name) + ": " + std::strerror(errno);
    return {};
}

struct FilterDeleter {
    void operator()(void* filter) const { seccomp_release(filter); }
};

// Every call below is refused with an error its caller sees, rather than ending the process: libraries
// that try to write a cache or open a socket carry on without.
std::string installFilter()
{
    const std::unique_ptr<void, FilterDeleter> filter(seccomp_init(SCMP_ACT_ALLOW));
    if (!filter)
        return "seccomp could not start a filter";
    scmp_filter_ctx ctx = filter.get();
    int failed = seccomp_attr_set(ctx, SCMP_FLTATR_CTL_TSYNC, 1);
    const auto refuse = [&](int call, int error) {
        failed = failed != 0
            ? failed
            : seccomp_rule_add(ctx, SCMP_ACT_ERRNO(static_cast<std::uint32_t>(error)), call, 0);
    };
    // No network, no other program, no ptrace of others.
    for (const int call : { SCMP_SYS(socket), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen),
             SCMP_SYS(accept), SCMP_SYS(accept4), SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(ptrace),
             SCMP_SYS(process_vm_writev), SCMP_SYS(mount), SCMP_SYS(umount2) })
        refuse(call, EPERM);
    // Nothing in the file system changes.
    for (const int call : { SCMP_SYS(creat), SCMP_SYS(rename), SCMP_SYS(renameat), SCMP_SYS(renameat2),
             SCMP_SYS(unlink), SCMP_SYS(unlinkat), SCMP_SYS(rmdir), SCMP_SYS(mkdir), SCMP_SYS(mkdirat),
             SCMP_SYS(link), SCMP_SYS(linkat), SCMP_SYS(symlink), SCMP_SYS(symlinkat), SCMP_SYS(chmod),
             SCMP_SYS(fchmod), SCMP_SYS(fchmodat), SCMP_SYS(chown), SCMP_SYS(fchown), SCMP_SYS(lchown),
             SCMP_SYS(fchownat), SCMP_SYS(truncate), SCMP_SYS(mknod), SCMP_SYS(mknodat), SCMP_SYS(utimensat),
             SCMP_SYS(open_by_handle_at) })
        refuse(call, EACCES);
    // openat2 takes its flags behind a pointer, which a filter cannot read: the C library falls back.
    refuse(SCMP_SYS(openat2), ENOSYS);
    // Opening for reading stays; for writing, creating or truncating it is refused.
    for (const int flag : { O_WRONLY, O_RDWR, O_CREAT, O_TRUNC }) {
        const auto mask = static_cast<scmp_datum_t>(flag);
        if (failed == 0)
            failed = seccomp_rule_add(
                ctx, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(open), 1, SCMP_A1(SCMP_CMP_MASKED_EQ, mask, mask));
        if (failed == 0)
            failed = seccomp_rule_add(
                ctx, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(openat), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, mask, mask));
    }
    if (failed != 0)
        return std::string("seccomp: ") + std::strerror(-failed);
    if (const int loaded = seccomp_load(ctx); loaded != 0)
        return std::string("seccomp: ") + std::strerror(-loaded);
    return {};
}

} // namespace

std::string confine()
{
    // GIO would look for desktop services over D-Bus; the drawing needs none.
    ::setenv("GIO_USE_VFS", "local", 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    for (const std::string& failed :
        {
            kLimitsAddressSpace ? setLimit(RLIMIT_AS, kAddressSpaceBytes, kAddressSpaceBytes, "address space")
                                : std::string(),
            setLimit(RLIMIT_CPU, kCpuSeconds, kCpuSeconds + 1, "CPU time"),
            setLimit(RLIMIT_CORE, 0, 0, "core dumps"),
            setLimit(RLIMIT_FSIZE, 0, 0, "file size"),
        }) {
        if (!failed.empty())
            return failed;
    }
    return installFilter();
}

} // namespace tessarine::render
