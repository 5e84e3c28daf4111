#pragma once
// A benchmark's time per item: the iteration's time divided by its argument (the number of
// objects, controls, lines…), under the counter's name. It stays flat while the cost grows
// linearly with the items.

#include <benchmark/benchmark.h>

namespace Taleweave::Bench {

inline void PerItem(benchmark::State& state, const char* counter) {
    state.counters[counter] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace Taleweave::Bench
