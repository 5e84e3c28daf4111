#pragma once
// Counts the heap allocations of the whole program and their bytes, for the tests and
// benchmarks that check that a frame allocates nothing once warm or that a refused input
// took no memory of the size it claimed. A program that links tw_common_allocation_counter
// and calls AllocationCount or AllocatedBytes has its operator new replaced by a counting one.

namespace Taleweave::Common::Testing {

// Allocations made through operator new since the program started.
long long AllocationCount();
// The bytes they asked for, together.
long long AllocatedBytes();

}  // namespace Taleweave::Common::Testing
