#pragma once
// The benchmarks' smoke run (bench/smoke.sh, with TW_BENCH_SMOKE=1 in the environment): every
// benchmark once at its smallest size, so that one that no longer runs fails CI; its figures
// are not judged. The programs that run a fixed number of times, or make large inputs or long
// runs, take their smoke counts from here.

#include <cstdlib>
#include <string_view>

namespace Taleweave::Bench {

inline bool SmokeRun() {
    const char* value = std::getenv("TW_BENCH_SMOKE");
    return value != nullptr && std::string_view(value) == "1";
}

// `count` in a real run, `smoke` (one time by default) in the smoke run.
template <class T>
T UnlessSmoke(T count, T smoke = T{1}) {
    return SmokeRun() ? smoke : count;
}

}  // namespace Taleweave::Bench
