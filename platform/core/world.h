#pragma once
// World: the engine's frame loop. Owns the root objects, the game clock (scaled and unscaled
// time), the input snapshot, the main-thread dispatcher, the routines, the log and the
// injectable services (clock, random source, GUID source, application paths, persistent
// settings). The host, or a test, calls Tick once per frame with the real time that passed.
//
// One Tick, in order: (input snapshot installed by SetInput before Tick) -> time advanced and
// frame counter raised -> dispatcher drained -> Start of components enabled before this frame
// -> Update -> routines -> LateUpdate -> end-of-frame routines -> deferred destruction
// (OnDisable, OnDestroy, memory freed).
//
// Everything here runs on the main thread, except MainThreadDispatcher::Post and Logger.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/app_paths.h"
#include "platform/core/clock.h"
#include "platform/core/component.h"
#include "platform/core/dispatcher.h"
#include "platform/core/guid.h"
#include "platform/core/handle.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/object_arena.h"
#include "platform/core/persistent_settings.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"

namespace Taleweave::Platform {

namespace Detail {
class RoutineScheduler;
}

// What a layer above keeps for one world (the UI's change counters and live lists): the world
// holds it and destroys it after its objects.
class WorldRecord {
public:
    virtual ~WorldRecord() = default;
};

// What a world is built with; anything left empty gets the real-system default.
struct WorldOptions {
    std::shared_ptr<LogSink> logSink;      // default: stderr
    std::shared_ptr<Clock> clock;          // default: SystemClock
    std::shared_ptr<RandomSource> random;  // default: SystemRandom
    std::shared_ptr<GuidSource> guids;     // default: SystemGuidSource
    std::optional<AppPaths> paths;         // default: AppPaths::FromEnvironment()
};

class World {
public:
    World();
    explicit World(std::shared_ptr<LogSink> sink);
    explicit World(WorldOptions options);
    // Destroys every object (OnDisable/OnDestroy run) and shuts the dispatcher down.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The most recently constructed world that still exists, for app-wide static services;
    // components use GetWorld(). Code without a world of its own logs to ProcessLog(), which
    // reaches the same world's log.
    static World* Current();

    // ---- frame loop ----
    // Runs one frame; `unscaledDelta` is the real time since the last frame, in seconds
    // (negative or not finite counts as 0). A Tick from inside a frame is refused.
    void Tick(float unscaledDelta);

    int64_t FrameCount() const { return frameCount_; }  // frames begun so far
    float DeltaTime() const { return deltaTime_; }      // scaled, the step at most a third of a second
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float Time() const { return static_cast<float>(time_); }  // scaled seconds since start
    double TimeAsDouble() const { return time_; }
    float UnscaledTime() const { return static_cast<float>(unscaledTime_); }
    double UnscaledTimeAsDouble() const { return unscaledTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale);  // negative or not finite: ignored
    // Upper bound of one frame's scaled step (default 1/3 s), so that a long stall does
    // not make game time leap.
    // Seconds on the monotonic clock since the world was made.
    double RealtimeSinceStartup() const;

    // Frame rate the host aims for (frames per second; -1: the platform default).
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Vertical blanks per frame as the app set it (0: off; the host interprets -1).
    int VSyncCount() const { return vSyncCount_; }
    void SetVSyncCount(int count) { vSyncCount_ = count; }

    // The input of the coming frame; it stays installed until the next SetInput.
    void SetInput(InputSnapshot input) { input_ = std::move(input); }
    const InputSnapshot& Input() const { return input_; }

    // Sends OnApplicationPause(paused) to every enabled, active component when it changes.
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return paused_; }

    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // ---- objects ----
    // A new active object with no components, last under `parent` (null: a new root).
    Object& CreateObject(std::string name = {}, Object* parent = nullptr);
    // A deep copy of `original` and its subtree (components cloned, references inside the
    // subtree remapped to the copies, references outside kept), placed last under `parent`
    // (null: a root). Null when `original` is destroyed.
    Object* Instantiate(const Object& original, Object* parent = nullptr);
    // Destroys the object with its subtree, or the component: handles read empty at once,
    // routines stop at once, OnDisable/OnDestroy run and memory is freed at the end of the
    // frame. Null or already destroyed: nothing.
    void Destroy(Object* object);
    void Destroy(Component* component);
    template <class T>
    void Destroy(const Handle<T>& target) {
        Destroy(target.Get());
    }

    // Raised whenever the tree's shape, an object's active flag, its components or the set of
    // enabled components changes (and when destroyed ones are freed): what was worked out
    // from the tree holds while it stays the same.
    uint64_t TreeVersion() const { return treeVersion_; }

    std::vector<Object*> Roots() const;
    // The first component of type T in tree order (roots in order, each depth first);
    // objects inactive in the hierarchy are skipped unless includeInactive.
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        return root_->GetComponentInChildren<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        return root_->GetComponentsInChildren<T>(includeInactive);
    }
    // The first root with the first name of the path, then down the path ("a/b/c").
    Object* Find(std::string_view path) const;

    // Stops a routine, wherever it was started; an ended or empty one is left alone.
    void StopRoutine(const RoutineHandle& routine);

    // ---- services ----
    MainThreadDispatcher& Dispatcher() { return *dispatcher_; }
    std::shared_ptr<MainThreadDispatcher> DispatcherPtr() const { return dispatcher_; }
    Logger& Log() { return log_; }
    Platform::Clock& Clock() { return *clock_; }
    RandomSource& Random() { return *random_; }
    GuidSource& Guids() { return *guids_; }
    const AppPaths& Paths() const { return paths_; }
    // The reader's persistent settings, loaded from Paths().settingsFile on first use.
    PersistentSettings& Settings();
    // The UI's record of this world (platform/ui/ui_world.h), empty until the UI first needs it.
    WorldRecord* UiRecord() const { return uiRecord_.get(); }
    void SetUiRecord(std::unique_ptr<WorldRecord> record) { uiRecord_ = std::move(record); }

private:
    friend class Object;
    friend class Component;

    // Lifecycle plumbing used by Object and Component.
    void Attached(Component& component);
    void RefreshSubtree(Object& top);
    void RefreshComponent(Component& component);
    void QueueStart(Component& component);
    RoutineHandle StartRoutine(Object& owner, Component* component, Routine routine);
    void StopRoutinesOf(const Component& component);
    void MarkDestroyed(Object& object);
    void FinalizeComponent(Component& component);
    void FinalizeSubtree(Object& object);
    void RunDeferredDestruction();
    void DestroyEverything();
    // Every enabled component of an active object, in tree order (roots in order, each depth
    // first, an object's components in order).
    template <class F>
    void ForEachLiveComponent(F&& f) const;
    std::vector<Handle<Component>> LiveComponents() const;
    // The tree, or which components are live, changed: the pass lists are made again.
    void TreeChanged() { ++treeVersion_; }
    // The live components in tree order that the Update and LateUpdate passes call, made
    // again when the tree changed since (and never holding freed memory: every destruction
    // counts as a change). Components found to have no pass of their own leave the list.
    void RefreshPassLists();
    template <class F>
    void RunPass(std::vector<Component*>& list, const char* what, bool Component::*idle, F&& call);
    template <class F>
    void Call(Component& component, const char* what, F&& callback);

    // First, so that it goes last: the objects, components and their lists live in it.
    Detail::OwnedArena arena_;
    // Next, so that it outlasts the objects whose OnDisable and destructors reach it.
    std::unique_ptr<WorldRecord> uiRecord_;
    Platform::Logger log_;
    ProcessLogBinding logBinding_{log_};  // ProcessLog() writes here while this world lives
    std::shared_ptr<MainThreadDispatcher> dispatcher_;
    std::shared_ptr<Platform::Clock> clock_;
    std::shared_ptr<RandomSource> random_;
    std::shared_ptr<GuidSource> guids_;
    AppPaths paths_;
    std::unique_ptr<PersistentSettings> settings_;
    std::unique_ptr<Detail::RoutineScheduler> routines_;
    std::unique_ptr<Object> root_;  // hidden parent of every root object
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<Component*> destroyedComponents_;  // still held by their objects
    // Waiting for the Start pass; an entry leaves before its component's memory is freed.
    std::vector<Component*> pendingStart_;
    std::vector<Component*> updateList_;
    std::vector<Component*> lateUpdateList_;
    uint64_t treeVersion_ = 0;
    int refreshDepth_ = 0;  // RefreshSubtree calls in progress
    uint64_t passListsVersion_ = ~uint64_t{0};
    World* previousCurrent_ = nullptr;

    InputSnapshot input_;
    int64_t frameCount_ = 0;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    double startMonotonic_ = 0.0;
    int targetFrameRate_ = -1;
    int vSyncCount_ = 1;
    bool paused_ = false;
    bool quitRequested_ = false;
    bool inEndOfFrame_ = false;
    bool inTick_ = false;
};

}  // namespace Taleweave::Platform
