#pragma once
// Memory in whole huge pages (2 MiB): mapped at a huge page's boundary and advised for the
// kernel's transparent huge pages, so that one entry of the processor's address cache covers
// what 512 ordinary pages would. Where the kernel has none to give it is plain memory.

#include <cstddef>

namespace Taleweave::Platform {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// `bytes` rounded up to whole huge pages.
constexpr std::size_t HugePageLength(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// `length` (a multiple of kHugePage) bytes of zeroed memory; throws std::bad_alloc when the
// system has none.
void* MapHugePages(std::size_t length);
void UnmapHugePages(void* memory, std::size_t length) noexcept;

}  // namespace Taleweave::Platform
