/*
 * Walks a script one step at a time as frames go by. BeginFrame runs the step at next_ through
 * Run: true lets the following step start in the same frame, unless resumeFrame_ was moved on, and
 * false runs the same step again next frame, with started_ telling a first try from a later one.
 * Checks and waits read the UI through target_, while taps and keys go into the InputCollector.
 * Once Fail has recorded a failure, no further step runs. ScreenshotSaved must be called in the
 * frame that asked for the picture, and RunStopped after the last frame.
 */
#include "platform/host/script_runner.h"

#include <charconv>
#include <filesystem>

#include "platform/host/input_collector.h"

namespace Taleweave::Platform {

namespace {

// Frame times are sums of float deltas: 30 steps of 1/30 s may fall a hair short of 1 s.
constexpr double kTimeSlack = 1e-6;

// The shortest decimal that reads back as the same double, so messages say 30 or 20.5 rather than
// 30.000000. Aim prints pixel coordinates with it too.
std::string Seconds(double seconds) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), seconds);
    return error == std::errc() ? std::string(buffer, end) : std::to_string(seconds);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Whether a span on one axis shares some length with the screen's 0 to `screen`. Touching an edge
// is not enough: on a screen of 100, a span of 10 from 100 or from -10 is off. A span without size
// counts as on the screen at both edges.
bool Overlaps(float from, float size, float screen) {
    if (size > 0.0f) {
        return from < screen && from + size > 0.0f;
    }
    return from >= 0.0f && from <= screen;  // a rectangle without area: its point
}

// The kinds that make Run call target_. The constructor rejects them when there is no target,
// which is why Run and its helpers use target_ without a null check; a new kind that looks at the
// UI has to be listed here. TapAt is left out because its place comes from the script.
bool NeedsTarget(ScriptStep::Kind kind) {
    return kind == ScriptStep::Kind::Tap || kind == ScriptStep::Kind::WaitObject ||
           kind == ScriptStep::Kind::WaitText || kind == ScriptStep::Kind::WaitTappable ||
           kind == ScriptStep::Kind::Expect || kind == ScriptStep::Kind::Check;
}

// The constructor asks for the verb of steps that need the UI or a screenshot folder, so among
// those the default stands for the three object waits.
const char* Verb(ScriptStep::Kind kind) {
    switch (kind) {
        case ScriptStep::Kind::Tap:
        case ScriptStep::Kind::TapAt: return "tap";
        case ScriptStep::Kind::Expect:
        case ScriptStep::Kind::ExpectClipboard: return "expect";
        case ScriptStep::Kind::Pause: return "pause";
        case ScriptStep::Kind::Press: return "press";
        case ScriptStep::Kind::Resume: return "resume";
        case ScriptStep::Kind::Screenshot: return "screenshot";
        case ScriptStep::Kind::Check: return "check";
        default: return "wait";
    }
}

// Where an object stands for a message: "is there but ...", or nothing when it is visible.
// Visible means active with its rectangle at least partly on the screen.
std::string Hidden(const ScriptObject& object, int screenWidth, int screenHeight) {
    // The first reason that holds is the one reported, and the rectangle is looked at only for an
    // object that is active and placed.
    if (!object.active) return "inactive";
    if (!object.placed) return "not placed on the screen";
    const bool onScreen = Overlaps(object.x, object.width, static_cast<float>(screenWidth)) &&
                          Overlaps(object.y, object.height, static_cast<float>(screenHeight));
    if (!onScreen) return "off the screen";
    return {};
}

}  // namespace

// Goes over the whole script before any frame, so a step that this run can never carry out fails
// at once instead of after minutes of play. The earliest such step is the one named.
ScriptRunner::ScriptRunner(const InputScript& script, IScriptTarget* target, std::string screenshotDir,
                           const Clipboard* clipboard, const Clock* wallClock)
    : script_(script),
      target_(target),
      screenshotDir_(std::move(screenshotDir)),
      clipboard_(clipboard),
      wallClock_(wallClock != nullptr ? wallClock : &systemClock_) {
    for (const ScriptStep& step : script_.Steps()) {
        if (target_ == nullptr && NeedsTarget(step.kind)) {
            Fail(step, std::string(Verb(step.kind)) + " needs the app's UI, and this run has none to look in");
            return;
        }
        if (screenshotDir_.empty() &&
            (step.kind == ScriptStep::Kind::Screenshot || step.kind == ScriptStep::Kind::Check)) {
            Fail(step, std::string(Verb(step.kind)) + " needs a screenshot folder, and this run has none");
            return;
        }
        if (clipboard_ == nullptr && step.kind == ScriptStep::Kind::ExpectClipboard) {
            Fail(step, "expect clipboard needs the app's clipboard, and this run has none");
            return;
        }
    }
}

// Keeps the first failure; later ones, such as RunStopped after a failed step, do not replace it.
void ScriptRunner::Fail(const ScriptStep& step, const std::string& what) {
    if (failure_.empty()) {
        failure_ = "script line " + std::to_string(step.line) + ": " + what;
    }
}

void ScriptRunner::BeginFrame(int64_t frame, double time, int screenWidth, int screenHeight, InputCollector& input) {
    // Both requests hold for a single frame: what the last frame asked for must not be done again
    // in this one.
    screenshot_.reset();
    pause_.reset();
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    const std::vector<ScriptStep>& steps = script_.Steps();
    // Several steps can run in one frame. The loop ends when a step is not done, fails, or has
    // moved resumeFrame_ past this frame.
    while (failure_.empty() && next_ < steps.size() && frame >= resumeFrame_) {
        // Before the first frame has run, the screens have not started: what the UI shows then
        // is no screen a reader meets.
        if (frame == 1 && NeedsTarget(steps[next_].kind)) return;
        // next_ stays put, so an unfinished step is tried again next frame, and a failed one
        // remains the current step.
        if (!Run(steps[next_], frame, time, input)) {
            return;
        }
        ++next_;
        // Cleared for the next step; left set, a tap would release before it had pressed, and a
        // wait would count from an older start.
        started_ = false;
    }
}

bool ScriptRunner::Run(const ScriptStep& step, int64_t frame, double time, InputCollector& input) {
    switch (step.kind) {
        case ScriptStep::Kind::Input: {
            const ScriptedInput& event = step.input;
            if (event.frame > frame) return false;
            // Input is tied to an exact frame and is not played late: after "wait frames 5" from
            // frame 1, the script is on frame 6, and an event for frame 3 fails.
            if (event.frame < frame) {
                Fail(step, "frame " + std::to_string(event.frame) + " had passed when the script got here (frame " +
                               std::to_string(frame) + ")");
                return false;
            }
            InputScript::Feed(event, input);
            return true;
        }
        case ScriptStep::Kind::Tap: return Tap(step, frame, input);
        case ScriptStep::Kind::TapAt: return Tap(step, frame, input);
        case ScriptStep::Kind::Press:
            // Down on the step's frame, up on the next; the step after starts a frame later.
            input.KeyPress(step.input.key, !started_);
            if (!started_) {
                started_ = true;
                return false;
            }
            resumeFrame_ = frame + 1;
            return true;
        case ScriptStep::Kind::WaitFrames:
            // The frame the wait starts on counts as zero: two frames begun on frame 6 end on
            // frame 8, where the next step runs at once.
            if (!started_) {
                started_ = true;
                startFrame_ = frame;
            }
            return frame - startFrame_ >= step.frames;
        case ScriptStep::Kind::WaitSeconds:
            if (!started_) {
                started_ = true;
                startTime_ = time;
            }
            return time - startTime_ >= step.seconds - kTimeSlack;
        case ScriptStep::Kind::WaitObject:
        case ScriptStep::Kind::WaitText:
        case ScriptStep::Kind::WaitTappable: return WaitFor(step, time);
        case ScriptStep::Kind::Screenshot:
            screenshot_ = (std::filesystem::path(screenshotDir_) / step.text).string();
            // Nothing more runs until this frame is drawn, so the picture shows the state the
            // script had reached, and ScreenshotSaved can still find this step at next_ - 1.
            resumeFrame_ = frame + 1;
            return true;
        // The loop in BeginFrame enters Run only while failure_ is empty, so a failure seen here
        // is this step's own.
        case ScriptStep::Kind::Expect: Expect(step); return failure_.empty();
        case ScriptStep::Kind::ExpectClipboard: ExpectClipboard(step); return failure_.empty();
        case ScriptStep::Kind::Pause:
        case ScriptStep::Kind::Resume:
            pause_ = step.kind == ScriptStep::Kind::Pause;
            // pause_ holds one request a frame; a resume run in the same frame would overwrite the
            // pause before the host saw it.
            resumeFrame_ = frame + 1;
            return true;
        case ScriptStep::Kind::Check: {
            const std::vector<std::string> problems = target_->CheckScreen(screenWidth_, screenHeight_);
            if (!problems.empty()) {
                // step.text is the picture's file name; without its last four characters, menu.png
                // reads as menu.
                std::string what = "the screen " + Quoted(step.text.substr(0, step.text.size() - 4)) + " has " +
                                   std::to_string(problems.size()) +
                                   (problems.size() == 1 ? " problem: " : " problems: ");
                for (size_t i = 0; i < problems.size(); ++i) what += (i > 0 ? "; " : "") + problems[i];
                Fail(step, what);
                return false;
            }
            screenshot_ = (std::filesystem::path(screenshotDir_) / step.text).string();
            resumeFrame_ = frame + 1;
            return true;
        }
    }
    return true;
}

// A tap takes two frames: the first call aims and presses, the second releases. Pressed on frame
// 4, it is released on frame 5, and the next step starts on frame 6, after the app's tick has seen
// the release.
bool ScriptRunner::Tap(const ScriptStep& step, int64_t frame, InputCollector& input) {
    if (started_) {
        // The press went down last frame: release where it pressed.
        input.PointerMove(tapX_, tapY_);
        input.PointerButton(0, false);
        resumeFrame_ = frame + 1;
        return true;
    }
    if (step.kind == ScriptStep::Kind::TapAt) {
        tapX_ = step.input.x;
        tapY_ = step.input.y;
    } else if (!Aim(step)) {
        return false;
    }
    input.PointerMove(tapX_, tapY_);
    input.PointerButton(0, true);
    started_ = true;
    startFrame_ = frame;
    return false;
}

// Looks once and does not wait: an object that is missing, hidden or covered fails the script at
// once. A script that has to wait for it uses a wait step first.
bool ScriptRunner::Aim(const ScriptStep& step) {
    const std::optional<ScriptObject> object = target_->Find(step.path);
    const std::string cannot = "cannot tap " + Quoted(step.path) + ": ";
    if (!object) {
        Fail(step, cannot + "there is no such object");
        return false;
    }
    if (const std::string hidden = Hidden(*object, screenWidth_, screenHeight_); !hidden.empty()) {
        Fail(step, cannot + "it is " + hidden);
        return false;
    }
    // Set before the tappable test because the failure message quotes the centre.
    tapX_ = object->CenterX();
    tapY_ = object->CenterY();
    if (!object->tappable) {
        const std::string at = "(" + Seconds(tapX_) + ", " + Seconds(tapY_) + ")";
        Fail(step, cannot + (object->hitPath.empty()
                                 ? "nothing takes a tap at its centre " + at
                                 : "a tap at its centre " + at + " reaches " + Quoted(object->hitPath) + " instead"));
        return false;
    }
    if (step.atPoint) {
        // The object must take a press at its centre; elsewhere in it, its own parts decide.
        tapX_ = object->x + object->width * step.input.x;
        // The point is a fraction of the rectangle: with x and y from 45 and sides of 10, "at 0 1"
        // presses at (45, 55).
        tapY_ = object->y + object->height * step.input.y;
    }
    return true;
}

// Tries the object anew each frame. The look comes before the clocks, so a timeout of 0 still gets
// one try, and an object that turns up on the last frame counts.
bool ScriptRunner::WaitFor(const ScriptStep& step, double time) {
    if (!started_) {
        started_ = true;
        startTime_ = time;
        startWall_ = wallClock_->MonotonicSeconds();
    }
    const std::optional<ScriptObject> object = target_->Find(step.path);
    // Empty both for a visible object and for a missing one, so `visible` has to test the object
    // as well.
    const std::string hidden = object ? Hidden(*object, screenWidth_, screenHeight_) : std::string();
    const bool visible = object && hidden.empty();
    if (visible && (step.kind == ScriptStep::Kind::WaitObject ||
                    (step.kind == ScriptStep::Kind::WaitTappable && object->tappable) ||
                    (step.kind == ScriptStep::Kind::WaitText && object->text == step.text))) {
        return true;
    }
    // Headless, frames run faster than the wall clock, and a frame can take longer than its
    // frame time: a wait gives up only once its time has passed on both clocks, so that what
    // the app waits for (a download, a server) has had it in real time too.
    if (time - startTime_ < step.seconds - kTimeSlack ||
        wallClock_->MonotonicSeconds() - startWall_ < step.seconds - kTimeSlack) {
        return false;
    }
    const std::string waited = "waited " + Seconds(step.seconds) + " s for " + Quoted(step.path);
    // Time is up: the rest picks the message. A tappable wait whose object is missing or hidden
    // reads like a plain wait; the branches after the next one are for text waits.
    if (step.kind == ScriptStep::Kind::WaitObject || (step.kind == ScriptStep::Kind::WaitTappable && !visible)) {
        Fail(step, waited + " which never appeared" + (object ? " (it is there but " + hidden + ")" : std::string()));
    } else if (step.kind == ScriptStep::Kind::WaitTappable) {
        Fail(step, waited + " to take a tap at its centre; " +
                       (object->hitPath.empty() ? std::string("nothing takes it")
                                                : "it reaches " + Quoted(object->hitPath) + " instead"));
    } else if (!object) {
        Fail(step, waited + " to read " + Quoted(step.text) + "; it never appeared");
    } else if (!visible) {
        Fail(step, waited + " to read " + Quoted(step.text) + "; it is there but " + hidden);
    } else if (!object->text) {
        Fail(step, waited + " to read " + Quoted(step.text) + "; it has no text");
    } else {
        Fail(step, waited + " to read " + Quoted(step.text) + "; it reads " + Quoted(*object->text));
    }
    return false;
}

// Compares once, exactly, and looks at the text alone: whether the object is visible plays no
// part.
void ScriptRunner::Expect(const ScriptStep& step) {
    const std::optional<ScriptObject> object = target_->Find(step.path);
    const std::string expected = "expected " + Quoted(step.path) + " to read " + Quoted(step.text) + ", but ";
    if (!object) {
        Fail(step, expected + "there is no such object");
    } else if (!object->text) {
        Fail(step, expected + "it has no text");
    } else if (*object->text != step.text) {
        Fail(step, expected + "it reads " + Quoted(*object->text));
    }
}

// clipboard_ is not null here, since the constructor fails a script with this step when there is
// no clipboard.
void ScriptRunner::ExpectClipboard(const ScriptStep& step) {
    const std::optional<std::string> text = clipboard_->Text();
    const std::string expected = "expected the clipboard to hold " + Quoted(step.text) + ", but ";
    if (!text) {
        Fail(step, expected + "it holds no text");
    } else if (*text != step.text) {
        Fail(step, expected + "it holds " + Quoted(*text));
    }
}

void ScriptRunner::ScreenshotSaved(const std::string& error) {
    // BeginFrame has already moved past the screenshot step, so the step to blame is the one
    // before next_. An error after the last step turns a finished script into a failed one.
    if (!error.empty() && next_ > 0) {
        Fail(script_.Steps()[next_ - 1], error);
    }
    screenshot_.reset();
}

void ScriptRunner::RunStopped(int64_t frames, bool frameLimit) {
    // Past this test next_ is a valid index: an unfinished script without a failure has a step
    // left.
    if (Finished() || Failed()) {
        return;
    }
    const ScriptStep& step = script_.Steps()[next_];
    if (frameLimit) {
        Fail(step, "the run reached its limit of " + std::to_string(frames) + " frames before this step ended");
    } else {
        Fail(step, "the app quit on frame " + std::to_string(frames) + " before this step ended");
    }
}

}  // namespace Taleweave::Platform
