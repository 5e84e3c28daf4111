/*
 * Serves requests below 2 MiB from the heap and larger ones from huge-page mappings, with those
 * under 32 MiB passing through a one-buffer slot shared by all threads. The size passed to free
 * must match the one allocated, since it alone decides between heap and mapping.
 */
#include "platform/core/pixel_buffer.h"

#include <mutex>
#include <new>
#include <utility>

#include "platform/core/huge_pages.h"

namespace Taleweave::Platform {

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
    const std::size_t length = HugePageLength(bytes);
    if (bytes < kLargePixelBuffer) {
        KeptBuffer& kept = Kept();
        void* stale = nullptr;
        std::size_t staleLength = 0;
        {
            std::lock_guard lock(kept.mutex);
            // Rounded lengths are compared, so slightly different sizes can share a buffer.
            // Emptying the slot gives the buffer a single owner; its old bytes remain.
            if (kept.buffer != nullptr && kept.length == length) return std::exchange(kept.buffer, nullptr);
            // A kept buffer of another length is evicted here and unmapped after the lock is
            // released.
            stale = std::exchange(kept.buffer, nullptr);
            staleLength = kept.length;
        }
        UnmapHugePages(stale, staleLength);
    }
    return MapHugePages(length);
}

void FreePixelBuffer(void* buffer, std::size_t bytes) noexcept {
    if (buffer == nullptr) return;
    if (bytes < kMidPixelBuffer) {
        ::operator delete(buffer);
        return;
    }
    const std::size_t length = HugePageLength(bytes);
    if (bytes < kLargePixelBuffer) {
        KeptBuffer& kept = Kept();
        std::lock_guard lock(kept.mutex);
        // If the slot is taken, the kept buffer stays and this one is unmapped below, outside the
        // lock.
        if (kept.buffer == nullptr) {
            kept.buffer = buffer;
            kept.length = length;
            return;
        }
    }
    UnmapHugePages(buffer, length);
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
    UnmapHugePages(buffer, length);
}

std::size_t KeptPixelBufferBytes() noexcept {
    KeptBuffer& kept = Kept();
    std::lock_guard lock(kept.mutex);
    // The pointer decides, because reuse empties it but leaves length at its old value.
    return kept.buffer != nullptr ? kept.length : 0;
}

}  // namespace Taleweave::Platform
