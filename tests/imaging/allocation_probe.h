// Measures the largest single allocation made through operator new in this test program.
#pragma once

#include <cstddef>

namespace tessarine::imaging::testing {

// Forgets the allocations made so far.
void resetLargestAllocation();

// The largest size asked of operator new since the last reset.
std::size_t largestAllocation();

} // namespace tessarine::imaging::testing
