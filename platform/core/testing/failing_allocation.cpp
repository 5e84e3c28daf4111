#include "platform/core/testing/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local long t_countdown = 0;
thread_local bool t_failed = false;

// Null when this is the allocation picked to fail, or when the memory runs out indeed.
void* Allocate(std::size_t size) noexcept {
    if (t_countdown > 0 && --t_countdown == 0) {
        t_failed = true;
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
    void* p = Allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

// malloc and free, paired on purpose, in every plain and nothrow form, so that no memory the
// runtime's own forms hand out reaches the replaced delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace Taleweave::Platform::Testing {

void FailAllocation(long nth) {
    t_countdown = nth;
    t_failed = false;
}

bool AllocationFailed() { return t_failed; }

}  // namespace Taleweave::Platform::Testing
