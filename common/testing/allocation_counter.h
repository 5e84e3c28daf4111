#pragma once
// Counts the heap allocations of the whole program, for the tests and benchmarks that check
// that a frame allocates nothing once warm, and fails the one a test picks, for the tests of
// what code does when the memory runs out. A program that links tw_common_allocation_counter
// and calls these has its operator new replaced by a counting one.

namespace Taleweave::Common::Testing {

// Allocations made through operator new since the program started.
long long AllocationCount();
// The `nth` allocation of this thread from now on (1: the next one) fails with std::bad_alloc,
// and only that one; 0 fails none.
void FailAllocation(long nth);
// Whether the allocation picked last has failed.
bool AllocationFailed();

}  // namespace Taleweave::Common::Testing
