// Stands in for zlib's inflate() in the test program (libpng's calls bind to it) and counts what comes out.
#include "inflate_probe.h"

#include <dlfcn.h>
#include <zlib.h>

namespace {
std::uint64_t g_inflated = 0;
} // namespace

extern "C" int inflate(z_streamp stream, int flush)
{
    using Inflate = int (*)(z_streamp, int);
    static const auto real = reinterpret_cast<Inflate>(::dlsym(RTLD_NEXT, "inflate"));
    const uLong before = stream->total_out;
    const int result = real(stream, flush);
    g_inflated += stream->total_out - before;
    return result;
}

namespace tessarine::codecs::testing {

std::uint64_t inflatedBytes()
{
    return g_inflated;
}

} // namespace tessarine::codecs::testing
