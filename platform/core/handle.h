#pragma once
// Handle<T>: a weak reference to an Object or Component. It reads empty from the moment its
// target is destroyed (World::Destroy), although the memory is only freed at the end of the
// frame. Handles are main-thread values; compare and test them like pointers.

#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/object_arena.h"

namespace Taleweave::Platform {

class ReferenceMap;

namespace Detail {
// Which targets handles still see. A target that gets a handle takes a slot; its handles keep
// the slot and the slot's generation at that time. Destroying the target moves the slot's
// generation on, so every handle to it reads empty from then, and the slot serves a later
// target. Handles share nothing else: copying or dropping one touches no memory but its own,
// and the table, four bytes a slot, stays in the cache where the targets do not. Main thread
// only, as the world is; it lives as long as the process, so that handles may outlive their
// world.
class HandleSlots {
public:
    static uint32_t Take();
    static void Retire(uint32_t slot) noexcept;
    static uint32_t Generation(uint32_t slot) { return generations_[slot]; }

private:
    // The table's entries; slot 0 is never taken (a target without a slot has 0).
    static uint32_t* generations_;
};
}  // namespace Detail

// Base of everything a Handle can point at. Copying a target gives the copy a new identity.
class HandleTarget {
public:
    HandleTarget() = default;
    HandleTarget(const HandleTarget&) {}
    HandleTarget& operator=(const HandleTarget&) = delete;
    // Objects and components live in their world's arena (see object_arena.h); one made
    // outside a world's calls lives on the heap.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;
    virtual ~HandleTarget() {
        if (slot_ != 0) Detail::HandleSlots::Retire(slot_);
    }

    // True once the target was destroyed; its handles are empty from then on.
    bool IsDestroyed() const { return destroyed_; }

protected:
    void MarkDestroyed() {
        destroyed_ = true;
        if (slot_ != 0) Detail::HandleSlots::Retire(std::exchange(slot_, 0));
    }

private:
    template <class T>
    friend class Handle;
    // The slot its handles check, taken with the first of them (most targets never get one).
    uint32_t SlotForHandles() const {
        if (slot_ == 0) slot_ = Detail::HandleSlots::Take();
        return slot_;
    }
    mutable uint32_t slot_ = 0;
    bool destroyed_ = false;
};

// The engine's null test: false for none and for a destroyed target.
inline bool IsAlive(const HandleTarget* target) { return target != nullptr && !target->IsDestroyed(); }

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {  // NOLINT: implicit, like a pointer
        // One to a destroyed target is empty from the start.
        if (target != nullptr && !target->IsDestroyed()) {
            const HandleTarget& base = *target;
            slot_ = base.SlotForHandles();
            generation_ = Detail::HandleSlots::Generation(slot_);
            ptr_ = target;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

    // The target, or null once it was destroyed (an empty handle's slot 0 always matches).
    T* Get() const { return Detail::HandleSlots::Generation(slot_) == generation_ ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = Handle(); }

    // Points the handle at the copy of its target when the map has one (see Instantiate).
    void Remap(const ReferenceMap& map);

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

private:
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

// Template-to-copy table that Instantiate hands to every copied component, so that
// references into the copied subtree can be pointed at the copies.
class ReferenceMap {
public:
    void Add(const HandleTarget* original, HandleTarget* copy) { map_[original] = copy; }
    // The copy of `original`, or null when it was not part of the copied subtree.
    HandleTarget* Find(const HandleTarget* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }

    template <class T>
    void Remap(Handle<T>& handle) const {
        handle.Remap(*this);
    }
    template <class T>
    void Remap(std::vector<Handle<T>>& handles) const {
        for (auto& handle : handles) handle.Remap(*this);
    }
    // For a plain non-owning pointer field (valid only while its target lives).
    template <class T>
    void Remap(T*& pointer) const {
        if (HandleTarget* copy = Find(pointer)) pointer = static_cast<T*>(copy);
    }

private:
    std::unordered_map<const HandleTarget*, HandleTarget*> map_;
};

template <class T>
void Handle<T>::Remap(const ReferenceMap& map) {
    T* target = Get();
    if (target == nullptr) return;
    // The copy has the dynamic type of the original, so the downcast is exact.
    if (HandleTarget* copy = map.Find(target)) *this = Handle(static_cast<T*>(copy));
}

}  // namespace Taleweave::Platform
