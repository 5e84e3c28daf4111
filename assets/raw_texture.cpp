#include "assets/raw_texture.h"

#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

namespace Taleweave::App {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t MappedLength(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// A huge-page-aligned mapping of `length` bytes: one huge page more is mapped, then the ends go.
void* MapHuge(std::size_t length) {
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

// The last freed mid-size buffer, kept for the next picture of the same size (pictures come in
// batches of one size), as the heap would keep it; never more than one.
struct KeptBuffer {
    std::mutex mutex;
    void* buffer = nullptr;
    std::size_t length = 0;
};

KeptBuffer& Kept() {
    static KeptBuffer kept;
    return kept;
}

}  // namespace

void* AllocatePixelBuffer(std::size_t bytes) {
    if (bytes < kMidPixelBuffer) return ::operator new(bytes);
    const std::size_t length = MappedLength(bytes);
    if (bytes < kLargePixelBuffer) {
        KeptBuffer& kept = Kept();
        void* stale = nullptr;
        std::size_t staleLength = 0;
        {
            std::lock_guard lock(kept.mutex);
            if (kept.buffer != nullptr && kept.length == length) return std::exchange(kept.buffer, nullptr);
            stale = std::exchange(kept.buffer, nullptr);
            staleLength = kept.length;
        }
        if (stale != nullptr) ::munmap(stale, staleLength);
    }
    return MapHuge(length);
}

void FreePixelBuffer(void* buffer, std::size_t bytes) noexcept {
    if (buffer == nullptr) return;
    if (bytes < kMidPixelBuffer) {
        ::operator delete(buffer);
        return;
    }
    const std::size_t length = MappedLength(bytes);
    if (bytes < kLargePixelBuffer) {
        KeptBuffer& kept = Kept();
        std::lock_guard lock(kept.mutex);
        if (kept.buffer == nullptr) {
            kept.buffer = buffer;
            kept.length = length;
            return;
        }
    }
    ::munmap(buffer, length);
}

bool TextureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxTextureSide && height <= kMaxTextureSide &&
           width * height <= kMaxTexturePixels;
}

Common::Result<std::shared_ptr<Platform::Texture2D>> UploadRawTexture(const RawTexture& raw) {
    if (!TextureSizeAllowed(raw.width, raw.height)) return Common::Fail("the picture size is out of range");
    Platform::Texture2D::Created created = Platform::Texture2D::Create(raw.width, raw.height, raw.format, raw.mipChain);
    if (!created.texture) return Common::Fail(std::move(created.error));
    std::string error;
    if (!created.texture->LoadRawTextureData(raw.data, &error)) return Common::Fail(std::move(error));
    if (!created.texture->Apply(false, true, &error)) return Common::Fail(std::move(error));
    return std::move(created.texture);
}

}  // namespace Taleweave::App
