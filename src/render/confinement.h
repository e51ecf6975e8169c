// What the SVG helper may do once it runs: little memory and CPU time, no files of its own, no network, no
// other program, and opening files only to read them (fontconfig reads its configuration and fonts).
#pragma once

#include <string>

namespace tessarine::render {

// Most address space the helper may map: its libraries, a drawing's surfaces and pictures, with room to
// spare, and far below what a hostile drawing asks for.
inline constexpr unsigned long long kAddressSpaceBytes = 320ull << 20;
// AddressSanitizer maps terabytes of shadow memory at start, which no address-space limit leaves room for:
// a sanitizer build bounds the helper's memory by its resident size instead (tessarine-render-svg's
// __asan_default_options).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLimitsAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kLimitsAddressSpace = false;
#else
inline constexpr bool kLimitsAddressSpace = true;
#endif
#else
inline constexpr bool kLimitsAddressSpace = true;
#endif
// Seconds of CPU time: beyond the wall-clock limit its caller holds it to, in case the caller is gone.
inline constexpr unsigned long kCpuSeconds = 4;

// Puts this process under its resource limits and system-call filter, for the rest of its life and every
// thread. Empty on success, else what could not be set.
std::string confine();

} // namespace tessarine::render
