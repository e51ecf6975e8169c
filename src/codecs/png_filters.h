// Undoing PNG's row filters (None, Sub, Up, Average, Paeth) for 8-bit pixels of three or four samples,
// for the PNG decoder's own reading of the common layout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessarine::codecs {

// Undoes the filter of one row in place. row holds width pixels of bytesPerPixel (3 or 4) samples; above
// is the row above it, already undone, and all zeros above the first row. False for a filter type PNG
// does not define. Works on a whole pixel at once with SSE2 where the processor has it.
bool undoPngFilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t width,
    std::size_t bytesPerPixel);

// The same, one sample at a time, each filter written as its plain definition: the reference the other is
// checked against, and what it does where there is no SSE2.
bool undoPngFilterPlain(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t width,
    std::size_t bytesPerPixel);

} // namespace tessarine::codecs
