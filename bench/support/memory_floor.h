#pragma once
// What a benchmark's memory costs with no work done on it: the blocks of n items allocated one
// item after the other, as a build allocates them, then read line by line in that order and,
// for a teardown, freed in that order. Set beside a benchmark that walks the same amount of
// memory, it tells the growth that the caches alone cause (an item's memory falls out of the
// caches once there are many items) from a path whose work grows faster than the items.
//
// Packed puts the blocks one after the other in large chunks, as an arena that never reuses a
// block would, and frees the chunks: the best any layout of that much memory can do, since one
// pass over it in order is what the processor reads fastest.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <vector>

namespace Taleweave::Bench {

class MemoryFloor {
public:
    enum class Layout { Heap, Packed };

    // Every block is written once, so that its pages and lines exist before the timing.
    MemoryFloor(int items, std::span<const std::size_t> blockSizes, Layout layout = Layout::Heap) {
        const auto count = static_cast<std::size_t>(items);
        blocks_.reserve(count * blockSizes.size());
        for (std::size_t i = 0; i < count; ++i) {
            for (const std::size_t size : blockSizes) {
                unsigned char* block = layout == Layout::Packed ? Carve(RoundUp(size)) : Allocate(size);
                std::memset(block, 1, size);
                blocks_.push_back({block, size});
            }
        }
    }
    ~MemoryFloor() { Free(); }
    MemoryFloor(const MemoryFloor&) = delete;
    MemoryFloor& operator=(const MemoryFloor&) = delete;

    // Reads one byte of every cache line and writes the first byte of every block.
    unsigned Touch() {
        unsigned sum = 0;
        for (const Block& b : blocks_) {
            for (std::size_t at = 0; at < b.size; at += 64) sum += b.data[at];
            b.data[0] = static_cast<unsigned char>(sum);
        }
        return sum;
    }
    // Frees the blocks in the order they were made (packed: their chunks).
    void Free() {
        if (chunks_.empty()) {
            for (const Block& b : blocks_) std::free(b.data);
        }
        for (unsigned char* chunk : chunks_) std::free(chunk);
        chunks_.clear();
        blocks_.clear();
    }

private:
    // Packed blocks are cut as an arena cuts them: in 16-byte steps from chunks of 1 MiB.
    static constexpr std::size_t kChunk = 1024 * 1024;
    static std::size_t RoundUp(std::size_t size) { return (size + 15) & ~std::size_t{15}; }
    static unsigned char* Allocate(std::size_t size) {
        auto* block = static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(size, 1)));
        if (block == nullptr) throw std::bad_alloc();
        return block;
    }
    unsigned char* Carve(std::size_t size) {
        if (chunks_.empty() || used_ + size > kChunk) {
            chunks_.push_back(Allocate(std::max(size, kChunk)));
            used_ = 0;
        }
        unsigned char* block = chunks_.back() + used_;
        used_ += size;
        return block;
    }

    struct Block {
        unsigned char* data;
        std::size_t size;
    };
    std::vector<Block> blocks_;
    std::vector<unsigned char*> chunks_;
    std::size_t used_ = 0;
};

}  // namespace Taleweave::Bench
