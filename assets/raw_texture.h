#pragma once
// RawTexture: what a picture reader makes of a file before the GPU sees it (size, pixel format,
// level count and the level data, largest level first, tightly packed, rows from the bottom),
// and its upload into a texture that keeps no CPU copy. Also the limits every reader applies
// to sizes read from a file, so that a hostile header cannot ask for unbounded memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/result.h"
#include "platform/render/pixel_format.h"
#include "platform/render/texture.h"

namespace Taleweave::App {

// Largest width or height a reader accepts.
inline constexpr std::int64_t kMaxTextureSide = 16384;
// Largest pixel count a reader decodes into memory (256 MiB of RGBA).
inline constexpr std::int64_t kMaxTexturePixels = 64LL * 1024 * 1024;

// True when both sides are in 1..kMaxTextureSide and the pixel count is within the cap.
bool TextureSizeAllowed(std::int64_t width, std::int64_t height);

// The allocator of pixel buffers. Its plain construction leaves the value unset, so that
// `resize(n)` of a buffer that a decoder then writes whole does not zero it first
// (`resize(n, 0)` and `assign(n, 0)` still zero). Buffers of kMidPixelBuffer bytes or more are
// mappings of their own that ask for huge pages: a decoder filling 64 MiB then takes a few
// dozen page faults and translation misses instead of thousands. Below kLargePixelBuffer the
// last one freed is kept for the next picture of its size, as the heap would keep it.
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

struct RawTexture {
    int width = 0;
    int height = 0;
    Platform::PixelFormat format = Platform::PixelFormat::Rgba32;
    bool mipChain = false;  // the texture has a full mip chain; `data` holds its levels
    PixelBytes data;
};

// A texture of the raw data, uploaded without computing levels, its CPU copy dropped; fails
// when the device refuses the size, the format or the data. `mipmapLimit`: the largest levels
// of a mip chain left out of the upload (Texture2D::SetMipmapLimit).
Common::Result<std::shared_ptr<Platform::Texture2D>> UploadRawTexture(const RawTexture& raw, int mipmapLimit = 0);

}  // namespace Taleweave::App
