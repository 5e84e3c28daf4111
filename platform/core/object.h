#pragma once
// Object: a node of the world's tree. It has a name, a parent (none for a root), ordered
// children that it owns, components that it owns, and an active flag. It is active in the
// hierarchy when it and all its ancestors are active. Create objects with
// World::CreateObject or World::Instantiate; remove them with World::Destroy. A destroyed
// object leaves its parent's children at once; its memory is freed at the end of the frame.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/object_arena.h"
#include "platform/core/prefetch.h"

namespace Taleweave::Platform {

class World;

class Object final : public HandleTarget {
public:
    ~Object() override;
    Object(const Object&) = delete;

    World& GetWorld() const { return *world_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Null for a root object.
    Object* Parent() const;
    // Moves this object under `parent` (null: a root), at `index` among its children (-1 or
    // past the end: last). Refused (false) for a destroyed object or parent, or when
    // `parent` is this object or one of its descendants.
    bool SetParent(Object* parent, int index = -1);

    size_t ChildCount() const { return Kids().size(); }
    Object* Child(size_t index) const {
        const auto& kids = Kids();
        return index < kids.size() ? kids[index].get() : nullptr;
    }
    // The children at this moment, safe to iterate while callbacks change the tree.
    std::vector<Object*> Children() const;
    // The first direct child with that name; a path "a/b/c" goes down one child per part.
    Object* FindChild(std::string_view nameOrPath) const;

    int SiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the sibling range
    void SetAsFirstSibling() { SetSiblingIndex(0); }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Adds a component built from `args`. Awake and OnEnable run at once when the object is
    // active in the hierarchy; Start in the next frame.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    // Components that are not destroyed, of type T or derived from it, in order.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object first, then its descendants depth first; inactive objects are skipped
    // unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const;

    size_t ComponentCount() const { return components_.size(); }
    // Raised each time a component is added to the object or taken off it (freed): plain
    // pointers to its components found since stay valid while it is the same.
    uint64_t ComponentsVersion() const { return componentsVersion_; }
    Component* ComponentAt(size_t index) const {
        return index < components_.size() ? components_[index].get() : nullptr;
    }

    // Runs a routine owned by the object itself (see Component::StartRoutine).
    RoutineHandle StartRoutine(Routine routine);

private:
    friend class World;
    // Lists of children and components, in the world's arena.
    using ObjectList = std::vector<std::unique_ptr<Object>, Detail::ArenaAllocator<std::unique_ptr<Object>>>;
    using ComponentList = std::vector<std::unique_ptr<Component>, Detail::ArenaAllocator<std::unique_ptr<Component>>>;

    Object(World& world, std::string name);
    Component& Attach(std::unique_ptr<Component> component);
    // Where this world's objects and components are made.
    Detail::ObjectArena* Arena() const;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    // The children, without the holes that destroyed ones left (see World::Destroy).
    const ObjectList& Kids() const {
        if (holes_ != 0) CloseHoles();
        return children_;
    }
    void CloseHoles() const;
    // Where the child sits in children_ (holes count: they do not move the others).
    size_t IndexOf(const Object& child) const;
    // Appends a child that is not in any list yet.
    void AppendChild(std::unique_ptr<Object> child);
    // Tells the children from `first` on where they now sit.
    void Renumber(size_t first) const;
    // Walks over a large tree wait on memory rather than work: these ask for what a walk
    // reads of an object a few steps ahead, in the order it gets there (the object, then
    // its lists, then its first component and first child: each reads what the one before
    // asked for).
    void PrefetchBody() const { PrefetchBlock(this, sizeof(Object)); }
    void PrefetchLists() const {
        Prefetch(children_.data());
        Prefetch(components_.data());
    }
    // `stage` 0 asks for the object, each next one for what the one before brought.
    void PrefetchStage(int stage) const {
        const Object* first = children_.empty() ? nullptr : children_.front().get();
        if (stage == 0) {
            PrefetchBody();
        } else if (stage == 1) {
            PrefetchLists();
        } else if (stage == 2) {
            if (!components_.empty()) Prefetch(components_.front().get());
            if (first != nullptr) first->PrefetchBody();
        } else if (first != nullptr) {
            first->PrefetchLists();
        }
    }
    // Asks for what a walk reads of the objects it reaches next: `ahead(d)` is the one `d`
    // steps on (null: none). Farther ones get the earlier stages.
    template <class Ahead>
    static void PrefetchAhead(const Ahead& ahead) {
        static constexpr PrefetchStep kSteps[] = {{8, 0}, {4, 1}, {2, 2}, {1, 3}};
        Platform::PrefetchAhead(kSteps, [&ahead](size_t distance, int stage) {
            if (const Object* next = ahead(distance)) next->PrefetchStage(stage);
        });
    }
    // The same for a walk over the children from `index` on.
    void PrefetchChildren(size_t index) const {
        const auto& kids = children_;
        PrefetchAhead([&kids, index](size_t distance) -> const Object* {
            return index + distance < kids.size() ? kids[index + distance].get() : nullptr;
        });
    }

    // What the walks over the whole tree read comes first, beside the target's own state, so
    // that a walk reads as few of the object's memory lines as it can.
    bool activeSelf_ = true;
    // A destroyed child leaves its entry empty (a hole) rather than moving every later
    // sibling, so that destroying many siblings costs one pass; holes are closed before the
    // list is next read.
    mutable ObjectList children_;
    mutable size_t holes_ = 0;
    ComponentList components_;
    Object* parent_ = nullptr;          // the world's hidden root for roots; null once detached
    mutable size_t indexInParent_ = 0;  // its entry in the parent's list, kept up to date
    World* world_;
    uint64_t componentsVersion_ = 0;
    std::string name_;
};

template <class T, class... Args>
T& Object::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    std::unique_ptr<T> component;
    {
        const Detail::ArenaScope scope(Arena());
        component = std::make_unique<T>(std::forward<Args>(args)...);
    }
    T& ref = *component;
    Attach(std::move(component));
    return ref;
}

template <class T>
T* Object::GetComponent() const {
    for (const auto& c : components_) {
        if (c->IsDestroyed()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (c->IsDestroyed()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
void Object::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : components_) {
        if (c->IsDestroyed()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (const auto& child : Kids()) {
        child->CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* Object::GetComponentInParent() const {
    for (const Object* o = this; o != nullptr; o = o->Parent()) {
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return object_->GetComponentInParent<T>();
}

}  // namespace Taleweave::Platform
