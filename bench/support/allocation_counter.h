#pragma once
// Counts the heap allocations of the whole program (operator new is replaced), for benchmarks
// that check a frame allocates nothing once warm; the counter is common/testing's.

#include "common/testing/allocation_counter.h"

namespace Taleweave::Bench {

// Allocations made through operator new since the program started.
inline long long AllocationCount() { return Common::Testing::AllocationCount(); }

}  // namespace Taleweave::Bench
