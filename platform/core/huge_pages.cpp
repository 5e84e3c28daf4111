#include "platform/core/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace Taleweave::Platform {

void* MapHugePages(std::size_t length) {
    // One huge page more is mapped, then the ends beyond the aligned range go.
    void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<std::uint8_t*>(mapped);
    const std::uintptr_t misalignment = reinterpret_cast<std::uintptr_t>(start) % kHugePage;
    std::uint8_t* aligned = start + (misalignment == 0 ? 0 : kHugePage - misalignment);
    if (aligned != start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    const std::size_t tail = static_cast<std::size_t>(start + length + kHugePage - (aligned + length));
    if (tail != 0) ::munmap(aligned + length, tail);
#ifdef MADV_HUGEPAGE
    ::madvise(aligned, length, MADV_HUGEPAGE);  // a hint; without huge pages it is plain memory
#endif
    return aligned;
}

void UnmapHugePages(void* memory, std::size_t length) noexcept {
    if (memory != nullptr) ::munmap(memory, length);
}

}  // namespace Taleweave::Platform
