// Counts the bytes zlib inflates in this test program, for whichever library asks: the work a decoder
// does on a compressed stream, without timing it.
#pragma once

#include <cstdint>

namespace tessarine::codecs::testing {

// Bytes inflated since the program started.
std::uint64_t inflatedBytes();

} // namespace tessarine::codecs::testing
