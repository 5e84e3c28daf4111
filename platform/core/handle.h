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

// Base of everything a Handle can point at. Copying a target gives the copy a new identity.
class HandleTarget {
public:
    HandleTarget() : arena_(Detail::CurrentArena()) {}
    HandleTarget(const HandleTarget&) : arena_(Detail::CurrentArena()) {}
    HandleTarget& operator=(const HandleTarget&) = delete;
    // Objects and components live in their world's arena (see object_arena.h); one made
    // outside a world's calls lives on the heap.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;
    virtual ~HandleTarget() {
        if (life_) life_->alive = false;
    }

    // True once the target was destroyed; its handles are empty from then on.
    bool IsDestroyed() const { return destroyed_; }

protected:
    void MarkDestroyed() {
        destroyed_ = true;
        if (life_) life_->alive = false;
    }

private:
    template <class T>
    friend class Handle;
    // What the handles share, made with the first of them (most targets never get one). It
    // outlives the target while a handle holds it. Handles live on the main thread only, as
    // the world does, so the count of holders (the target and its handles) is a plain one:
    // copying or dropping a handle takes no locked instruction, which would wait for memory
    // the cache does not have.
    struct Life {
        bool alive = true;
        uint32_t holders = 1;
        Detail::ObjectArena* arena;  // where it was made (null: the heap)
    };
    class LifeRef {
    public:
        LifeRef() = default;
        LifeRef(const LifeRef& other) : life_(other.life_) {
            if (life_ != nullptr) ++life_->holders;
        }
        LifeRef(LifeRef&& other) noexcept : life_(other.life_) { other.life_ = nullptr; }
        LifeRef& operator=(LifeRef other) noexcept {
            std::swap(life_, other.life_);
            return *this;
        }
        ~LifeRef() {
            if (life_ != nullptr && --life_->holders == 0) Free(life_);
        }
        static LifeRef Make(Detail::ObjectArena* arena, bool alive);
        Life* operator->() const { return life_; }
        explicit operator bool() const { return life_ != nullptr; }

    private:
        // Out of line, so that the compiler, inlining a handle's copies and drops, sees no
        // free beside them.
        static void Free(Life* life) noexcept;
        Life* life_ = nullptr;
    };
    const LifeRef& LifeForHandles() const {
        if (!life_) life_ = LifeRef::Make(arena_, !destroyed_);
        return life_;
    }
    mutable LifeRef life_;
    Detail::ObjectArena* arena_;  // where it and its Life are (null: the heap)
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
        if (target != nullptr) {
            const HandleTarget& base = *target;
            ptr_ = target;
            life_ = base.LifeForHandles();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

    // The target, or null once it was destroyed.
    T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = Handle(); }

    // A handle of a derived (or other) type to the same target; empty when it is not one.
    template <class U>
    Handle<U> Cast() const {
        return Handle<U>(dynamic_cast<U*>(Get()));
    }

    // Points the handle at the copy of its target when the map has one (see Instantiate).
    void Remap(const ReferenceMap& map);

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

private:
    T* ptr_ = nullptr;
    HandleTarget::LifeRef life_;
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
