#pragma once
// What a benchmark's memory costs with no work done on it: the blocks of n items allocated one
// item after the other, as a build allocates them, then read line by line in that order and,
// for a teardown, freed in that order. Set beside a benchmark that walks the same amount of
// memory, it tells the growth that the caches alone cause (an item's memory falls out of the
// caches once there are many items) from a path whose work grows faster than the items.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <vector>

namespace Taleweave::Bench {

class MemoryFloor {
public:
    // Every block is written once, so that its pages and lines exist before the timing.
    MemoryFloor(int items, std::span<const std::size_t> blockSizes) {
        blocks_.reserve(static_cast<std::size_t>(items) * blockSizes.size());
        for (int i = 0; i < items; ++i) {
            for (const std::size_t size : blockSizes) {
                void* block = std::malloc(size);
                if (block == nullptr) throw std::bad_alloc();
                std::memset(block, 1, size);
                blocks_.push_back({static_cast<unsigned char*>(block), size});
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
    // Frees the blocks in the order they were made.
    void Free() {
        for (const Block& b : blocks_) std::free(b.data);
        blocks_.clear();
    }

private:
    struct Block {
        unsigned char* data;
        std::size_t size;
    };
    std::vector<Block> blocks_;
};

}  // namespace Taleweave::Bench
