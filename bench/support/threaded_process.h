#pragma once
// Makes the benchmark's process one that has started a thread, as the app's is before any
// chapter plays (downloaded files and saves are written on threads of their own, started with
// the first of them). Until a process starts its first thread, the C++ library counts shared
// pointers' owners with plain instructions; from then on with locked ones, which wait for
// memory the cache does not have. A benchmark that includes this header measures the app's
// case.

#include <thread>

namespace Taleweave::Bench {

inline const bool kThreadedProcess = [] {
    std::thread([] {}).join();
    return true;
}();

}  // namespace Taleweave::Bench
