#include "assets/raw_texture.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "platform/core/huge_pages.h"

namespace Taleweave::App {

namespace {

// The last freed mid-size buffer, kept for the next picture of the same size (pictures come in
// batches of one size), as the heap would keep it; never more than one. One per process, like
// the heap.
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
    const std::size_t length = Platform::HugePageLength(bytes);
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
        Platform::UnmapHugePages(stale, staleLength);
    }
    return Platform::MapHugePages(length);
}

void FreePixelBuffer(void* buffer, std::size_t bytes) noexcept {
    if (buffer == nullptr) return;
    if (bytes < kMidPixelBuffer) {
        ::operator delete(buffer);
        return;
    }
    const std::size_t length = Platform::HugePageLength(bytes);
    if (bytes < kLargePixelBuffer) {
        KeptBuffer& kept = Kept();
        std::lock_guard lock(kept.mutex);
        if (kept.buffer == nullptr) {
            kept.buffer = buffer;
            kept.length = length;
            return;
        }
    }
    Platform::UnmapHugePages(buffer, length);
}

void ReleaseKeptPixelBuffer() noexcept {
    KeptBuffer& kept = Kept();
    void* buffer = nullptr;
    std::size_t length = 0;
    {
        std::lock_guard lock(kept.mutex);
        buffer = std::exchange(kept.buffer, nullptr);
        length = std::exchange(kept.length, 0);
    }
    Platform::UnmapHugePages(buffer, length);
}

std::size_t KeptPixelBufferBytes() noexcept {
    KeptBuffer& kept = Kept();
    std::lock_guard lock(kept.mutex);
    return kept.buffer != nullptr ? kept.length : 0;
}

bool TextureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxTextureSide && height <= kMaxTextureSide &&
           width * height <= kMaxTexturePixels;
}

Common::Result<std::shared_ptr<Platform::Texture2D>> UploadRawTexture(const RawTexture& raw, int mipmapLimit) {
    if (!TextureSizeAllowed(raw.width, raw.height)) return Common::Fail("the picture size is out of range");
    Platform::Texture2D::Created created = Platform::Texture2D::Create(raw.width, raw.height, raw.format, raw.mipChain);
    if (!created.texture) return Common::Fail(std::move(created.error));
    created.texture->SetMipmapLimit(mipmapLimit);
    std::string error;
    if (!created.texture->LoadRawTextureData(raw.data, &error)) return Common::Fail(std::move(error));
    if (!created.texture->Apply(false, true, &error)) return Common::Fail(std::move(error));
    return std::move(created.texture);
}

}  // namespace Taleweave::App
