#include "platform/core/object_arena.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/huge_pages.h"
#include "platform/core/sanitizers.h"

#if TW_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define TW_POISON(address, size) ASAN_POISON_MEMORY_REGION((address), (size))
#define TW_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION((address), (size))
#else
#define TW_POISON(address, size) ((void)(address), (void)(size))
#define TW_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace Taleweave::Platform {
namespace Detail {
namespace {

// Chunks grow from 16 KiB by doubling, so that a small world stays small, up to one huge page;
// from then on each chunk is a huge page of its own (a large tree walked in full misses the
// address cache far less often).
constexpr size_t kLargestChunk = kHugePage;

// Whether a chunk of `size` bytes is a huge page of its own rather than heap memory. The leak
// checker looks for pointers in the heap, not in other mappings: with it, chunks stay on the
// heap, so that what the blocks hold on to is still seen as held.
bool MappedChunk(size_t size) { return size == kLargestChunk && !TW_ADDRESS_SANITIZER; }

void* NewChunk(size_t size) { return MappedChunk(size) ? MapHugePages(size) : ::operator new(size); }

void FreeChunk(void* chunk, size_t size) noexcept {
    if (MappedChunk(size)) {
        UnmapHugePages(chunk, size);
    } else {
        ::operator delete(chunk);
    }
}

thread_local ObjectArena* t_arena = nullptr;

size_t RoundUp(size_t size) { return (std::max<size_t>(size, 1) + 15) & ~size_t{15}; }

// In front of every object and component: the arena it came from (null: the heap).
struct alignas(16) TargetHeader {
    ObjectArena* arena;
};
static_assert(sizeof(TargetHeader) == 16);

}  // namespace

ObjectArena::~ObjectArena() {
    for (Chunk* chunk = chunks_; chunk != nullptr;) {
        Chunk* previous = chunk->previous;
        TW_UNPOISON(chunk, chunk->size);
        FreeChunk(chunk, chunk->size);
        chunk = previous;
    }
}

void* ObjectArena::Carve(size_t bytes) {
    if (static_cast<size_t>(end_ - next_) < bytes) {
        const size_t size = nextChunkSize_;
        nextChunkSize_ = std::min(nextChunkSize_ * 2, kLargestChunk);
        char* memory = static_cast<char*>(NewChunk(size));
        auto* chunk = reinterpret_cast<Chunk*>(memory);
        chunk->previous = chunks_;
        chunk->size = size;
        chunks_ = chunk;
        next_ = memory + sizeof(Chunk);
        end_ = memory + size;
        TW_POISON(next_, static_cast<size_t>(end_ - next_));
    }
    void* block = next_;
    next_ += bytes;
    return block;
}

void* ObjectArena::Allocate(size_t size) {
    const size_t bytes = RoundUp(size);
    void* block = nullptr;
    if (bytes > kLargestBlock) {
        block = ::operator new(bytes);
    } else {
        FreeBlock*& head = free_[bytes / kStep - 1];
        if (head != nullptr) {
            TW_UNPOISON(head, bytes);
            block = head;
            head = head->next;
        } else {
            block = Carve(bytes);
            TW_UNPOISON(block, bytes);
        }
    }
    ++live_;
    return block;
}

void ObjectArena::Deallocate(void* block, size_t size) noexcept {
    if (block == nullptr) return;
    const size_t bytes = RoundUp(size);
    if (bytes > kLargestBlock) {
        ::operator delete(block);
    } else {
        FreeBlock*& head = free_[bytes / kStep - 1];
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = head;
        head = freed;
        TW_POISON(block, bytes);  // a use after free reads poisoned memory
    }
    if (--live_ == 0 && released_) delete this;
}

void ObjectArena::Release() noexcept {
    released_ = true;
    if (live_ == 0) delete this;
}

ArenaScope::ArenaScope(ObjectArena* arena) : previous_(std::exchange(t_arena, arena)) {}

ArenaScope::~ArenaScope() { t_arena = previous_; }

ObjectArena* CurrentArena() { return t_arena; }

void* AllocateTarget(size_t size) {
    ObjectArena* arena = t_arena;
    const size_t total = size + sizeof(TargetHeader);
    void* memory = arena != nullptr ? arena->Allocate(total) : ::operator new(total);
    auto* header = static_cast<TargetHeader*>(memory);
    header->arena = arena;
    return header + 1;
}

void FreeTarget(void* block, size_t size) noexcept {
    if (block == nullptr) return;
    auto* header = static_cast<TargetHeader*>(block) - 1;
    ObjectArena* arena = header->arena;
    const size_t total = size + sizeof(TargetHeader);
    if (arena != nullptr) {
        arena->Deallocate(header, total);
    } else {
        ::operator delete(static_cast<void*>(header));
    }
}

namespace {

struct SlotTable {
    std::vector<uint32_t> generations{0};  // slot 0 stands for none
    std::vector<uint32_t> free;
};

// Made once and never freed: targets and handles may go in the process's last destructors.
SlotTable& Slots() {
    static auto* table = new SlotTable;
    return *table;
}

// Before the first slot is taken no handle can read the table but a default one's: its slot 0.
uint32_t kNoSlots[1] = {0};

}  // namespace

uint32_t* HandleSlots::generations_ = kNoSlots;

uint32_t HandleSlots::Take() {
    SlotTable& table = Slots();
    if (!table.free.empty()) {
        const uint32_t slot = table.free.back();
        table.free.pop_back();
        return slot;
    }
    table.generations.push_back(0);
    generations_ = table.generations.data();
    return static_cast<uint32_t>(table.generations.size() - 1);
}

void HandleSlots::Retire(uint32_t slot) noexcept {
    SlotTable& table = Slots();
    // A slot whose generation would come round again is not given out any more: a handle from
    // its first target could read alive.
    if (++table.generations[slot] == std::numeric_limits<uint32_t>::max()) return;
    try {
        table.free.push_back(slot);
    } catch (...) {
        // Out of memory: the slot is lost, never wrongly shared.
    }
}

}  // namespace Detail

void* HandleTarget::operator new(size_t size) { return Detail::AllocateTarget(size); }

void HandleTarget::operator delete(void* block, size_t size) noexcept { Detail::FreeTarget(block, size); }

}  // namespace Taleweave::Platform
