/*
 * Drives a tree of objects and their components, whose lifecycle callbacks go through Call so that
 * an exception becomes a log line. Destroy only marks its target, stops its routines and puts it
 * on a list; RunDeferredDestruction, at the end of Tick, runs the last callbacks and frees the
 * memory. Code in between can therefore hold plain pointers if it checks the destroyed flag. The
 * cached Update and LateUpdate lists are rebuilt when treeVersion_ has moved on.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>

#include "platform/core/routine_scheduler.h"

namespace Taleweave::Platform {
namespace {

// One per process: World::Current() and ProcessLog() are reached by code that has no world.
std::vector<World*>& LiveWorlds() {
    // The pointers are not owned. With worlds A and B made in that order, destroying A leaves B
    // current, and destroying B instead makes A current again.
    static std::vector<World*> worlds;
    return worlds;
}

// Pre-order list of `top` and its descendants.
std::vector<Object*> Subtree(Object& top) {
    std::vector<Object*> out;
    std::vector<Object*> stack{&top};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        for (size_t i = o->ChildCount(); i-- > 0;) stack.push_back(o->Child(i));
    }
    return out;
}

}  // namespace

World::World() : World(WorldOptions{}) {}

World::World(std::shared_ptr<LogSink> sink) : World(WorldOptions{std::move(sink), {}, {}, {}, {}}) {}

World::World(WorldOptions options)
    : log_(options.logSink ? std::move(options.logSink) : std::make_shared<StderrSink>()),
      dispatcher_(std::make_shared<MainThreadDispatcher>()),
      clock_(options.clock ? std::move(options.clock) : std::make_shared<SystemClock>()),
      random_(options.random ? std::move(options.random) : std::make_shared<SystemRandom>()),
      guids_(options.guids ? std::move(options.guids) : std::make_shared<SystemGuidSource>()),
      paths_(options.paths ? std::move(*options.paths) : AppPaths::FromEnvironment()),
      routines_(std::make_unique<Detail::RoutineScheduler>(log_)) {
    {
        const Detail::ArenaScope scope(arena_.Get());
        root_.reset(new Object(*this, std::string()));
    }
    startMonotonic_ = clock_->MonotonicSeconds();
    LiveWorlds().push_back(this);
}

World::~World() {
    // The world is still listed while its objects go, so an OnDestroy that asks for
    // World::Current() finds a world.
    DestroyEverything();
    std::erase(LiveWorlds(), this);
}

World* World::Current() { return LiveWorlds().empty() ? nullptr : LiveWorlds().back(); }

// Works in rounds because OnDisable and OnDestroy may create objects or start routines: each round
// destroys the present roots and stops what was started meanwhile. Eight rounds bound a callback
// that keeps creating; the resets at the end free what is left, the scheduler after the last
// object.
void World::DestroyEverything() {
    dispatcher_->Shutdown();
    routines_->StopWhere([](const Detail::RoutineState&) { return true; });
    pendingStart_.clear();  // nothing starts any more
    inEndOfFrame_ = true;
    for (int round = 0; round < 8 && (root_->ChildCount() > 0 || !graveyard_.empty()); ++round) {
        for (Object* o : root_->Children()) Destroy(o);
        RunDeferredDestruction();
        routines_->StopWhere([](const Detail::RoutineState&) { return true; });
    }
    destroyedComponents_.clear();
    graveyard_.clear();
    root_.reset();
    routines_.reset();
}

// ---- frame loop ----

void World::SetTimeScale(float scale) {
    if (std::isfinite(scale) && scale >= 0.0f) timeScale_ = scale;
}

double World::RealtimeSinceStartup() const { return clock_->MonotonicSeconds() - startMonotonic_; }

void World::Tick(float unscaledDelta) {
    // A nested frame would rebuild the pass lists and free components that the outer frame's loops
    // still walk over.
    if (inTick_) {
        log_.Error("Tick called from inside a frame; ignored");
        return;
    }
    inTick_ = true;
    const float step = std::isfinite(unscaledDelta) && unscaledDelta > 0.0f ? unscaledDelta : 0.0f;
    ++frameCount_;
    unscaledDeltaTime_ = step;
    unscaledTime_ += step;
    // The cap comes before the scale and touches game time only: a step of 0.5 s at scale 2 adds
    // min(0.5, 1/3) * 2, about 0.67 s, to time_, while unscaledTime_ gains the full 0.5.
    deltaTime_ = std::min(step, maximumDeltaTime_) * timeScale_;
    time_ += deltaTime_;

    dispatcher_->Drain([this](const std::string& error) { log_.Error("Exception in a posted callback: " + error); });

    // Start: those enabled before this pass; anything enabled during it starts next frame.
    // Nothing is freed during this pass (only at the frame's end), so the list's pointers hold.
    for (Component* c : std::exchange(pendingStart_, {})) {
        // Cleared before the checks, so a component skipped here because it was disabled meanwhile
        // can be queued again when RefreshComponent next makes it live.
        c->startQueued_ = false;
        if (c->started_ || !c->live_ || c->IsDestroyed()) continue;
        // Set before the call, so that Start runs once even when it throws.
        c->started_ = true;
        Call(*c, "Start", [c] { c->Start(); });
    }

    RefreshPassLists();
    RunPass(updateList_, "Update", &Component::noUpdate_, [](Component* c) { c->Update(); });

    const auto now = [this](bool endOfFrame) {
        return Detail::FrameNow{frameCount_, time_, unscaledTime_, endOfFrame};
    };
    routines_->RunPass(now(false));

    RefreshPassLists();
    RunPass(lateUpdateList_, "LateUpdate", &Component::noLateUpdate_, [](Component* c) { c->LateUpdate(); });

    inEndOfFrame_ = true;
    routines_->RunPass(now(true));
    RunDeferredDestruction();
    inEndOfFrame_ = false;
    routines_->Sweep();
    inTick_ = false;
}

// Uses an explicit stack that starts at the hidden root. It reads the component and child lists
// directly, so `f` must not change the tree; SetApplicationPaused, which runs callbacks, takes a
// list of handles first.
template <class F>
void World::ForEachLiveComponent(F&& f) const {
    std::vector<const Object*> stack{root_.get()};
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        if (!o->activeSelf_) continue;  // nothing below an inactive object is live
        for (const auto& c : o->components_) {
            if (c->live_) f(*c);
        }
        const auto& kids = o->Kids();
        for (size_t i = kids.size(); i-- > 0;) stack.push_back(kids[i].get());
    }
}

std::vector<Handle<Component>> World::LiveComponents() const {
    std::vector<Handle<Component>> out;
    ForEachLiveComponent([&out](Component& c) { out.emplace_back(&c); });
    return out;
}

void World::RefreshPassLists() {
    // passListsVersion_ starts at the largest value and treeVersion_ at 0, so the first call
    // builds the lists.
    if (passListsVersion_ == treeVersion_) return;
    updateList_.clear();
    lateUpdateList_.clear();
    ForEachLiveComponent([this](Component& c) {
        if (!c.noUpdate_) updateList_.push_back(&c);
        if (!c.noLateUpdate_) lateUpdateList_.push_back(&c);
    });
    passListsVersion_ = treeVersion_;
}

// Skips entries that are destroyed, not live or not started; a component enabled after this
// frame's Start pass is still unstarted and sits out until a later frame. `idle` points to the
// flag, noUpdate_ or noLateUpdate_, that marks a component without this pass.
template <class F>
void World::RunPass(std::vector<Component*>& list, const char* what, bool Component::*idle, F&& call) {
    // By index over a list that nothing changes during the pass: components enabled meanwhile
    // wait for the next pass; destroyed ones keep their memory until the frame's end.
    bool anyIdle = false;
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c->IsDestroyed() || !c->live_ || !c->started_) continue;
        Call(*c, what, [c, &call] { call(c); });
        anyIdle = anyIdle || c->*idle;
    }
    if (anyIdle) std::erase_if(list, [idle](const Component* c) { return c->*idle; });
}

void World::SetApplicationPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    for (auto& handle : LiveComponents()) {
        Component* c = handle.Get();
        if (c != nullptr && c->live_) Call(*c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
}

// Lets the caller carry on with the next component after a failure. Flags set before the call stay
// set: a component whose Awake throws counts as awoken and can still go live. `component.object_`
// must be set, since the message reads it.
template <class F>
void World::Call(Component& component, const char* what, F&& callback) {
    try {
        callback();
    } catch (const std::exception& e) {
        log_.Error(std::string("Exception in ") + what + " of a component of \"" + component.object_->Name() +
                   "\": " + e.what());
    } catch (...) {
        log_.Error(std::string("Exception in ") + what + " of a component of \"" + component.object_->Name() + "\"");
    }
}

// ---- lifecycle ----

void World::Attached(Component& component) {
    Call(component, "OnAttached", [&component] { component.OnAttached(); });
}

void World::QueueStart(Component& component) {
    if (component.startQueued_) return;
    component.startQueued_ = true;
    pendingStart_.emplace_back(&component);
}

// Brings one component in line with its enabled flag and its object's state. An enabled new
// component on an active object gets Awake, is queued for Start and gets OnEnable; a disabled one
// gets Awake alone; under an inactive object it gets nothing until the object becomes active.
void World::RefreshComponent(Component& c) {
    if (c.IsDestroyed() || c.object_ == nullptr) return;
    Object& o = *c.object_;
    if (!c.awoken_ && o.ActiveInHierarchy()) {
        c.awoken_ = true;
        Call(c, "Awake", [&c] { c.Awake(); });
        if (c.IsDestroyed()) return;
    }
    // Worked out after Awake, which may have disabled the component or deactivated its object.
    const bool want = c.awoken_ && c.enabled_ && o.ActiveInHierarchy();
    if (want && !c.live_) {
        // The flag changes before the callback, so a refresh set off by OnEnable itself sees the
        // new state and does not call it twice.
        c.live_ = true;
        TreeChanged();
        if (!c.started_) QueueStart(c);
        Call(c, "OnEnable", [&c] { c.OnEnable(); });
    } else if (!want && c.live_) {
        c.live_ = false;
        TreeChanged();
        Call(c, "OnDisable", [&c] { c.OnDisable(); });
    }
}

// Applies a change at `top` to everything below it. The object list is taken up front: objects
// that the callbacks create are not in it, and those they destroy are skipped by the flag.
void World::RefreshSubtree(Object& top) {
    // The callbacks may destroy what the lists hold; nothing is freed until the refresh is
    // over (RunDeferredDestruction waits), so plain pointers and the destroyed flag serve.
    struct Refreshing {
        int& depth;
        explicit Refreshing(int& d) : depth(d) { ++depth; }
        ~Refreshing() { --depth; }
    } refreshing(refreshDepth_);
    const auto objects = Subtree(top);
    // Routines end when their object leaves the active hierarchy.
    routines_->StopWhere([](const Detail::RoutineState& s) {
        const Object* o = s.object.Get();
        // This tests the routines of the whole world, not just those under `top`; an empty handle
        // means that the object was destroyed.
        return o == nullptr || !o->ActiveInHierarchy();
    });
    std::vector<Component*> components;
    for (Object* o : objects) {
        if (o->IsDestroyed()) continue;
        components.clear();
        for (const auto& c : o->components_) components.push_back(c.get());
        for (Component* c : components) {
            if (!c->IsDestroyed()) RefreshComponent(*c);
        }
    }
}

// ---- objects ----

Object& World::CreateObject(std::string name, Object* parent) {
    Object* into = parent != nullptr ? parent : root_.get();
    const Detail::ArenaScope scope(arena_.Get());
    std::unique_ptr<Object> object(new Object(*this, std::move(name)));
    Object& ref = *object;
    into->AppendChild(std::move(object));
    if (into->IsDestroyed()) ref.MarkDestroyed();  // goes with its parent at the end of the frame
    return ref;
}

// Copies the tree, remaps references, attaches the copy and then refreshes it. Remapping waits for
// the full map, since a component may refer to one copied later. Attaching comes after copying, so
// `parent` may lie inside `original` without the copy containing itself. Under a destroyed parent
// the result is not null, but it is marked destroyed and gets no Awake.
Object* World::Instantiate(const Object& original, Object* parent) {
    if (original.IsDestroyed()) return nullptr;
    ReferenceMap map;
    std::vector<Component*> copies;

    // Copies the tree without running any callback.
    struct Cloner {
        World& world;
        ReferenceMap& map;
        std::vector<Component*>& copies;
        std::unique_ptr<Object> operator()(const Object& from) {
            std::unique_ptr<Object> to(new Object(world, from.name_));
            to->activeSelf_ = from.activeSelf_;
            map.Add(&from, to.get());
            for (const auto& c : from.components_) {
                if (c->IsDestroyed()) continue;
                std::unique_ptr<Component> copy;
                try {
                    copy = c->Clone();
                } catch (const std::exception& e) {
                    world.log_.Error("Instantiate: a component of \"" + from.name_ + "\" failed to copy: " + e.what());
                    continue;
                }
                const Component& source = *c;
                const Component* made = copy.get();
                // A class that inherits Clone from its base yields a base object, without the
                // derived part. Comparing the dynamic types catches this; such a component is
                // logged and left out while the rest of the copy goes on.
                if (made == nullptr || typeid(*made) != typeid(source)) {
                    world.log_.Error(std::string("Instantiate: ") + typeid(source).name() + " of \"" + from.name_ +
                                     "\" has no Clone of its own; it was not copied");
                    continue;
                }
                copy->object_ = to.get();
                copy->world_ = &world;
                map.Add(c.get(), copy.get());
                copies.push_back(copy.get());
                to->components_.push_back(std::move(copy));
                ++to->componentsVersion_;
            }
            for (const auto& child : from.Kids()) to->AppendChild((*this)(*child));
            return to;
        }
    };
    std::unique_ptr<Object> copy;
    {
        const Detail::ArenaScope scope(arena_.Get());
        copy = Cloner{*this, map, copies}(original);
    }

    for (Component* c : copies) {
        try {
            c->RemapReferences(map);
        } catch (const std::exception& e) {
            log_.Error(std::string("Instantiate: remapping references failed: ") + e.what());
        }
    }

    Object* into = parent != nullptr ? parent : root_.get();
    Object& ref = *copy;
    into->AppendChild(std::move(copy));
    TreeChanged();
    if (into->IsDestroyed()) {
        MarkDestroyed(ref);
    } else {
        RefreshSubtree(ref);  // Awake and OnEnable, in tree order
    }
    return &ref;
}

void World::MarkDestroyed(Object& top) {
    // No callback runs here, so plain pointers do.
    std::vector<Object*> stack{&top};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->HandleTarget::MarkDestroyed();
        for (const auto& c : o->components_) c->MarkDestroyed();
        for (const auto& child : o->Kids()) stack.push_back(child.get());
        // The next ones taken off the stack (the next one is its last).
        Object::PrefetchAhead([&stack](size_t distance) -> const Object* {
            return distance < stack.size() ? stack[stack.size() - 1 - distance] : nullptr;
        });
    }
}

void World::Destroy(Object* object) {
    if (object == nullptr || object->IsDestroyed() || object == root_.get() || object->world_ != this) return;
    // Marked before StopWhere, because the test below knows the routines to stop by handles that
    // now read empty.
    MarkDestroyed(*object);
    TreeChanged();
    routines_->StopWhere(
        [](const Detail::RoutineState& s) { return !s.object || (s.ownedByComponent && !s.component); });
    if (Object* parent = object->parent_) {
        // The entry is left empty (the last one is taken away): the siblings after it do not
        // move, so destroying every child of a large parent is not quadratic.
        auto& siblings = parent->children_;
        const size_t at = parent->IndexOf(*object);
        if (at < siblings.size()) {
            // Ownership moves to the graveyard, which keeps the memory until
            // RunDeferredDestruction. With children A, B, C, destroying A leaves an empty slot and
            // raises holes_ by one, while destroying C just shortens the list.
            graveyard_.push_back(std::move(siblings[at]));
            if (at + 1 == siblings.size()) {
                siblings.pop_back();
            } else {
                ++parent->holes_;
            }
        }
        object->parent_ = nullptr;
    }
}

// The component stays in its object's list until the end of the frame. live_ is left set too,
// which is how FinalizeComponent knows that OnDisable is still due.
void World::Destroy(Component* component) {
    if (component == nullptr || component->IsDestroyed() || component->object_ == nullptr) return;
    component->MarkDestroyed();
    TreeChanged();
    destroyedComponents_.push_back(component);
    StopRoutinesOf(*component);
}

// A component can come up twice, from destroyedComponents_ and through its destroyed object;
// finalized_ makes the second visit do nothing. One that never woke gets no callbacks.
void World::FinalizeComponent(Component& c) {
    if (c.finalized_) return;
    c.finalized_ = true;
    if (c.live_) {
        c.live_ = false;
        TreeChanged();
        Call(c, "OnDisable", [&c] { c.OnDisable(); });
    }
    if (c.awoken_) Call(c, "OnDestroy", [&c] { c.OnDestroy(); });
}

void World::FinalizeSubtree(Object& object) {
    // By index: callbacks may still add (already destroyed) components or children.
    for (size_t i = 0; i < object.components_.size(); ++i) FinalizeComponent(*object.components_[i]);
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        object.PrefetchChildren(i);
        FinalizeSubtree(*object.Child(i));
    }
}

// Order matters within a round: final callbacks run first, then the Start queue is purged, then
// components are erased from their objects, and destroyed objects are freed last. A component's
// owner may itself be in `dead`, so freeing that earlier would leave object_ dangling.
void World::RunDeferredDestruction() {
    if (refreshDepth_ > 0) return;  // a refresh holds plain pointers: freed at the next frame's end
    // Callbacks of one round may destroy more; a few rounds settle it, the rest waits a frame.
    for (int round = 0; round < 16 && (!graveyard_.empty() || !destroyedComponents_.empty()); ++round) {
        // Taken out of the member first: what the callbacks destroy lands in the emptied list and
        // waits for the next round.
        const auto components = std::exchange(destroyedComponents_, {});
        for (Component* c : components) FinalizeComponent(*c);
        auto dead = std::exchange(graveyard_, {});
        for (auto& o : dead) FinalizeSubtree(*o);
        // Every finalized component is freed below: none may wait for Start any longer.
        if (!pendingStart_.empty()) std::erase_if(pendingStart_, [](const Component* c) { return c->finalized_; });
        for (Component* c : components) {
            Object& owner = *c->object_;
            auto& list = owner.components_;
            auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it != list.end()) {
                list.erase(it);
                ++owner.componentsVersion_;
            }
        }
        // Frees the memory, the last destroyed first: the finalizing walk above has just read
        // it, so that is what the cache still holds.
        while (!dead.empty()) dead.pop_back();
        // The Update and LateUpdate lists may still hold freed components; this has them rebuilt
        // before their next use.
        TreeChanged();
    }
}

std::vector<Object*> World::Roots() const { return root_->Children(); }

Object* World::Find(std::string_view path) const { return root_->FindChild(path); }

// ---- routines ----

RoutineHandle World::StartRoutine(Object& owner, Component* component, Routine routine) {
    if (!routine.Valid()) return {};
    // RefreshSubtree stops the routines of inactive objects, so none is started there either; the
    // caller gets an empty handle.
    if (!owner.ActiveInHierarchy() || (component != nullptr && component->IsDestroyed())) {
        log_.Warning("Routine not started: object \"" + owner.Name() + "\" is inactive or destroyed");
        return {};
    }
    return routines_->Start(owner, component, std::move(routine),
                            Detail::FrameNow{frameCount_, time_, unscaledTime_, inEndOfFrame_});
}

void World::StopRoutine(const RoutineHandle& routine) {
    if (auto state = routine.State().lock()) routines_->Stop(*state);
}

void World::StopRoutinesOf(const Component& component) {
    const Component* target = &component;
    routines_->StopWhere([target](const Detail::RoutineState& s) {
        // Destroy marks the component first, so its handle may already read empty; the pointer
        // comparison covers a component that still exists. Routines not owned by a component are
        // left running.
        return s.ownedByComponent && (!s.component || s.component.Get() == target);
    });
}

// ---- services ----

PersistentSettings& World::Settings() {
    // Made on the first call and then kept, so the returned reference holds as long as the world
    // does.
    if (!settings_) settings_ = std::make_unique<PersistentSettings>(paths_.settingsFile, log_);
    return *settings_;
}

}  // namespace Taleweave::Platform
