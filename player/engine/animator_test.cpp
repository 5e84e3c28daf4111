#include "player/engine/animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/testing/allocation_counter.h"
#include "platform/core/log.h"

namespace Taleweave::Player {
namespace {

// Seconds that convert to exactly `ticks` ticks.
float SecondsFor(std::int32_t ticks) {
    float s = static_cast<float>(ticks) / 999.99994f;
    while (Animator::SecondsToTicks(s) < ticks) s = std::nextafter(s, 1e9f);
    while (Animator::SecondsToTicks(s) > ticks) s = std::nextafter(s, -1e9f);
    return s;
}

// Records what fired, as "name" for events and "name=value" for lerps.
struct Log {
    std::vector<std::string> lines;
    std::vector<float> values;
    Animator::Callback Event(std::string name) {
        return [this, name](float late) {
            lines.push_back(name);
            values.push_back(late);
        };
    }
    Animator::Callback Lerp(std::string name) {
        return [this, name](float k) {
            lines.push_back(name);
            values.push_back(k);
        };
    }
    void Clear() {
        lines.clear();
        values.clear();
    }
};

using Lines = std::vector<std::string>;

TEST(AnimatorTicks, SecondsToTicksTable) {
    struct Case {
        float seconds;
        std::int32_t ticks;
    };
    const Case cases[] = {
        {0.001f, 1},
        {0.1f, 99},
        {0.25f, 249},
        {0.5f, 499},
        {1.0f, 999},
        {2.0f, 1999},
        {0.3f, 300},
        {0.016667f, 16},
        {0.0009f, 0},
        {-0.0005f, 0},
        {-0.5f, -499},
        {0.999f, 998},
        {0.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e30f, std::numeric_limits<std::int32_t>::max()},
        {-1e30f, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) EXPECT_EQ(Animator::SecondsToTicks(c.seconds), c.ticks) << c.seconds;
    EXPECT_FLOAT_EQ(Animator::TicksToSeconds(999), 0.999f);
}

TEST(AnimatorTicks, FramesDropTheirFractionOfATick) {
    Animator a;
    a.AddEvent("end", 100.0f, nullptr);
    a.Tick(0.0f);
    a.Tick(0.0009f);
    EXPECT_EQ(a.Position(), 0);
    for (int i = 0; i < 60; ++i) a.Tick(1.0f / 60.0f);
    EXPECT_EQ(a.Position(), 960);
}

TEST(AnimatorEvents, OrderAndWindows) {
    Log log;
    Animator a;
    a.AddEvent("late", 1.0f, log.Event("at999"));
    a.AddEvent("early", 0.999f, log.Event("at998"));
    a.AddEvent("tie1", 0.5f, log.Event("tie1"));
    a.AddEvent("tie2", 0.5f, log.Event("tie2"));
    a.AddEvent("zero", 0.0f, log.Event("zero"));
    a.AddEvent("nearzero", -0.0009f, log.Event("nearzero"));  // truncates to tick 0
    a.AddEvent("dropped", -0.5f, log.Event("dropped"));       // before the section start

    a.Tick(0.0f);  // initial pass from -1: entries at tick 0 fire
    EXPECT_EQ(log.lines, (Lines{"zero", "nearzero"}));
    log.Clear();
    a.Tick(SecondsFor(499));
    EXPECT_EQ(log.lines, (Lines{"tie1", "tie2"}));
    EXPECT_EQ(log.values, (std::vector<float>{0.0f, 0.0f}));
    log.Clear();
    a.Tick(SecondsFor(498));  // to 997
    EXPECT_TRUE(log.lines.empty());
    a.Tick(SecondsFor(2));  // window (997, 999]
    EXPECT_EQ(log.lines, (Lines{"at998", "at999"}));
    EXPECT_FLOAT_EQ(log.values[0], 0.001f);  // one tick late
    EXPECT_EQ(log.values[1], 0.0f);
    EXPECT_FALSE(a.HasEvent("dropped"));
    EXPECT_TRUE(a.HasEvent("nearzero"));
}

TEST(AnimatorEvents, TickZeroFiresOnlyInTheInitialPass) {
    Log log;
    Animator a;
    a.Tick(0.0f);  // the initial pass is used up on an empty timeline
    a.AddEvent("zero", 0.0f, log.Event("zero"));
    a.AddEvent("one", 0.001f, log.Event("one"));
    a.Tick(1.0f);  // window (0, 1]
    EXPECT_EQ(log.lines, (Lines{"one"}));
}

TEST(AnimatorEvents, LatenessOfABigFrame) {
    Log log;
    Animator a;
    a.AddEvent("e", 0.25f, log.Event("e"));
    a.AddEvent("end", 2.0f, nullptr);
    a.Tick(0.0f);
    a.Tick(1.0f);
    ASSERT_EQ(log.lines, (Lines{"e"}));
    EXPECT_FLOAT_EQ(log.values[0], (999 - 249) * 0.001f);
}

TEST(AnimatorEvents, ThrowingAndMissingCallbacksAreIgnored) {
    Log log;
    Animator a;
    a.AddEvent("a", 0.0f, [](float) { throw std::runtime_error("boom"); });
    a.AddEvent("b", 0.0f, nullptr);
    a.AddEvent("c", 0.0f, [](float) { throw 42; });
    a.AddLerp("d", 0.0f, 0.0001f, nullptr);  // an event calling a missing callback
    a.AddEvent("e", 0.0f, log.Event("e"));
    a.Tick(0.0f);
    EXPECT_EQ(log.lines, (Lines{"e"}));
}

TEST(AnimatorEvents, ConditionalEventsAskTheTimelinesEvaluatorWhenTheyFire) {
    Log log;
    std::vector<std::string> asked;
    bool yes = true;
    Animator a([&](const std::string& c) {
        asked.push_back(c);
        return yes && c == "yes";
    });
    a.AddEvent("y", "yes", 0.0f, log.Event("y"));
    a.AddEvent("n", "no", 0.0f, log.Event("n"));
    a.AddEvent("u", "", 0.0f, log.Event("u"));
    yes = false;  // asked when the events fire, not when they are scheduled
    a.Tick(0.0f);
    EXPECT_EQ(log.lines, (Lines{"u"}));
    EXPECT_EQ(asked, (Lines{"yes", "no"}));

    Animator b;  // made without an evaluator: conditional events are skipped, keeping their ids
    b.AddEvent("y", "yes", 0.0f, log.Event("y2"));
    b.Tick(0.0f);
    EXPECT_EQ(log.lines, (Lines{"u"}));
    EXPECT_TRUE(b.HasEvent("y"));
}

TEST(AnimatorLerps, ProgressAtTheEnd) {
    struct Case {
        float duration;
        float last;
    };
    // A lerp evaluated exactly at its end mostly gets slightly less than 1.
    for (const Case& c : {Case{1.0f, 0.999f}, Case{0.5f, 0.998f}, Case{0.3f, 1.0f}}) {
        Log log;
        Animator a;
        a.AddLerp("l", 0.0f, c.duration, log.Lerp("l"));
        a.Tick(0.0f);
        a.Tick(10.0f);  // rests at the section's end, which is the lerp's end
        ASSERT_EQ(log.values.size(), 2u) << c.duration;
        EXPECT_EQ(log.values[0], 0.0f);
        EXPECT_FLOAT_EQ(log.values[1], c.last) << c.duration;
        if (c.last == 1.0f) {
            EXPECT_EQ(log.values[1], 1.0f);
        }
        a.Tick(1.0f);  // resting: nothing more
        EXPECT_EQ(log.values.size(), 2u);
    }
}

TEST(AnimatorLerps, AppliedOnceMorePastTheEndThenNever) {
    Log log;
    Animator a;
    a.AddLerp("l", 0.0f, 1.0f, log.Lerp("l"));
    a.AddEvent("end", 3.0f, nullptr);
    a.Tick(0.0f);
    a.Tick(SecondsFor(500));
    a.Tick(SecondsFor(600));  // past the end: progress 1
    a.Tick(SecondsFor(600));  // window starts after the end: not applied
    ASSERT_EQ(log.values.size(), 3u);
    EXPECT_FLOAT_EQ(log.values[1], 500 * (0.001f / 1.0f));
    EXPECT_EQ(log.values[2], 1.0f);
}

TEST(AnimatorLerps, ShorterThanATickBecomesAnEvent) {
    Log log;
    Animator a;
    a.AddLerp("short", 0.0f, 0.0005f, log.Lerp("short"));
    a.AddLerp("eased", 0.0f, 0.0005f, Easing::EaseOutExpo, log.Lerp("eased"));
    a.AddEvent("end", 1.0f, nullptr);
    a.BeginSection();
    a.AddLerp("late", 0.5f, 0.0005f, log.Lerp("late"));  // an event before the section start
    a.AddLerp("kept", 0.5f, 1.0f, log.Lerp("kept"));     // a lerp keeps its own start
    a.Tick(0.0f);
    EXPECT_EQ(log.lines, (Lines{"short", "eased"}));
    EXPECT_EQ(log.values[0], 1.0f);
    EXPECT_EQ(log.values[1], 0.9990234375f);
    EXPECT_TRUE(a.HasEvent("late"));
    EXPECT_TRUE(a.HasEvent("kept"));
    EXPECT_EQ(a.SectionAt(1).events.at(0)->startTime, 499);  // before the section's start (999)
    EXPECT_EQ(a.SectionAt(1).events.at(1)->startTime, 999);  // the event waits for the start
}

// A blocking command at 0.5 s closes a section in which a lerp of `move` seconds from 0 runs;
// the next beat's commands are timed at 0.5 s too. A jump to the first of them shows the whole
// beat, whether the lerp ends before, at or after the break.
TEST(AnimatorSections, TheNextBeatTimedBeforeARunningLerpEndsIsReachedByAJump) {
    struct Case {
        float move;
        std::int32_t nextStart;  // where the next section starts
    };
    const Case cases[] = {{0.3f, 499}, {0.5f, 499}, {0.6f, 600}, {1.0f, 999}, {0.0f, 499}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        Log log;
        Animator a;
        a.AddLerp("move", 0.0f, c.move, log.Lerp("move"));
        a.AddEvent("wait", 0.5f, log.Event("wait"));
        a.BeginSection();
        a.AddEvent("ask1", 0.5f, log.Event("ask1"));
        a.AddEvent("ask2", 0.5f, log.Event("ask2"));
        ASSERT_EQ(a.SectionAt(1).startTime, c.nextStart);
        EXPECT_TRUE(a.HasEvent("ask1"));
        for (int frame = 0; frame < 120; ++frame) a.Tick(1.0f / 60.0f);
        EXPECT_EQ(a.RemainingTime(), 0.0f);
        log.Clear();
        a.Jump("ask1", true);
        EXPECT_EQ(log.lines, (Lines{"ask1", "ask2"}));
        EXPECT_EQ(a.SectionIndex(), 1u);
        EXPECT_EQ(a.Position(), c.nextStart);
        EXPECT_EQ(a.RemainingTime(), 0.0f);
    }
}

TEST(AnimatorLerps, LateLerpsRunAfterTheOthersByOrder) {
    Log log;
    Animator a;
    a.AddLerp("shake", 0.0f, 1.0f, log.Lerp("17"), 17);
    a.AddLerp("camera", 0.0f, 1.0f, log.Lerp("16"), 16);
    a.AddLerp("move", 0.0f, 1.0f, log.Lerp("0"), 0);
    a.AddLerp("follow", 0.0f, 1.0f, log.Lerp("1"), 1);
    a.AddLerp("camera2", 0.0f, 1.0f, log.Lerp("16b"), 16);
    a.AddEvent("ev", 0.1f, log.Event("ev"));
    a.Tick(0.0f);
    log.Clear();
    a.Tick(SecondsFor(100));
    // List order first (including the late ones), then the late ones by ascending order;
    // equal orders keep list order.
    EXPECT_EQ(log.lines, (Lines{"17", "16", "0", "1", "16b", "ev", "1", "16", "16b", "17"}));
}

TEST(AnimatorSections, TimelineHoldsAtTheSectionEnd) {
    Log log;
    Animator a;
    a.AddEvent("a", 0.5f, log.Event("a"));
    a.BeginSection();
    a.AddEvent("b", 1.0f, log.Event("b"));
    EXPECT_EQ(a.SectionAt(1).startTime, 499);
    EXPECT_EQ(a.SectionAt(1).endTime, 999);
    a.Tick(0.0f);
    a.Tick(5.0f);
    EXPECT_EQ(log.lines, (Lines{"a"}));
    EXPECT_EQ(a.Position(), 499);
    EXPECT_EQ(a.RemainingTime(), 0.0f);
    EXPECT_TRUE(a.HasEvent("b"));  // in any section
}

TEST(AnimatorSections, RemainingTime) {
    Animator fresh;
    EXPECT_EQ(fresh.RemainingTime(), 0.0f);
    Animator a;
    a.AddEvent("e", 2.0f, nullptr);
    a.Tick(0.0f);
    a.Tick(SecondsFor(500));
    EXPECT_FLOAT_EQ(a.RemainingTime(), 1999 * 0.001f - 500 * 0.001f);
    EXPECT_FLOAT_EQ(a.EndTime(), 1.999f);
}

TEST(AnimatorSections, ACurrentSectionEndingAtZeroReportsThePosition) {
    // The second section holds only a lerp that lies before tick 0, so its end stays 0. A jump
    // to it from a callback leaves the pass's own end as the position.
    Animator a;
    a.AddEvent("go", 1.0f, [&](float) { a.Jump("past", true); });
    a.BeginSection();
    a.AddLerp("past", -2.0f, 1.0f, nullptr);
    EXPECT_EQ(a.SectionAt(1).endTime, 0);
    a.Tick(0.0f);
    a.Tick(SecondsFor(1100));
    EXPECT_EQ(a.SectionIndex(), 1u);
    EXPECT_EQ(a.Position(), 999);
    EXPECT_FLOAT_EQ(a.RemainingTime(), 0.999f);
}

// Three sections: [a0@0, b0@1.0] | [a1@1.5, b1@2.0, c1@2.0] | [a2@2.5]
class AnimatorJump : public ::testing::Test {
protected:
    void SetUp() override {
        a_.AddEvent("a0", 0.0f, log_.Event("a0"));
        a_.AddEvent("b0", 1.0f, log_.Event("b0"));
        a_.BeginSection();
        a_.AddEvent("a1", 1.5f, log_.Event("a1"));
        a_.AddEvent("b1", 2.0f, log_.Event("b1"));
        a_.AddEvent("c1", 2.0f, log_.Event("c1"));
        a_.BeginSection();
        a_.AddEvent("a2", 2.5f, log_.Event("a2"));
    }
    Log log_;
    Animator a_;
};

TEST_F(AnimatorJump, Table) {
    struct Case {
        const char* name;
        int prepareSection;  // 0: after the first tick; 2: after a playing jump to a2
        std::optional<std::string> target;
        bool playing;
        Lines fired;
        std::size_t section;
        std::int32_t position;
    };
    const std::vector<Case> cases = {
        {"current section, playing: nothing", 0, "b0", true, {}, 0, 0},
        {"current section, not playing: replay to target", 0, "b0", false, {"a0", "b0"}, 0, 999},
        {"forward playing: whole target section up to its time", 0, "b1", true, {"b0", "a1", "b1", "c1"}, 1, 1999},
        {"forward not playing: stops at the list position", 0, "b1", false, {"b0", "a1", "b1"}, 1, 1999},
        {"backward playing", 2, "a1", true, {"a0", "b0", "a1"}, 1, 1499},
        {"start playing", 0, std::nullopt, true, {"a0"}, 0, 0},
        {"start not playing: first entry only", 2, std::nullopt, false, {"a0"}, 0, 2499},
        {"unknown id", 0, "nope", true, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.Clear();
        a_.Clear();
        SetUp();
        a_.Tick(0.0f);
        if (c.prepareSection == 2) a_.Jump("a2", true);
        log_.Clear();
        a_.Jump(c.target, c.playing);
        EXPECT_EQ(log_.lines, c.fired);
        EXPECT_EQ(a_.SectionIndex(), c.section);
        EXPECT_EQ(a_.Position(), c.position);
    }
}

TEST_F(AnimatorJump, LatenessIsMeasuredAgainstTheTarget) {
    a_.Tick(0.0f);
    log_.Clear();
    a_.Jump("b1", true);
    ASSERT_EQ(log_.lines, (Lines{"b0", "a1", "b1", "c1"}));
    EXPECT_EQ(log_.values[0], 0.0f);        // played out to its own end
    EXPECT_FLOAT_EQ(log_.values[1], 0.5f);  // 1999 - 1499
    EXPECT_EQ(log_.values[2], 0.0f);
}

TEST_F(AnimatorJump, ForwardJumpBeforeTheFirstTickMakesTheInitialPass) {
    EXPECT_TRUE(a_.InitialPass());
    a_.Jump("a1", true);
    EXPECT_EQ(log_.lines, (Lines{"a0", "b0", "a1"}));
    EXPECT_FALSE(a_.InitialPass());
}

TEST_F(AnimatorJump, StartNotPlayingOnAFreshTimelineOnlyFiresAtTickZero) {
    Animator b;
    b.AddEvent("x", 0.5f, log_.Event("x"));
    b.AddEvent("y", 0.5f, log_.Event("y"));
    b.Jump(std::nullopt, false);
    EXPECT_TRUE(log_.lines.empty());
    Animator c;
    c.AddEvent("x", 0.0f, log_.Event("x"));
    c.AddEvent("y", 0.0f, log_.Event("y"));
    c.Jump(std::nullopt, false);
    EXPECT_EQ(log_.lines, (Lines{"x"}));
}

TEST(AnimatorJumpQueue, LastQueuedRequestWinsWithTheFirstJumpsPlayFlag) {
    Log log;
    auto a = std::make_shared<Animator>();
    a->AddEvent("s0", 0.0f, log.Event("s0"));
    a->AddEvent("trigger", 0.5f, [&](float) {
        log.lines.push_back("trigger");
        a->Jump("x", true);  // queued
        a->Jump("y", true);  // replaces it
        a->Jump("z", true);  // replaces it: the one that runs, with play false
    });
    a->BeginSection();
    a->AddEvent("x", 1.0f, log.Event("x"));
    a->BeginSection();
    a->AddEvent("y", 1.5f, log.Event("y"));
    a->BeginSection();
    a->AddEvent("z", 2.0f, log.Event("z"));
    a->AddEvent("z2", 2.0f, log.Event("z2"));
    a->Tick(0.0f);
    log.Clear();
    a->Jump("trigger", false);  // replays section 0 up to the trigger, which queues jumps
    // The queued jump to z runs forward with isPlaying false and stops at z's list position.
    EXPECT_EQ(log.lines, (Lines{"s0", "trigger", "x", "y", "z"}));
    EXPECT_EQ(a->SectionIndex(), 3u);
}

TEST(AnimatorJumpQueue, ARequestForTheRunningJumpIsDropped) {
    Log log;
    Animator a;
    int fired = 0;
    a.AddEvent("start", 0.0f, nullptr);
    a.BeginSection();
    a.AddEvent("self", 1.0f, [&](float) {
        ++fired;
        a.Jump("self", true);
    });
    a.Tick(0.0f);
    a.Jump("self", true);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(a.SectionIndex(), 1u);
}

// Queued jumps follow one another in a loop, not nested: two entries that queue a jump to each
// other go on as long as the check lets them (here far beyond what nesting could hold), each
// asked with how many were made before it; its refusal ends the jumping where it stands.
TEST(AnimatorJumpQueue, QueuedJumpsRunInALoopAsLongAsTheCheckAllows) {
    constexpr std::size_t kAllowed = 200000;
    auto a = std::make_shared<Animator>();
    std::size_t fired = 0;
    a->AddEvent("x", 0.0f, [&](float) {
        ++fired;
        a->Jump("y", true);
    });
    a->BeginSection();
    a->AddEvent("y", 1.0f, [&](float) {
        ++fired;
        a->Jump("x", true);
    });
    std::vector<std::string> asked;
    std::size_t expectedMade = 0;
    bool inOrder = true;
    a->SetQueuedJumpCheck([&](const std::string& id, std::size_t made) {
        inOrder = inOrder && made == expectedMade++;
        if (asked.size() < 3) asked.push_back(id);
        return made + 1 < kAllowed;
    });
    a->Tick(0.0f);  // x fires and jumps to y, which queues x, ...
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expectedMade, kAllowed);
    EXPECT_EQ(asked, (Lines{"x", "y", "x"}));
    // x in the first pass and again as the jump to y plays its section out, y, then one for each
    // queued jump allowed.
    EXPECT_EQ(fired, 3 + (kAllowed - 1));
    // Not stuck in jumping: a later jump to the other section runs, and what it queues is refused.
    a->SetQueuedJumpCheck([](const std::string&, std::size_t) { return false; });
    const std::size_t section = a->SectionIndex();
    fired = 0;
    a->Jump(section == 0 ? "y" : "x", true);
    EXPECT_NE(a->SectionIndex(), section);
    EXPECT_GE(fired, 1u);
}

// A jump that fails part way (here the memory runs out as it replays the timeline) and a check
// of a queued jump that throws each say what failed in one warning; the timeline stays usable.
TEST(AnimatorJumpQueue, AFailedJumpAndAFailedCheckAreEachNamedInOneLine) {
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger logger(sink);
    const Platform::ProcessLogBinding binding(logger);
    Log log;
    auto a = std::make_shared<Animator>();
    a->AddEvent("x", 0.0f, [&](float) { a->Jump("y", true); });
    a->BeginSection();
    a->AddEvent("y", 1.0f, log.Event("y"));

    Common::Testing::FailAllocation(1);  // the first the jump makes: the scratch of its pass
    a->Jump("y", true);
    EXPECT_TRUE(Common::Testing::AllocationFailed());
    a->SetQueuedJumpCheck([](const std::string&, std::size_t) -> bool { throw std::runtime_error("check failed"); });
    a->Jump("x", false);  // x fires and asks for the jump to y, whose check throws
    EXPECT_EQ(log.lines, Lines{});

    std::vector<std::string> warnings;
    for (const auto& entry : sink->Entries()) {
        if (entry.level == Platform::LogLevel::Warning) warnings.push_back(entry.text);
    }
    EXPECT_EQ(warnings, (Lines{"Animator: the jump to \"y\" failed (std::bad_alloc); the timeline stays where it got "
                               "to, and no jump asked for meanwhile is made",
                               "Animator: the check of the jump to \"y\", asked for during another, failed (check "
                               "failed); it is not made"}));
    a->SetQueuedJumpCheck(nullptr);
    a->Jump("y", true);
    EXPECT_EQ(log.lines, Lines{"y"});
}

TEST(AnimatorPass, JumpFromACallbackCompletesInsideThePass) {
    Log log;
    Animator a;
    a.AddEvent("go", 0.1f, [&](float) {
        log.lines.push_back("go");
        a.Jump("far", true);
    });
    a.AddEvent("after", 0.1f, log.Event("after"));  // same pass, after the jump
    a.AddEvent("end0", 0.5f, log.Event("end0"));
    a.BeginSection();
    a.AddEvent("far", 2.0f, log.Event("far"));
    a.Tick(0.0f);
    log.Clear();
    a.Tick(SecondsFor(100));
    // The jump plays section 0 out from the pass's start (the pass has not moved position):
    // "go" is asked again but its jump is the running one; "after" fires inside the jump and
    // again when the pass goes on.
    EXPECT_EQ(log.lines, (Lines{"go", "go", "after", "end0", "far", "after"}));
    EXPECT_EQ(a.SectionIndex(), 1u);
    EXPECT_EQ(a.Position(), 100);  // the pass sets its own end
}

TEST(AnimatorPass, ClearFromACallbackEndsThePass) {
    Log log;
    Animator a;
    a.AddLerp("late", 0.0f, 1.0f, log.Lerp("late"), 16);
    a.AddEvent("clear", 0.0f, [&](float) {
        log.lines.push_back("clear");
        a.Clear();
        a.AddEvent("fresh", 0.0f, log.Event("fresh"));  // allowed after Clear
    });
    a.AddEvent("stale", 0.0f, log.Event("stale"));
    a.Tick(0.0f);
    EXPECT_EQ(log.lines, (Lines{"late", "clear"}));
    EXPECT_TRUE(a.InitialPass());
    EXPECT_EQ(a.Position(), 0);
    EXPECT_FALSE(a.HasEvent("stale"));
    log.Clear();
    a.Tick(0.0f);
    EXPECT_EQ(log.lines, (Lines{"fresh"}));
}

TEST(AnimatorPass, ClearFromACallbackEndsAJump) {
    Log log;
    Animator a;
    a.AddEvent("s0", 0.0f, log.Event("s0"));
    a.BeginSection();
    a.AddEvent("clear", 1.0f, [&](float) {
        log.lines.push_back("clear");
        a.Clear();
    });
    a.AddEvent("t", 1.0f, log.Event("t"));
    a.BeginSection();
    a.AddEvent("u", 2.0f, log.Event("u"));
    a.Tick(0.0f);
    log.Clear();
    a.Jump("u", true);
    EXPECT_EQ(log.lines, (Lines{"clear"}));
    EXPECT_EQ(a.SectionCount(), 1u);
    EXPECT_EQ(a.SectionIndex(), 0u);
    EXPECT_EQ(a.Position(), 0);
    a.Jump("u", true);  // the cleared timeline has no such id; not stuck in "jumping"
    a.AddEvent("v", 0.0f, log.Event("v"));
    a.Jump("v", false);
    EXPECT_EQ(log.lines, (Lines{"clear", "v"}));
}

TEST(AnimatorPass, EntriesAddedDuringAPassWaitForTheNextPass) {
    Log log;
    Animator a;
    a.AddEvent("adder", 0.1f, [&](float) {
        log.lines.push_back("adder");
        a.AddEvent("added-now", 0.05f, log.Event("added-now"));  // inside this pass's window
        a.AddEvent("added-later", 0.25f, log.Event("added-later"));
    });
    a.AddEvent("b", 0.2f, log.Event("b"));
    a.Tick(0.0f);
    a.Tick(SecondsFor(250));
    EXPECT_EQ(log.lines, (Lines{"adder", "b"}));
    a.Tick(SecondsFor(100));
    EXPECT_EQ(log.lines, (Lines{"adder", "b", "added-later"}));
}

TEST(AnimatorPass, TimelineDroppedByItsOwnCallbackStaysAliveForThePass) {
    Log log;
    auto a = std::make_shared<Animator>();
    std::weak_ptr<Animator> weak = a;
    std::shared_ptr<Animator>* owner = &a;
    a->AddEvent("drop", 0.0f, [&, owner](float) {
        log.lines.push_back("drop");
        owner->reset();  // the last owner lets go inside the pass
    });
    a->AddEvent("next", 0.0f, log.Event("next"));
    std::shared_ptr<Animator> running = a;
    Animator* raw = running.get();
    running.reset();
    raw->Tick(0.0f);
    EXPECT_EQ(log.lines, (Lines{"drop", "next"}));
    EXPECT_TRUE(weak.expired());
}

TEST(AnimatorSpan, LoopWrapsAndRefires) {
    Log log;
    Animator a;
    a.AddEvent("e0", 0.0f, log.Event("e0"));
    a.AddEvent("e50", 0.05f, log.Event("e50"));
    a.AddEvent("e500", 0.5f, log.Event("e500"));
    a.AddEvent("end", 3.0f, nullptr);
    a.SetSpan(0.0f, 2.0f, true);  // seeks to 0: a full pass from -1
    EXPECT_EQ(log.lines, (Lines{"e0"}));
    a.Tick(0.0f);  // the initial pass is still pending
    log.Clear();
    a.Tick(SecondsFor(1999));  // to the span's end (1999)
    EXPECT_EQ(a.Position(), 1999);
    log.Clear();
    a.Tick(0.1f);  // 99 ticks past the end
    EXPECT_EQ(a.Position(), 99);
    EXPECT_EQ(log.lines, (Lines{"e0", "e50"}));
}

TEST(AnimatorSpan, SetSpanClampsThePosition) {
    Log log;
    Animator a;
    a.AddEvent("e", 0.2f, log.Event("e"));
    a.AddEvent("f", 0.8f, log.Event("f"));
    a.Tick(0.0f);
    a.Tick(SecondsFor(900));
    log.Clear();
    ASSERT_EQ(a.Position(), 799);  // rests at the section's end
    a.SetSpan(0.1f, 0.5f, false);  // clamped into the span, the section replayed up to it
    const std::int32_t spanEnd = Animator::SecondsToTicks(0.1f) + Animator::SecondsToTicks(0.5f - 0.1f);
    EXPECT_EQ(a.Position(), spanEnd);
    EXPECT_EQ(log.lines, (Lines{"e"}));
    EXPECT_FLOAT_EQ(a.EndTime(), Animator::TicksToSeconds(spanEnd));
}

TEST(AnimatorSkip, PlaysToTheEndOfTheSection) {
    Log log;
    Animator a;
    a.AddEvent("a", 0.5f, log.Event("a"));
    a.AddEvent("b", 1.0f, log.Event("b"));
    a.BeginSection();
    a.AddEvent("c", 2.0f, log.Event("c"));
    EXPECT_TRUE(a.Skip());  // initial pass from -1
    EXPECT_EQ(log.lines, (Lines{"a", "b"}));
    EXPECT_EQ(a.Position(), 999);
    EXPECT_FALSE(a.Skip());
    EXPECT_EQ(a.RemainingTime(), 0.0f);
}

TEST(AnimatorSkip, PositionBeyondTheEndMovesBackWithoutFiring) {
    Log log;
    Animator a;
    a.AddEvent("s0", 0.5f, log.Event("s0"));
    a.BeginSection();
    a.AddEvent("s1start", 0.7f, log.Event("s1start"));
    a.AddEvent("back", 1.0f, [&](float) { a.Jump("s0", false); });  // backward, mid-pass
    a.AddEvent("s1end", 2.0f, log.Event("s1end"));
    a.Tick(0.0f);
    a.Jump("s1start", true);
    a.Tick(SecondsFor(400));  // the pass ends at 1099 in section 0, which ends at 499
    ASSERT_EQ(a.SectionIndex(), 0u);
    ASSERT_EQ(a.Position(), 1099);
    log.Clear();
    EXPECT_FALSE(a.Skip());
    EXPECT_EQ(a.Position(), 499);
    EXPECT_TRUE(log.lines.empty());  // no event fires in the reversed window
}

TEST(AnimatorIds, NoIdMatchesOnlyNoId) {
    Animator a;
    EXPECT_FALSE(a.HasEvent(std::nullopt));
    a.AddEvent("", 0.0f, nullptr);
    EXPECT_FALSE(a.HasEvent(std::nullopt));
    EXPECT_TRUE(a.HasEvent(""));
    a.AddEvent(std::nullopt, 0.0f, nullptr);
    EXPECT_TRUE(a.HasEvent(std::nullopt));
    EXPECT_FALSE(a.HasEvent("x"));
}

}  // namespace
}  // namespace Taleweave::Player
