#pragma once
// ObjectArena: the memory of one world's objects, components and the lists they keep. Blocks
// are cut, in the order things are made, from large chunks, and a freed block goes on a
// free list of its size (16-byte steps up to kLargestBlock; larger ones go to the heap).
// Things made together sit together, so walking the tree reads memory in order, and
// freeing a block never has the heap merge it with its neighbours one by one: the chunks go
// back in one go when the arena ends. Its memory is kept while the world lives (freed blocks
// serve the next ones of their size).
//
// The world owns the arena; when it is gone, the arena lasts until its last block is freed
// (a component or a list may outlive the world). Main thread only, as the
// world is.

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace Taleweave::Platform::Detail {

class ObjectArena {
public:
    static constexpr size_t kLargestBlock = 1024;

    ObjectArena() = default;  // on the heap: it deletes itself (see Release)
    ObjectArena(const ObjectArena&) = delete;
    ObjectArena& operator=(const ObjectArena&) = delete;

    // 16-byte aligned; `size` must be given again to Deallocate.
    void* Allocate(size_t size);
    void Deallocate(void* block, size_t size) noexcept;
    // The owner is done with the arena: it is freed now, or with its last block.
    void Release() noexcept;

    size_t LiveBlocks() const { return live_; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct alignas(16) Chunk {  // at the start of each chunk; the blocks follow
        Chunk* previous;
        size_t size;
    };
    static constexpr size_t kStep = 16;
    static constexpr size_t kClasses = kLargestBlock / kStep;

    ~ObjectArena();
    void* Carve(size_t bytes);

    FreeBlock* free_[kClasses] = {};
    Chunk* chunks_ = nullptr;
    char* next_ = nullptr;  // the unused rest of the newest chunk
    char* end_ = nullptr;
    size_t nextChunkSize_ = 16 * 1024;
    size_t live_ = 0;  // blocks handed out and not yet returned
    bool released_ = false;
};

// The world's hold on its arena: released when the world ends.
class OwnedArena {
public:
    OwnedArena() : arena_(new ObjectArena) {}
    ~OwnedArena() { arena_->Release(); }
    OwnedArena(const OwnedArena&) = delete;
    OwnedArena& operator=(const OwnedArena&) = delete;
    ObjectArena* Get() const { return arena_; }

private:
    ObjectArena* arena_;
};

// Makes `arena` (may be null: the heap) where objects and components made on this thread
// are put while it is in scope.
class ArenaScope {
public:
    explicit ArenaScope(ObjectArena* arena);
    ~ArenaScope();
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;

private:
    ObjectArena* previous_;
};

// The arena in scope on this thread (null: none).
ObjectArena* CurrentArena();

// Memory for an object or a component: from the arena in scope (or the heap), with a header
// that names where it came from, so that it can be freed anywhere.
void* AllocateTarget(size_t size);
void FreeTarget(void* block, size_t size) noexcept;

// A standard allocator over an arena (null: the heap), for the lists objects keep.
template <class T>
class ArenaAllocator {
public:
    using value_type = T;

    ArenaAllocator() = default;
    explicit ArenaAllocator(ObjectArena* arena) : arena_(arena) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& other) : arena_(other.Arena()) {}  // NOLINT: as allocators do

    T* allocate(size_t n) {
        static_assert(alignof(T) <= 16, "arena blocks are 16-byte aligned");
        if (arena_ == nullptr) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(arena_->Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (arena_ == nullptr) {
            ::operator delete(p);
        } else {
            arena_->Deallocate(p, n * sizeof(T));
        }
    }

    ObjectArena* Arena() const { return arena_; }

    template <class U>
    friend bool operator==(const ArenaAllocator& a, const ArenaAllocator<U>& b) {
        return a.arena_ == b.Arena();
    }

private:
    ObjectArena* arena_ = nullptr;
};

// A list a component keeps, in its world's arena when made in one.
template <class T>
using ArenaVector = std::vector<T, ArenaAllocator<T>>;

// An empty list over the arena in scope (the heap when there is none): as a member of a
// component, its items go where the component itself went.
template <class T>
ArenaVector<T> ArenaVectorInScope() {
    return ArenaVector<T>(ArenaAllocator<T>(CurrentArena()));
}

}  // namespace Taleweave::Platform::Detail
