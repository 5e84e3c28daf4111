#pragma once
// Component: behaviour attached to an Object, owned by it. The world calls its lifecycle:
//   OnAttached   once, when AddComponent has attached it to its object (its world is known
//                from here on; not for the copies Instantiate makes, which carry their
//                original's state)
//   Awake        once, when its object is first active in the hierarchy
//   OnEnable     each time it becomes enabled and active in the hierarchy
//   Start        once, in the frame after it was first enabled and active
//   Update       every frame while enabled and active (after Start); then LateUpdate
//                (a class without an Update of its own is called once and then left out of
//                the pass, as it would do nothing; likewise LateUpdate)
//   OnDisable    each time it stops being enabled and active (also before OnDestroy)
//   OnDestroy    at the end of the frame in which it or its object was destroyed (if awoken)
//   OnApplicationPause(paused)  when the app is paused or resumed (while enabled and active)
// Exceptions thrown from these are caught and logged; the frame goes on.
//
// Every concrete component implements Clone so that Instantiate can copy it, usually by
// deriving from Cloneable<Derived, Base> (a copy made by Derived's copy constructor), and
// RemapReferences for its Handle fields that may point into the copied subtree.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace Taleweave::Platform {

class Object;
class World;

class Component : public HandleTarget {
public:
    ~Component() override;
    Component& operator=(const Component&) = delete;

    Object& GetObject() const { return *object_; }
    World& GetWorld() const { return *world_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, awoken, and its object active in the hierarchy (OnEnable has run).
    bool IsActiveAndEnabled() const { return live_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Runs `routine` on this component's object (see routine.h). Refused, with a warning,
    // while the object is inactive or the component destroyed: the handle is then empty.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& routine);
    // Stops every routine started through this component.
    void StopAllRoutines();

protected:
    Component() = default;
    // Copies carry only the enabled flag of the base; the world attaches them.
    Component(const Component& other) : HandleTarget(other), enabled_(other.enabled_) {}

    virtual void OnAttached() {}
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // These two note that they ran: the class has no override, and the world stops calling
    // them. An override must not call them.
    virtual void Update() { noUpdate_ = true; }
    virtual void LateUpdate() { noLateUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // A new, unattached copy of this component with the same dynamic type.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Called on a copy made by Instantiate, before its Awake.
    virtual void RemapReferences(const ReferenceMap& /*map*/) {}

private:
    friend class Object;
    friend class World;

    Object* object_ = nullptr;
    World* world_ = nullptr;  // its object's, kept here for what reads it often
    bool enabled_ = true;
    bool awoken_ = false;        // Awake has run
    bool live_ = false;          // OnEnable has run without a matching OnDisable
    bool started_ = false;       // Start has run
    bool startQueued_ = false;   // waiting for the Start pass
    bool finalized_ = false;     // OnDisable/OnDestroy done at destruction
    bool noUpdate_ = false;      // Update is the base one, which does nothing
    bool noLateUpdate_ = false;  // likewise LateUpdate
};

// The base of a component class Derived whose base is Base (Component or a component class):
// it supplies Clone as a copy made by Derived's copy constructor.
//   class Label final : public Cloneable<Label> { ... };
//   class Button final : public Cloneable<Button, Selectable> { ... };
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;

protected:
    Cloneable() = default;
    Cloneable(const Cloneable&) = default;

    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace Taleweave::Platform

// The template members above need the complete Object.
#include "platform/core/object.h"
