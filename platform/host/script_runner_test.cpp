/*
 * Plays short scripts against a fake UI and compares the frames, the input and the failure text
 * that come out. Play stands in for the host: it calls BeginFrame, takes the frame's input, runs
 * the test's tick, moves both clocks on and answers a screenshot request, in that order. What a
 * tick changes in the FakeTarget is therefore seen by the script from the next frame on. Frame
 * numbers in the expectations follow from that and from the rule that steps which look at the UI
 * wait for frame 2.
 */
#include "platform/host/script_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/core/clock.h"
#include "platform/core/input.h"
#include "platform/host/input_collector.h"

namespace Taleweave::Platform {
namespace {

// Width and height of the screen in pixels; an object centred at 150 is off it.
constexpr int kScreen = 100;
constexpr double kDelta = 1.0 / 30.0;

// A UI of named objects whose state the test changes as frames pass.
class FakeTarget : public IScriptTarget {
public:
    // Hands out a copy, so the runner sees the object as it was when it looked, whatever a tick
    // changes afterwards.
    std::optional<ScriptObject> Find(std::string_view path) override {
        const auto it = objects.find(std::string(path));
        if (it == objects.end()) return std::nullopt;
        return it->second;
    }
    // Keeps the size it was asked about, so a test can tell that the runner passed on the size
    // from BeginFrame.
    std::vector<std::string> CheckScreen(int width, int height) override {
        checkedSize = {width, height};
        return problems;
    }
    // A visible, tappable object with its centre at (cx, cy).
    ScriptObject& Add(const std::string& path, float cx = 50, float cy = 50, std::optional<std::string> text = {}) {
        // Adding a path again resets the fields set below but leaves hitPath as it was. References
        // into a std::map survive later insertions, so the returned one can be kept while more
        // objects are added.
        ScriptObject& o = objects[path];
        o.active = true;
        o.placed = true;
        // A square of 10 around the centre: one centred at (50, 50) reaches from 45 to 55 on both
        // axes.
        o.x = cx - 5;
        o.y = cy - 5;
        o.width = 10;
        o.height = 10;
        o.tappable = true;
        o.text = std::move(text);
        return o;
    }
    std::map<std::string, ScriptObject> objects;
    std::vector<std::string> problems;  // what CheckScreen finds
    std::pair<int, int> checkedSize;
};

// What a run left behind. A frame in which BeginFrame failed is not counted in `frames` and has no
// entry in `inputs`, so a failure on frame 17 gives 16.
struct Played {
    std::vector<InputSnapshot> inputs;  // inputs[i] is frame i + 1's
    std::vector<int64_t> shotFrames;
    std::vector<std::string> shots;
    std::vector<std::pair<int64_t, bool>> pauses;  // frame, paused
    int64_t frames = 0;
    std::string failure;
    bool finished = false;
};

// Plays `text` for at most `maxFrames` frames; `tick(frame, input)` stands for the world's
// frame after the script's input went in. Each frame takes `wallSeconds` of the wall clock
// (as long as its frame time unless given).
Played Play(const std::string& text, FakeTarget* target, int64_t maxFrames,
            const std::function<void(int64_t, const InputSnapshot&)>& tick = {}, std::string shotDir = "/shots",
            std::string shotError = {}, const Clipboard* clipboard = nullptr, double wallSeconds = kDelta) {
    auto parsed = InputScript::Parse(text);
    // An ASSERT cannot be used here, as it returns without a value and Play returns one; the run
    // goes on with a default script.
    EXPECT_TRUE(parsed) << parsed.error();
    const InputScript script = parsed ? std::move(*parsed) : InputScript();
    // Moves only when the loop advances it, so timeouts do not depend on how fast the test machine
    // is.
    ManualClock wall;
    // The runner keeps references to the script and the clock, which is why both are declared
    // before it.
    ScriptRunner runner(script, target, shotDir, clipboard, &wall);
    InputCollector input;
    input.SetViewSize(kScreen, kScreen, kScreen, kScreen);
    Played played;
    double time = 0.0;
    // The frame that completes the last step is still played to its end, since the conditions are
    // tested before the next one starts.
    for (int64_t frame = 1; frame <= maxFrames && !runner.Failed() && !runner.Finished(); ++frame) {
        runner.BeginFrame(frame, time, kScreen, kScreen, input);
        // Leaves before the tick: in a frame whose step failed, the world does not run.
        if (runner.Failed()) break;
        played.frames = frame;
        if (runner.PauseDue()) played.pauses.emplace_back(frame, *runner.PauseDue());
        played.inputs.push_back(input.TakeFrame());
        if (tick) tick(frame, played.inputs.back());
        // Added after the tick, so frame n begins at the time of n - 1 deltas.
        time += kDelta;
        wall.Advance(wallSeconds);
        if (runner.ScreenshotDue()) {
            played.shotFrames.push_back(frame);
            played.shots.push_back(*runner.ScreenshotDue());
            runner.ScreenshotSaved(shotError);
        }
    }
    // Called after a failure as well, where it must leave the first message in place.
    if (!runner.Finished()) runner.RunStopped(played.frames, true);
    played.failure = runner.Failure();
    played.finished = runner.Finished();
    return played;
}

// The script reaches its steps on these frames: the move on 1, the first tap on 4 and 5, the
// expect on 6, the keys and the screenshot on 8, the timed wait from 9 to 12, the second tap on 12
// and 13. Steps that are done at once share a frame with the one before.
TEST(ScriptRunner, StepsRunInOrderEachFromTheFrameTheOneBeforeEnded) {
    FakeTarget ui;
    int64_t clickedOn = 0;
    const auto tick = [&](int64_t frame, const InputSnapshot& input) {
        if (frame == 3) ui.Add("Menu/Ok", 20, 30);  // seen from the start of frame 4
        if (frame == 3) ui.Add("Menu/Label", 50, 80, "Tap me");
        // A click is a release at the exact centre of Menu/Ok. Both taps cause one, so clickedOn
        // keeps the first.
        if (input.buttons[0].up && input.buttons[0].x == 20 && input.buttons[0].y == 30) {
            if (clickedOn == 0) clickedOn = frame;
            ui.objects["Menu/Label"].text = "Done";
        }
    };
    const Played played = Play(
        "frame 1 move 7 7\n"
        "wait Menu/Ok\n"
        "tap Menu/Ok\n"
        "expect Menu/Label Done\n"
        "wait frames 2\n"
        "frame 8 key space down\n"
        "frame 8 key space up\n"
        "screenshot after\n"
        "wait seconds 0.1\n"
        "wait text Menu/Label Done\n"
        "tap Menu/Ok\n",
        &ui, 100, tick);
    EXPECT_EQ(played.failure, "");
    EXPECT_TRUE(played.finished);
    // The run ends with the release of the second tap on frame 13, far below the limit of 100.
    EXPECT_EQ(played.frames, 13);
    ASSERT_EQ(played.inputs.size(), 13u);
    EXPECT_FLOAT_EQ(played.inputs[0].pointerX, 7.0f);
    // The object is there from frame 4: pressed then, released on frame 5.
    EXPECT_FALSE(played.inputs[2].buttons[0].held);
    EXPECT_TRUE(played.inputs[3].buttons[0].down);
    EXPECT_FLOAT_EQ(played.inputs[3].pointerX, 20.0f);
    EXPECT_FLOAT_EQ(played.inputs[3].pointerY, 30.0f);
    EXPECT_TRUE(played.inputs[4].buttons[0].up);
    EXPECT_EQ(clickedOn, 5);
    // The expect ran on frame 6 and saw the click; two frames later the key.
    EXPECT_TRUE(played.inputs[7].KeyDown(Key::kSpace));
    EXPECT_TRUE(played.inputs[7].KeyUp(Key::kSpace));
    ASSERT_EQ(played.shotFrames, std::vector<int64_t>{8});
    EXPECT_EQ(played.shots[0], "/shots/after.png");
    // 0.1 s of 1/30 s frames from frame 9: three frames, so the second tap presses on frame 12.
    EXPECT_FALSE(played.inputs[10].buttons[0].down);
    EXPECT_TRUE(played.inputs[11].buttons[0].down);
    EXPECT_TRUE(played.inputs[12].buttons[0].up);
}

// With no target at all, the tap presses on frame 1 already, as it does not look at the UI. Its y
// of 200 lies beyond the screen of 100 and still goes in unchanged.
TEST(ScriptRunner, ATapAtAPlaceNeedsNoObjectThere) {
    const Played played = Play("tap at 100 200\nwait frames 1\n", nullptr, 10, nullptr);
    EXPECT_EQ(played.failure, "");
    EXPECT_TRUE(played.finished);
    ASSERT_GE(played.inputs.size(), 2u);
    EXPECT_TRUE(played.inputs[0].buttons[0].down);
    EXPECT_FLOAT_EQ(played.inputs[0].pointerX, 100.0f);
    EXPECT_FLOAT_EQ(played.inputs[0].pointerY, 200.0f);
    EXPECT_TRUE(played.inputs[1].buttons[0].up);
}

TEST(ScriptRunner, PauseResumeClipboardAPointOfAnObjectAndAKey) {
    FakeTarget ui;
    ui.Add("Menu/Volume", 50, 50);
    MemoryClipboard clipboard;
    const auto tick = [&](int64_t frame, const InputSnapshot&) {
        // Set in the tick of frame 2, just in time: the resume on frame 2 holds the script, and
        // the expect reads the clipboard at the start of frame 3.
        if (frame == 2) clipboard.SetText("100001");
    };
    const Played played = Play("pause\nresume\nexpect clipboard 100001\ntap Menu/Volume at 0 1\npress back\n", &ui, 20,
                               tick, "/shots", {}, &clipboard);
    EXPECT_EQ(played.failure, "");
    EXPECT_TRUE(played.finished);
    // Each step after a pause or resume starts a frame later, so the app has heard it.
    EXPECT_EQ(played.pauses, (std::vector<std::pair<int64_t, bool>>{{1, true}, {2, false}}));
    // The rectangle's upper left corner: (45, 55).
    ASSERT_GE(played.inputs.size(), 4u);
    EXPECT_TRUE(played.inputs[2].buttons[0].down);
    EXPECT_FLOAT_EQ(played.inputs[2].pointerX, 45.0f);
    EXPECT_FLOAT_EQ(played.inputs[2].pointerY, 55.0f);
    // The key goes down the frame after the tap's release, and up on the next.
    ASSERT_EQ(played.inputs.size(), 6u);
    EXPECT_TRUE(played.inputs[4].KeyDown(Key::kBack));
    EXPECT_TRUE(played.inputs[5].KeyUp(Key::kBack));

    clipboard.SetText("u-2");
    EXPECT_EQ(Play("expect clipboard 100001\n", &ui, 5, {}, "/shots", {}, &clipboard).failure,
              "script line 1: expected the clipboard to hold \"100001\", but it holds \"u-2\"");
    // A clipboard that was never written to is told apart from one that holds another text.
    const MemoryClipboard empty;
    EXPECT_EQ(Play("expect clipboard 100001\n", &ui, 5, {}, "/shots", {}, &empty).failure,
              "script line 1: expected the clipboard to hold \"100001\", but it holds no text");
    EXPECT_EQ(Play("wait frames 1\nexpect clipboard 100001\n", &ui, 5).failure,
              "script line 2: expect clipboard needs the app's clipboard, and this run has none");
}

// Frame counts follow from the wait's first frame. A timeout of 0.5 s is 15 frames: begun on frame
// 2, it fails on frame 17, after 16 full frames. The default of 30 s is 900 frames, so it fails on
// frame 902. With a timeout of 0 the step fails on frame 2, the first on which it looks.
TEST(ScriptRunner, FailuresSayWhatFailedOnWhichLine) {
    struct Case {
        const char* script;
        std::function<void(FakeTarget&)> ui;
        int64_t frames;  // frames run before the failure
        const char* failure;
        // Room for the default timeout, which needs 901 frames; the last case lowers it to run
        // into the limit.
        int64_t maxFrames = 1000;
    } cases[] = {
        {"wait frames 1\nwait Menu/Main timeout 0.5", [](FakeTarget&) {}, 16,
         "script line 2: waited 0.5 s for \"Menu/Main\" which never appeared"},
        // A step that looks at the UI runs from the second frame: a failure at once shows after
        // one frame.
        {"wait Menu/Main", [](FakeTarget&) {}, 901,
         "script line 1: waited 30 s for \"Menu/Main\" which never appeared"},
        {"wait Menu/Main timeout 0", [](FakeTarget& ui) { ui.Add("Menu/Main").active = false; }, 1,
         "script line 1: waited 0 s for \"Menu/Main\" which never appeared (it is there but inactive)"},
        {"wait Menu/Main timeout 0", [](FakeTarget& ui) { ui.Add("Menu/Main", 150, 50); }, 1,
         "script line 1: waited 0 s for \"Menu/Main\" which never appeared (it is there but off the screen)"},
        {"wait Menu/Main timeout 0", [](FakeTarget& ui) { ui.Add("Menu/Main").placed = false; }, 1,
         "script line 1: waited 0 s for \"Menu/Main\" which never appeared (it is there but not placed on the screen)"},
        {"wait text Menu/Title Seasons timeout 0.1", [](FakeTarget& ui) { ui.Add("Menu/Title", 50, 50, "Loading"); }, 4,
         "script line 1: waited 0.1 s for \"Menu/Title\" to read \"Seasons\"; it reads \"Loading\""},
        {"wait text Menu/Title Seasons timeout 0", [](FakeTarget& ui) { ui.Add("Menu/Title"); }, 1,
         "script line 1: waited 0 s for \"Menu/Title\" to read \"Seasons\"; it has no text"},
        {"wait text Menu/Title Seasons timeout 0", [](FakeTarget&) {}, 1,
         "script line 1: waited 0 s for \"Menu/Title\" to read \"Seasons\"; it never appeared"},
        {"wait tappable Shop/Item timeout 0",
         [](FakeTarget& ui) {
             ScriptObject& o = ui.Add("Shop/Item");
             // Still visible, so the wait gets past the "never appeared" message and says what
             // takes the tap in its place.
             o.tappable = false;
             o.hitPath = "Loading/HUD";
         },
         1,
         "script line 1: waited 0 s for \"Shop/Item\" to take a tap at its centre; it reaches \"Loading/HUD\" instead"},
        {"wait tappable Shop/Item timeout 0", [](FakeTarget& ui) { ui.Add("Shop/Item").tappable = false; }, 1,
         "script line 1: waited 0 s for \"Shop/Item\" to take a tap at its centre; nothing takes it"},
        {"wait tappable Shop/Item timeout 0", [](FakeTarget& ui) { ui.Add("Shop/Item").active = false; }, 1,
         "script line 1: waited 0 s for \"Shop/Item\" which never appeared (it is there but inactive)"},
        {"tap Menu/Play", [](FakeTarget&) {}, 1, "script line 1: cannot tap \"Menu/Play\": there is no such object"},
        {"tap Menu/Play", [](FakeTarget& ui) { ui.Add("Menu/Play").active = false; }, 1,
         "script line 1: cannot tap \"Menu/Play\": it is inactive"},
        {"tap Menu/Play",
         [](FakeTarget& ui) {
             // Away from the default centre, so the message proves that it prints this object's
             // own place; whole numbers come out without decimals.
             ScriptObject& o = ui.Add("Menu/Play", 20, 30);
             o.tappable = false;
             o.hitPath = "Modal/Blocker";
         },
         1, "script line 1: cannot tap \"Menu/Play\": a tap at its centre (20, 30) reaches \"Modal/Blocker\" instead"},
        {"tap Menu/Play", [](FakeTarget& ui) { ui.Add("Menu/Play", 20.5f, 30).tappable = false; }, 1,
         "script line 1: cannot tap \"Menu/Play\": nothing takes a tap at its centre (20.5, 30)"},
        {"expect Menu/Title Seasons", [](FakeTarget& ui) { ui.Add("Menu/Title", 50, 50, "Season"); }, 1,
         "script line 1: expected \"Menu/Title\" to read \"Seasons\", but it reads \"Season\""},
        {"expect Menu/Title Seasons", [](FakeTarget& ui) { ui.Add("Menu/Title"); }, 1,
         "script line 1: expected \"Menu/Title\" to read \"Seasons\", but it has no text"},
        {"expect Menu/Title Seasons", [](FakeTarget&) {}, 1,
         "script line 1: expected \"Menu/Title\" to read \"Seasons\", but there is no such object"},
        {"wait frames 5\nframe 3 move 1 1", [](FakeTarget&) {}, 5,
         "script line 2: frame 3 had passed when the script got here (frame 6)"},
        {"wait frames 50\nexpect A b", [](FakeTarget&) {}, 40,
         "script line 1: the run reached its limit of 40 frames before this step ended", 40},
    };
    for (const Case& c : cases) {
        // A new UI for each case, so no object of an earlier one is left for Find to return.
        FakeTarget ui;
        c.ui(ui);
        const Played played = Play(c.script, &ui, c.maxFrames);
        EXPECT_EQ(played.failure, c.failure) << c.script;
        EXPECT_EQ(played.frames, c.frames) << c.script;
        // A failed script must not count as finished as well.
        EXPECT_FALSE(played.finished) << c.script;
    }
}

// Headless, frames run ten times faster than the wall clock: a wait lasts its time in real
// time too, so what the network brings meanwhile still counts. A frame that takes longer than
// its frame time does not end a wait early either.
TEST(ScriptRunner, AWaitGivesUpOnlyOnceItsTimeHasPassedOnBothClocks) {
    // The wait starts on frame 2. With fast frames 0.5 s of wall clock take 150 frames, so it
    // fails on frame 152, after 151. With slow ones the wall clock is through after two frames,
    // but the frame time still needs its 15, which gives 16 as in real time.
    struct Case {
        const char* what;
        double wallSeconds;  // of a frame of 1/30 s
        int64_t appears;     // the frame after which the object is there; 0: never
        int64_t frames;      // frames run before the failure; 0: the wait ends well
    } cases[] = {
        // From frame 2, 0.5 s are 15 frames of frame time and 150 of the wall clock.
        {"fast frames, nothing comes", kDelta / 10, 0, 151},
        {"fast frames, the object comes after 0.5 s of frame time", kDelta / 10, 100, 0},
        {"slow frames, nothing comes", kDelta * 10, 0, 16},
        {"frames in real time, nothing comes", kDelta, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTarget ui;
        const auto tick = [&](int64_t frame, const InputSnapshot&) {
            // Never true for the rows with 0, since frames count from 1.
            if (frame == c.appears) ui.Add("Menu/Main");
        };
        const Played played =
            Play("wait frames 1\nwait Menu/Main timeout 0.5\n", &ui, 1000, tick, "/shots", {}, nullptr, c.wallSeconds);
        if (c.frames == 0) {
            EXPECT_EQ(played.failure, "");
            EXPECT_TRUE(played.finished);
            // Added in the tick of frame 100, the object is found at the start of frame 101, long
            // after the 15 frames of frame time and before the wall clock's 150.
            EXPECT_EQ(played.frames, c.appears + 1);
        } else {
            EXPECT_EQ(played.failure, "script line 2: waited 0.5 s for \"Menu/Main\" which never appeared");
            EXPECT_EQ(played.frames, c.frames);
        }
    }
}

// In the good run the check passes on frame 2 and asks for the picture itself, without a
// screenshot step.
TEST(ScriptRunner, ACheckSavesTheScreenWhenItHoldsAndOtherwiseFailsWithEveryProblem) {
    FakeTarget target;
    const Played good = Play("wait frames 1\ncheck menu\nwait frames 1", &target, 10);
    EXPECT_TRUE(good.finished) << good.failure;
    EXPECT_EQ(good.shots, std::vector<std::string>{"/shots/menu.png"});
    EXPECT_EQ(target.checkedSize, std::make_pair(kScreen, kScreen));

    // Two problems, to cover the plural and the "; " between them in the message.
    target.problems = {"\"A\" is off the screen", "a tap at the centre (5, 5) of \"B\" reaches \"C\" instead"};
    const Played bad = Play("check menu\nwait frames 1", &target, 10);
    // The check fails before it asks for a picture, so a screen with problems is not saved.
    EXPECT_TRUE(bad.shots.empty());
    EXPECT_EQ(bad.failure,
              "script line 1: the screen \"menu\" has 2 problems: \"A\" is off the screen; a tap at the "
              "centre (5, 5) of \"B\" reaches \"C\" instead");
}

// The constructor has failed these scripts before Play enters its loop, so no frame is counted
// even though "wait frames 1" comes first.
TEST(ScriptRunner, ARunWithoutTheUiOrAScreenshotFolderFailsBeforeItsFirstFrame) {
    EXPECT_EQ(Play("wait frames 1\nexpect Menu/Title A\n", nullptr, 10).failure,
              "script line 2: expect needs the app's UI, and this run has none to look in");
    EXPECT_EQ(Play("wait frames 1\nexpect Menu/Title A\n", nullptr, 10).frames, 0);
    FakeTarget ui;
    EXPECT_EQ(Play("tap A\nscreenshot menu\n", &ui, 10, {}, "").failure,
              "script line 2: screenshot needs a screenshot folder, and this run has none");
    // Frame-numbered input and plain waits need neither.
    EXPECT_TRUE(Play("frame 2 down 1 1\nwait seconds 0.2\n", nullptr, 10, {}, "").finished);

    const Played unwritable =
        Play("screenshot menu\nwait frames 3\n", &ui, 10, {}, "/shots", "cannot write /shots/menu.png: no room");
    EXPECT_EQ(unwritable.failure, "script line 1: cannot write /shots/menu.png: no room");
    EXPECT_EQ(unwritable.frames, 1);
}

}  // namespace
}  // namespace Taleweave::Platform
