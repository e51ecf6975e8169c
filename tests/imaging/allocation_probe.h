// Measures the largest single allocation made through operator new in this test program, and can make
// large ones fail.
#pragma once

#include <cstddef>

namespace tessarine::imaging::testing {

// Forgets the allocations made so far.
void resetLargestAllocation();

// The largest size asked of operator new since the last reset.
std::size_t largestAllocation();

// While it lives, operator new throws std::bad_alloc for any request above bytes, as when memory runs out.
class AllocationCeiling {
public:
    explicit AllocationCeiling(std::size_t bytes);
    AllocationCeiling(const AllocationCeiling&) = delete;
    AllocationCeiling& operator=(const AllocationCeiling&) = delete;
    ~AllocationCeiling();
};

} // namespace tessarine::imaging::testing
