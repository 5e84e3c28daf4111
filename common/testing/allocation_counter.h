#pragma once
// Counts the heap allocations of the whole program, for the tests and benchmarks that check
// that a frame allocates nothing once warm. A program that links tw_common_allocation_counter
// and calls AllocationCount has its operator new replaced by a counting one.

namespace Taleweave::Common::Testing {

// Allocations made through operator new since the program started.
long long AllocationCount();

}  // namespace Taleweave::Common::Testing
