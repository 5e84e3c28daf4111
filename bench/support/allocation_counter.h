#pragma once
// Counts the heap allocations of the whole program (operator new is replaced), for benchmarks
// that check a frame allocates nothing once warm.

namespace Taleweave::Bench {

// Allocations made through operator new since the program started.
long long AllocationCount();

}  // namespace Taleweave::Bench
