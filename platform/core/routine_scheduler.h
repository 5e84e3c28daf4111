#pragma once
// Internal to the world: keeps the running routines and resumes them in the routine and
// end-of-frame passes. Not for use outside platform/core.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace Taleweave::Platform {

class Component;
class Logger;
class Object;

namespace Detail {

// Where the frame stands when a routine is started or resumed.
struct FrameNow {
    int64_t frame = 0;
    double time = 0.0;
    double unscaledTime = 0.0;
    bool endOfFrame = false;  // inside the end-of-frame pass (or the destruction after it)
};

struct RoutineState {
    ~RoutineState();
    void DestroyFrames();

    std::vector<Routine::Handle> stack;  // the routine and the nested ones it awaits, innermost last
    Handle<Object> object;
    Handle<Component> component;
    bool ownedByComponent = false;

    WaitKind wait = WaitKind::None;
    double target = 0.0;
    std::function<bool()> done;
    int64_t issueFrame = 0;
    bool issuedAtEndOfFrame = false;

    bool running = false;  // inside a resume; stopping is then finished after it returns
    bool ended = false;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(Logger& log) : log_(log) {}
    ~RoutineScheduler();

    // Takes the routine and runs it up to its first wait.
    RoutineHandle Start(Object& owner, Component* component, Routine routine, const FrameNow& now);
    void Stop(RoutineState& state);
    // Stops every routine for which `stop` is true. Outside the passes it first forgets the
    // ended routines, so that what it looks at is only what still runs, however many routines
    // ended since the last sweep.
    void StopWhere(const std::function<bool(const RoutineState&)>& stop);
    // Resumes the routines whose wait is over: the routine pass (endOfFrame false) or the
    // end-of-frame pass. Routines started during the pass wait for a later one.
    void RunPass(const FrameNow& now);
    // Forgets ended routines; safe between passes.
    void Sweep();

private:
    void Step(const std::shared_ptr<RoutineState>& state, const FrameNow& now);
    bool Ready(RoutineState& state, const FrameNow& now);
    void Fail(RoutineState& state, const char* what);

    Logger& log_;
    std::vector<std::shared_ptr<RoutineState>> states_;
    // Passes and StopWhere calls running, which walk states_ by index: no sweep meanwhile.
    int walking_ = 0;
};

}  // namespace Detail
}  // namespace Taleweave::Platform
