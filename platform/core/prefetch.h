#pragma once
// Hints for walks over large trees, which wait on main memory rather than on work: ask for
// what a step a few places ahead will read, so that several reads are on their way at once.

#include <cstddef>

namespace Taleweave::Platform {

// Asks for the memory at `at` ahead of its use. The compiler may drop a plain prefetch of a
// function it finds to have no other effect (and then the calls of it), hence the asm.
inline void Prefetch(const void* at) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 (%0)" : : "r"(at));  // a hint: never faults, even on null
#else
    __builtin_prefetch(at);
#endif
}

// Every cache line of the `size` bytes at `at`, and the 16 bytes before it (where a shared
// pointer's counts or an arena block's header sit).
inline void PrefetchBlock(const void* at, size_t size) {
    if (at == nullptr) return;
    const char* first = static_cast<const char*>(at) - 16;
    const char* last = static_cast<const char*>(at) + size - 1;
    for (const char* line = first; line < last; line += 64) Prefetch(line);
    Prefetch(last);
}

// A walk's staged asks for the items it reaches next: each step names how far on an item is
// and which stage of its memory to ask for. Farther items get the earlier stages, so that each
// stage reads what the one before brought. `ask(distance, stage)` asks it of the item there.
struct PrefetchStep {
    size_t distance;
    int stage;
};
template <size_t N, class Ask>
void PrefetchAhead(const PrefetchStep (&steps)[N], const Ask& ask) {
    for (const PrefetchStep& step : steps) ask(step.distance, step.stage);
}

}  // namespace Taleweave::Platform
