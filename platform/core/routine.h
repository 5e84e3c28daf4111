#pragma once
// Routines: resumable per-frame tasks written as C++20 coroutines returning `Routine`.
//
//   Routine Blink(Handle<Object> target) {
//       for (int i = 0; i < 3; ++i) {
//           if (target) target->SetActive(false);
//           co_await WaitSeconds(0.5f);           // scaled game time
//           if (target) target->SetActive(true);
//           co_await NextFrame();
//       }
//   }
//   RoutineHandle h = component.StartRoutine(Blink(Handle<Object>(&obj)));
//
// A routine runs at once up to its first co_await, then the world resumes it when its wait is
// over: NextFrame (the next frame's routine pass), WaitSeconds (scaled time), WaitRealSeconds
// (unscaled time), EndOfFrame (the end-of-frame pass of the current frame), WaitUntil(cond)
// (checked once per frame from the next frame on; see below on writing the condition).
// `co_await OtherRoutine()` runs the other routine inside this one and goes on when it has
// ended. Every wait lasts at least until the next frame, except EndOfFrame asked before the
// current frame's end-of-frame pass. A routine ends when its owner object
// is deactivated or destroyed, when its owner component is destroyed, or by StopRoutine.
//
// Routines are coroutines: take parameters by value (or as Handles) and never make one from a
// capturing lambda, since the captures die with the lambda. Inside a member function, `this`
// stays valid because the routine ends when its component is destroyed.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Taleweave::Platform {

// The waits. They have constructors, not aggregate initialisation, because g++ 12 destroys
// some temporaries of a co_await expression twice: brace-initialised aggregates and
// lambdas. So never write a lambda inside a co_await: name it first, as in
//     auto loaded = [this] { return done_; };
//     co_await WaitUntil(loaded);
// (WaitUntil refuses a temporary at compile time). The same holds for the arguments of a
// nested routine: `co_await Fade(Color{1, 1, 1})` must become a local and `co_await Fade(c)`.
struct NextFrame {
    NextFrame() = default;
};
struct EndOfFrame {
    EndOfFrame() = default;
};
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
};
struct WaitRealSeconds {
    explicit WaitRealSeconds(float s) : seconds(s) {}
    float seconds;
};
// Checked once per frame from the next frame on; the routine goes on when it returns true.
struct WaitUntil {
    template <class F>
    explicit WaitUntil(F& condition) : done(condition) {}
    explicit WaitUntil(bool (*condition)()) : done(condition) {}
    template <class F>
    requires(!std::is_lvalue_reference_v<F>) explicit WaitUntil(F&&) =
        delete;  // a temporary condition: name it first (see above)
    std::function<bool()> done;
};

namespace Detail {
enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until, Child };
struct WaitRequest {
    WaitKind kind = WaitKind::None;
    float seconds = 0.0f;
    std::function<bool()> done;
    std::coroutine_handle<> child;  // for Child: the nested routine, now owned by the scheduler
};
}  // namespace Detail

// The return type of a routine coroutine. Owns the coroutine until a world starts it.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        Detail::WaitRequest request;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Awaiter {
            promise_type& promise;
            Detail::WaitRequest request;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) { promise.request = std::move(request); }
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(NextFrame) { return {*this, {Detail::WaitKind::NextFrame, 0.0f, {}, {}}}; }
        Awaiter await_transform(EndOfFrame) { return {*this, {Detail::WaitKind::EndOfFrame, 0.0f, {}, {}}}; }
        Awaiter await_transform(WaitSeconds w) { return {*this, {Detail::WaitKind::Seconds, w.seconds, {}, {}}}; }
        Awaiter await_transform(WaitRealSeconds w) {
            return {*this, {Detail::WaitKind::RealSeconds, w.seconds, {}, {}}};
        }
        Awaiter await_transform(WaitUntil w) { return {*this, {Detail::WaitKind::Until, 0.0f, std::move(w.done), {}}}; }
        Awaiter await_transform(Routine&& child) {
            return {*this, {Detail::WaitKind::Child, 0.0f, {}, child.Release()}};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    // Gives up ownership of the coroutine (the scheduler takes it).
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace Detail {
struct RoutineState;
}

// Refers to a started routine. Empty or ended handles are harmless to stop.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<Detail::RoutineState> state) : state_(std::move(state)) {}
    // True while the routine has neither ended nor been stopped.
    bool Running() const;
    explicit operator bool() const { return Running(); }
    const std::weak_ptr<Detail::RoutineState>& State() const { return state_; }

private:
    std::weak_ptr<Detail::RoutineState> state_;
};

}  // namespace Taleweave::Platform
