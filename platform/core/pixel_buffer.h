#pragma once
// Pixel buffers: the memory a picture's pixels are decoded into. Its plain construction leaves
// a byte unset, so that `resize(n)` of a buffer that a decoder then writes whole does not clear
// it first (`resize(n, 0)` and `assign(n, 0)` still clear). Buffers of kMidPixelBuffer bytes
// or more are mappings of their own that ask for huge pages: a decoder filling 64 MiB then
// takes a few dozen page faults and translation misses instead of thousands. Below
// kLargePixelBuffer the last one freed is kept for the next picture of its size, as the heap
// would keep it.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Taleweave::Platform {

inline constexpr std::size_t kMidPixelBuffer = std::size_t{2} << 20;
inline constexpr std::size_t kLargePixelBuffer = std::size_t{32} << 20;
void* AllocatePixelBuffer(std::size_t bytes);
void FreePixelBuffer(void* buffer, std::size_t bytes) noexcept;
// Lets the kept buffer go: once a picture is uploaded, what is left of its pixels is a copy
// nothing reads (and, being a mapping, one a heap profile does not show).
void ReleaseKeptPixelBuffer() noexcept;
// The bytes the kept buffer maps (0: none kept).
std::size_t KeptPixelBufferBytes() noexcept;

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() noexcept = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixelBuffer(n * sizeof(T))); }
    void deallocate(T* at, std::size_t n) noexcept { FreePixelBuffer(at, n * sizeof(T)); }
    template <class U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept {
        return true;
    }
};

using PixelBytes = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

}  // namespace Taleweave::Platform
