/*
 * Keeps each started routine as a stack of coroutine frames and resumes the innermost one when its
 * wait is over. Start and RunPass both go through Step, which runs a routine until it waits, ends,
 * fails or is stopped; in a pass, Ready first decides whether the wait is over. A routine is
 * flagged as ended first, its frames are destroyed once none of them is being resumed, and its
 * entry stays in states_ until a Sweep, so that walks by index keep their places.
 */
#include "platform/core/routine_scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scoped_count.h"

namespace Taleweave::Platform {

bool RoutineHandle::Running() const {
    // The handle holds only a weak pointer, so a routine already swept away reads as not running.
    auto state = state_.lock();
    return state && !state->ended;
}

namespace Detail {

RoutineState::~RoutineState() { DestroyFrames(); }

void RoutineState::DestroyFrames() {
    // Innermost first; each frame's locals are destroyed here. Take the stack first so that
    // a destructor that reaches the scheduler sees a consistent state.
    auto frames = std::move(stack);
    stack.clear();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) it->destroy();
    done = nullptr;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& state : states_) {
        state->ended = true;
        state->DestroyFrames();
    }
}

RoutineHandle RoutineScheduler::Start(Object& owner, Component* component, Routine routine, const FrameNow& now) {
    auto state = std::make_shared<RoutineState>();
    state->stack.push_back(routine.Release());
    state->object = Handle<Object>(&owner);
    state->component = Handle<Component>(component);
    state->ownedByComponent = component != nullptr;
    // Listed before its first step, so that a StopWhere called from inside that step finds it too.
    states_.push_back(state);
    Step(state, now);
    return RoutineHandle(state);
}

void RoutineScheduler::Stop(RoutineState& state) {
    if (state.ended) return;
    state.ended = true;
    // A frame cannot be destroyed while it is being resumed; for a running routine Step sees the
    // flag when the resume returns and cleans up then.
    if (!state.running) state.DestroyFrames();
}

void RoutineScheduler::StopWhere(const std::function<bool(const RoutineState&)>& stop) {
    // The routines ended since the last sweep (those of the objects destroyed this frame) would
    // otherwise be looked at again by every later call in the frame.
    if (walking_ == 0) Sweep();
    const ScopedCount walking(walking_);
    // By index: stopping may destroy frames whose locals start new routines.
    for (size_t i = 0; i < states_.size(); ++i) {
        // A copy of the pointer, because a routine started meanwhile may make the vector move its
        // elements.
        auto state = states_[i];
        if (!state->ended && stop(*state)) Stop(*state);
    }
}

void RoutineScheduler::Fail(RoutineState& state, const char* what) {
    log_.Error(std::string("Routine failed: ") + what);
    state.ended = true;
}

bool RoutineScheduler::Ready(RoutineState& state, const FrameNow& now) {
    if (state.ended || state.running) return false;
    const Object* owner = state.object.Get();
    // An empty component handle can mean that none was given or that it is gone; ownedByComponent
    // tells the two apart.
    if (owner == nullptr || !owner->ActiveInHierarchy() || (state.ownedByComponent && !state.component)) {
        Stop(state);
        return false;
    }
    if (state.wait == WaitKind::EndOfFrame) {
        if (!now.endOfFrame) return false;
        // Asked in the routine pass of frame 5, it goes on at the end of frame 5; asked in the
        // end-of-frame pass of frame 5, it waits for that of frame 6.
        return now.frame > state.issueFrame || !state.issuedAtEndOfFrame;
    }
    // Comes before the time checks, so even a wait of zero seconds asked in frame 5 goes on in
    // frame 6 at the earliest.
    if (now.endOfFrame || now.frame <= state.issueFrame) return false;
    switch (state.wait) {
        case WaitKind::NextFrame: return true;
        case WaitKind::Seconds: return now.time >= state.target;
        case WaitKind::RealSeconds: return now.unscaledTime >= state.target;
        case WaitKind::Until: try { return !state.done || state.done();
            } catch (const std::exception& e) {
                Fail(state, e.what());
            } catch (...) {
                Fail(state, "unknown exception in a wait condition");
            }
            // Fail only sets the flag, and no Step follows to destroy the frames of a routine
            // whose condition threw.
            if (!state.running) state.DestroyFrames();
            return false;
        default: return true;
    }
}

void RoutineScheduler::Step(const std::shared_ptr<RoutineState>& state, const FrameNow& now) {
    state->running = true;
    state->wait = WaitKind::None;
    state->done = nullptr;
    while (!state->ended && !state->stack.empty()) {
        Routine::Handle top = state->stack.back();
        top.resume();
        if (state->ended) break;  // stopped from inside
        auto& promise = top.promise();
        if (top.done()) {
            // The promise lives inside the frame, so the error must be taken out before the frame
            // is destroyed.
            std::exception_ptr error = promise.error;
            state->stack.pop_back();
            top.destroy();
            if (error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    Fail(*state, e.what());
                } catch (...) {
                    Fail(*state, "unknown exception");
                }
                // An exception in a nested routine is not passed to the one awaiting it: the whole
                // stack ends.
                break;
            }
            continue;  // the awaiting routine goes on at once
        }
        WaitRequest request = std::move(promise.request);
        promise.request = {};
        if (request.kind == WaitKind::Child) {
            // An empty nested routine adds nothing to the stack, and the awaiting one goes on at
            // once.
            if (request.child) state->stack.push_back(Routine::Handle::from_address(request.child.address()));
            continue;  // the nested routine starts at once
        }
        state->wait = request.kind;
        state->issueFrame = now.frame;
        state->issuedAtEndOfFrame = now.endOfFrame;
        if (request.kind == WaitKind::Seconds) state->target = now.time + static_cast<double>(request.seconds);
        if (request.kind == WaitKind::RealSeconds) {
            state->target = now.unscaledTime + static_cast<double>(request.seconds);
        }
        state->done = std::move(request.done);
        break;
    }
    if (state->stack.empty()) state->ended = true;
    state->running = false;
    if (state->ended) state->DestroyFrames();
}

void RoutineScheduler::RunPass(const FrameNow& now) {
    const ScopedCount walking(walking_);
    const size_t count = states_.size();
    for (size_t i = 0; i < count && i < states_.size(); ++i) {
        auto state = states_[i];
        if (Ready(*state, now)) Step(state, now);
    }
}

void RoutineScheduler::Sweep() {
    // An entry stopped from inside its own resume stays until Step has finished with it.
    std::erase_if(states_, [](const std::shared_ptr<RoutineState>& s) { return s->ended && !s->running; });
}

}  // namespace Detail
}  // namespace Taleweave::Platform
