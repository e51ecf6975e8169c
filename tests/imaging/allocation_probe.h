// Measures the largest single allocation and the most bytes held at once through operator new in this test
// program, and can make large ones fail.
#pragma once

#include <cstddef>

namespace tessarine::imaging::testing {

// Forgets the allocations made so far.
void resetLargestAllocation();

// The largest size asked of operator new since the last reset.
std::size_t largestAllocation();

// Bytes held through operator new now, and the most held at once since the last resetPeakHeld.
void resetPeakHeld();
std::size_t heldBytes();
std::size_t peakHeld();

// While it lives, operator new throws std::bad_alloc for any request above bytes, as when memory runs out.
class AllocationCeiling {
public:
    explicit AllocationCeiling(std::size_t bytes);
    AllocationCeiling(const AllocationCeiling&) = delete;
    AllocationCeiling& operator=(const AllocationCeiling&) = delete;
    ~AllocationCeiling();
};

} // namespace tessarine::imaging::testing
