#include "common/testing/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> g_allocations{0};
std::atomic<long long> g_bytes{0};
// The allocations of this thread still to make before the one that fails (0: none fails).
thread_local long t_countdown = 0;
thread_local bool t_failed = false;

}  // namespace

// The counting replacements pair malloc with free on purpose. Every plain and
// nothrow form is replaced together: a form left to the runtime would hand out
// memory that the replaced delete then frees (a mismatch the sanitizers report).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {

void* CountedAlloc(std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (t_countdown > 0 && --t_countdown == 0) {
        t_failed = true;
        return nullptr;
    }
    g_bytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace Taleweave::Common::Testing {

long long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
long long AllocatedBytes() { return g_bytes.load(std::memory_order_relaxed); }

void FailAllocation(long nth) {
    t_countdown = nth;
    t_failed = false;
}

bool AllocationFailed() { return t_failed; }

}  // namespace Taleweave::Common::Testing
