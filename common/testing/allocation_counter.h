#pragma once
// Counts the heap allocations of the whole program and their bytes, for the tests and
// benchmarks that check that a frame allocates nothing once warm or that a refused input
// took no memory of the size it claimed, and fails the one a test picks, for the tests of what
// code does when the memory runs out. A program that links tw_common_allocation_counter and
// calls these has its operator new replaced by a counting one.

namespace Taleweave::Common::Testing {

// Allocations made through operator new since the program started.
long long AllocationCount();
// The bytes they asked for, together.
long long AllocatedBytes();
// The `nth` allocation of this thread from now on (1: the next one) fails with std::bad_alloc,
// and only that one; 0 fails none.
void FailAllocation(long nth);
// Whether the allocation picked last has failed.
bool AllocationFailed();

}  // namespace Taleweave::Common::Testing
