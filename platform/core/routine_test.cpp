/*
 * Runs small coroutines in a World stepped by hand and checks the exact order and frame of what
 * they do. Each coroutine notes its steps in a shared trace; a test starts some on a host, calls
 * Tick and compares the whole trace, so an extra or missing resume fails as well as a late one.
 * Frames count from 0 before the first tick, so a note made straight after a start in a new world
 * ends in @0. Failures and refusals are checked through the messages in the capture sink.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace Taleweave::Platform {
namespace {

using Trace = std::vector<std::string>;

// Has no behaviour of its own; it is only a component to start routines from.
class Host : public Cloneable<Host> {};

// Each routine writes "<tag><step>@<frame>" as it goes.
struct Log {
    World* world;
    // Routines take the Log by value; the shared pointer makes all the copies write to one trace.
    std::shared_ptr<Trace> trace = std::make_shared<Trace>();
    void Note(const std::string& what) const { trace->push_back(what + "@" + std::to_string(world->FrameCount())); }
};

Routine Frames(Log log, std::string tag, int count) {
    // With a count of 0 no wait is reached, so the routine ends inside StartRoutine.
    for (int i = 0; i < count; ++i) {
        log.Note(tag + std::to_string(i));
        co_await NextFrame();
    }
    log.Note(tag + "end");
}

Routine Seconds(Log log, float seconds) {
    log.Note("before");
    co_await WaitSeconds(seconds);
    log.Note("after");
}

Routine RealSeconds(Log log, float seconds) {
    co_await WaitRealSeconds(seconds);
    log.Note("real");
}

Routine EndOf(Log log) {
    co_await EndOfFrame();
    log.Note("eof");
    co_await EndOfFrame();
    log.Note("eof2");
}

Routine Until(Log log, std::shared_ptr<bool> flag) {
    // Named first, as WaitUntil refuses a temporary; the shared flag lets the test raise it after
    // the start.
    auto raised = [flag] { return *flag; };
    co_await WaitUntil(raised);
    log.Note("until");
}

Routine Child(Log log) {
    log.Note("child-a");
    co_await NextFrame();
    log.Note("child-b");
}

Routine Parent(Log log) {
    log.Note("parent-a");
    co_await Child(log);
    log.Note("parent-b");
    co_await Child(log);  // a nested routine that waits, then one more wait of the parent
    co_await NextFrame();
    log.Note("parent-c");
}

Routine Throws(Log log) {
    co_await NextFrame();
    log.Note("throw");
    throw std::runtime_error("bad step");
}

// Also observes the order against Update and LateUpdate.
class Phases : public Cloneable<Phases> {
public:
    explicit Phases(Log log) : log_(std::move(log)) {}

protected:
    void Update() override { log_.Note("Update"); }
    void LateUpdate() override { log_.Note("LateUpdate"); }

private:
    Log log_;
};

class RoutineTest : public ::testing::Test {
protected:
    // The log gets its world in the body, when all members exist; Note reads the frame count
    // through that pointer.
    RoutineTest() : world_(WorldOptions{sink_, std::make_shared<ManualClock>(), {}, {}, {}}) { log_.world = &world_; }
    Host& MakeHost(const std::string& name = "host") { return world_.CreateObject(name).AddComponent<Host>(); }
    void Tick(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) world_.Tick(dt);
    }
    Trace& Traced() { return *log_.trace; }

    // Must stay above world_, whose initialiser uses it: members are built in the order they are
    // declared.
    std::shared_ptr<CaptureSink> sink_ = std::make_shared<CaptureSink>();
    World world_;
    Log log_{nullptr};
};

TEST_F(RoutineTest, RunsAtOnceThenOncePerFrameBetweenUpdateAndLateUpdate) {
    Host& host = MakeHost();
    host.GetObject().AddComponent<Phases>(log_);
    Tick(1);  // Phases starts
    // Drops the notes Phases made in frame 1, so the trace starts with the routine.
    Traced().clear();
    RoutineHandle h = host.StartRoutine(Frames(log_, "f", 2));
    EXPECT_TRUE(h.Running());
    Tick(2);
    // The start itself runs f0 between ticks, still in frame 1. Each later step falls between the
    // two phases, and the third run finds the loop over and ends.
    EXPECT_EQ(Traced(), (Trace{"f0@1", "Update@2", "f1@2", "LateUpdate@2", "Update@3", "fend@3", "LateUpdate@3"}));
    EXPECT_FALSE(h.Running());
}

TEST_F(RoutineTest, EachKindOfWait) {
    Host& host = MakeHost();
    auto flag = std::make_shared<bool>(false);
    world_.SetTimeScale(0.5f);
    host.StartRoutine(Seconds(log_, 0.2f));      // scaled: 0.05 per frame -> 4 frames
    host.StartRoutine(RealSeconds(log_, 0.2f));  // unscaled: 0.1 per frame -> 2 frames
    host.StartRoutine(Until(log_, flag));
    Tick(1);
    host.StartRoutine(EndOf(log_));  // between frames: the end of the next frame
    Tick(1);
    *flag = true;
    Tick(3);
    // The real wait is due after two steps of 0.1. The flag goes up after frame 2 and is seen in
    // frame 3, before that frame's end. The second end-of-frame wait is asked inside the pass of
    // frame 2, so it goes on in frame 3.
    EXPECT_EQ(Traced(), (Trace{"before@0", "real@2", "eof@2", "until@3", "eof2@3", "after@4"}));
}

TEST_F(RoutineTest, ZeroSecondsStillWaitsForTheNextFrame) {
    Host& host = MakeHost();
    host.StartRoutine(Seconds(log_, 0.0f));
    EXPECT_EQ(Traced(), (Trace{"before@0"}));
    // With a step of 0 the clock stands still, so only the new frame can let the routine go on.
    Tick(1, 0.0f);
    EXPECT_EQ(Traced(), (Trace{"before@0", "after@1"}));
}

TEST_F(RoutineTest, EndOfFrameAskedDuringAFrameResumesInThatFrame) {
    Host& host = MakeHost();
    Tick(1);
    // Started from the routine pass of frame 2 by another routine.
    struct Starter {
        static Routine Run(Log log, Host* host) {
            co_await NextFrame();
            host->StartRoutine(EndOf(log));
        }
    };
    host.StartRoutine(Starter::Run(log_, &host));
    Tick(2);
    // The inner routine is started in the routine pass of frame 2, before that frame's
    // end-of-frame pass, and so still makes it.
    EXPECT_EQ(Traced(), (Trace{"eof@2", "eof2@3"}));
}

TEST_F(RoutineTest, NestedRoutinesRunInline) {
    Host& host = MakeHost();
    host.StartRoutine(Parent(log_));
    Tick(4);
    // When the first child ends in frame 1, the parent goes on and starts the second child in that
    // same frame. Ending a child costs no frame; only the waits do, which puts parent-c in frame
    // 3.
    EXPECT_EQ(Traced(),
              (Trace{"parent-a@0", "child-a@0", "child-b@1", "parent-b@1", "child-a@1", "child-b@2", "parent-c@3"}));
}

TEST_F(RoutineTest, StoppedWhenTheObjectIsDeactivatedOrDestroyed) {
    Host& parentHost = MakeHost("parent");
    Object& child = world_.CreateObject("child", &parentHost.GetObject());
    Host& childHost = child.AddComponent<Host>();
    RoutineHandle a = childHost.StartRoutine(Frames(log_, "a", 10));
    // Started on the object itself, with no component as owner.
    RoutineHandle b = child.StartRoutine(Frames(log_, "b", 10));
    RoutineHandle c = parentHost.StartRoutine(Frames(log_, "c", 10));
    Tick(1);
    parentHost.GetObject().SetActive(false);  // the child's routines end with it
    EXPECT_FALSE(a.Running());
    EXPECT_FALSE(b.Running());
    EXPECT_FALSE(c.Running());
    parentHost.GetObject().SetActive(true);  // reactivation does not bring them back
    Tick(2);
    EXPECT_EQ(Traced(), (Trace{"a0@0", "b0@0", "c0@0", "a1@1", "b1@1", "c1@1"}));

    RoutineHandle d = childHost.StartRoutine(Frames(log_, "d", 10));
    world_.Destroy(&child);
    // No tick lies between: destroying the object stops the routine at once.
    EXPECT_FALSE(d.Running());
    // Starting on an inactive object is refused.
    parentHost.GetObject().SetActive(false);
    RoutineHandle e = parentHost.StartRoutine(Frames(log_, "e", 1));
    EXPECT_FALSE(e.Running());
    // Exactly one warning, so none of the accepted starts above gave one.
    EXPECT_EQ(sink_->Count(LogLevel::Warning, "Routine not started"), 1u);
}

TEST_F(RoutineTest, DisablingAComponentKeepsItsRoutinesButDestroyingItStopsThem) {
    Host& host = MakeHost();
    RoutineHandle h = host.StartRoutine(Frames(log_, "x", 10));
    host.SetEnabled(false);
    Tick(1);
    EXPECT_TRUE(h.Running());
    world_.Destroy(&host);
    EXPECT_FALSE(h.Running());
    Tick(1);
    // x1 was noted while the component was disabled; the tick after its destruction adds nothing.
    EXPECT_EQ(Traced(), (Trace{"x0@0", "x1@1"}));
}

TEST_F(RoutineTest, StopByHandleAndStopAll) {
    Host& host = MakeHost();
    RoutineHandle first = host.StartRoutine(Frames(log_, "a", 10));
    RoutineHandle second = host.StartRoutine(Frames(log_, "b", 10));
    RoutineHandle ended = host.StartRoutine(Frames(log_, "c", 0));
    EXPECT_FALSE(ended.Running());
    // Neither an ended nor an empty handle may disturb the others, which b1@1 shows.
    host.StopRoutine(ended);  // already ended: left alone
    host.StopRoutine(RoutineHandle());
    host.StopRoutine(first);
    Tick(1);
    EXPECT_FALSE(first.Running());
    EXPECT_TRUE(second.Running());
    host.StopAllRoutines();
    EXPECT_FALSE(second.Running());
    Tick(1);
    EXPECT_EQ(Traced(), (Trace{"a0@0", "b0@0", "cend@0", "b1@1"}));
}

Routine DestroysOwnObject(Log log, World* world, Object* self) {
    co_await NextFrame();
    log.Note("destroying");
    // The routine is being resumed here, so its frame outlives the call and it runs on to its next
    // wait, where it ends.
    world->Destroy(self);
    co_await NextFrame();
    log.Note("never");
}

Routine StopsItself(Log log, Host* host, std::shared_ptr<RoutineHandle> me) {
    // The first part runs inside StartRoutine, before the test has stored the handle in me; only
    // after this wait does it name this routine.
    co_await NextFrame();
    host->StopRoutine(*me);
    log.Note("after stop");  // runs up to the next wait
    co_await NextFrame();
    log.Note("never");
}

TEST_F(RoutineTest, RoutineEndingItsOwnOwnerIsSafe) {
    Host& a = MakeHost("a");
    a.StartRoutine(DestroysOwnObject(log_, &world_, &a.GetObject()));
    Host& b = MakeHost("b");
    auto handle = std::make_shared<RoutineHandle>();
    *handle = b.StartRoutine(StopsItself(log_, &b, handle));
    Tick(3);
    // Three ticks leave room for the later notes, so their absence shows that neither routine was
    // resumed again.
    EXPECT_EQ(Traced(), (Trace{"destroying@1", "after stop@1"}));
    EXPECT_FALSE(handle->Running());
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithALogLine) {
    Host& host = MakeHost();
    RoutineHandle h = host.StartRoutine(Throws(log_));
    // The exception comes in frame 1; the second tick checks that the ended routine is not run and
    // logged again.
    Tick(2);
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(sink_->Count(LogLevel::Error, "bad step"), 1u);
}

TEST_F(RoutineTest, TwoRoutinesOnOneHostStopIndependently) {
    // The app's task runner: one host object shared by plain classes.
    Host& host = MakeHost("");
    RoutineHandle one = host.StartRoutine(Frames(log_, "1-", 3));
    RoutineHandle two = host.StartRoutine(Frames(log_, "2-", 3));
    host.StopRoutine(one);
    Tick(3);
    EXPECT_TRUE(!one.Running() && !two.Running());
    // The first routine leaves only the note of its start, while the second keeps its pace of one
    // step a frame.
    EXPECT_EQ(Traced(), (Trace{"1-0@0", "2-0@0", "2-1@1", "2-2@2", "2-end@3"}));
    Handle<Host> hostHandle(&host);
    world_.Destroy(&host.GetObject());
    EXPECT_FALSE(hostHandle);  // the runner's null test sees the destroyed host as missing
}

}  // namespace
}  // namespace Taleweave::Platform
