#pragma once
// Runs the memory out on purpose, for the tests of what code does when an allocation fails: a
// program that links tw_platform_core_failing_allocation has its operator new replaced by one
// that throws std::bad_alloc at the one allocation a test picks, on the thread that picked it.

namespace Taleweave::Platform::Testing {

// The `nth` allocation of this thread from now on (1: the next one) fails, and only that one;
// 0 fails none.
void FailAllocation(long nth);
// Whether the allocation picked last has failed.
bool AllocationFailed();

}  // namespace Taleweave::Platform::Testing
