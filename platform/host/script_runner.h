#pragma once
// ScriptRunner: plays an InputScript over the frames of a run (the rules are in
// input_script.h). The host calls BeginFrame before each frame's World::Tick and, once the
// frame is drawn, saves the screenshot the runner asks for; the runner feeds the frame's
// input, checks waits and expectations against the UI through an IScriptTarget, and says
// when the script has ended or failed.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/clock.h"
#include "platform/host/clipboard.h"
#include "platform/host/input_script.h"
#include "platform/host/script_target.h"

namespace Taleweave::Platform {

class InputCollector;

class ScriptRunner {
public:
    // `script`, `target`, `clipboard` and `wallClock` must outlive the runner. Without a
    // target, a script that looks at the UI fails at once; without a screenshot folder, so
    // does one with a screenshot, and without a clipboard one that reads it. A wait's timeout
    // runs on the frame time and on `wallClock`'s monotonic time both (none: the system's).
    ScriptRunner(const InputScript& script, IScriptTarget* target, std::string screenshotDir,
                 const Clipboard* clipboard = nullptr, const Clock* wallClock = nullptr);

    // Runs the steps due at the start of `frame` (1 for the first), feeding their input to
    // `input`. `time` is the frame time before this frame (the sum of the deltas so far); the
    // screen is the drawable size in pixels, which objects must overlap to count as visible.
    void BeginFrame(int64_t frame, double time, int screenWidth, int screenHeight, InputCollector& input);
    // The file the drawn frame is to be saved as, if a screenshot step ran this frame.
    const std::optional<std::string>& ScreenshotDue() const { return screenshot_; }
    // Tells the runner how saving it went (empty: saved).
    void ScreenshotSaved(const std::string& error);
    // The app goes to the background (true) or comes back (false) this frame, before its Tick,
    // when a pause or resume step ran.
    const std::optional<bool>& PauseDue() const { return pause_; }
    // The run stopped after `frames` frames, before the script ended: by its frame limit, or
    // because the app quit. Fails the script with the step it was on.
    void RunStopped(int64_t frames, bool frameLimit);

    bool Finished() const { return failure_.empty() && next_ >= script_.Steps().size(); }
    bool Failed() const { return !failure_.empty(); }
    // One line naming the script line and what failed; empty unless Failed().
    const std::string& Failure() const { return failure_; }

private:
    void Fail(const ScriptStep& step, const std::string& what);
    // Whether the step is done; false holds the script until a later frame.
    bool Run(const ScriptStep& step, int64_t frame, double time, InputCollector& input);
    bool Tap(const ScriptStep& step, int64_t frame, InputCollector& input);
    // Sets the tap's place to the centre of the step's object; false (failed) when no tap there
    // would reach it.
    bool Aim(const ScriptStep& step);
    bool WaitFor(const ScriptStep& step, double time);
    void Expect(const ScriptStep& step);
    void ExpectClipboard(const ScriptStep& step);

    const InputScript& script_;
    IScriptTarget* target_;
    std::string screenshotDir_;
    const Clipboard* clipboard_;
    SystemClock systemClock_;
    const Clock* wallClock_;
    size_t next_ = 0;         // the step under way, or the next one
    bool started_ = false;    // the step under way has begun (waits, taps)
    int64_t startFrame_ = 0;  // ... on this frame
    double startTime_ = 0.0;  // ... at this frame time
    double startWall_ = 0.0;  // ... and this wall clock time (waits)
    float tapX_ = 0.0f;       // where the tap under way pressed
    float tapY_ = 0.0f;
    int64_t resumeFrame_ = 0;
    int screenWidth_ = 0;
    int screenHeight_ = 0;  // no step runs before this frame
    std::optional<std::string> screenshot_;
    std::optional<bool> pause_;
    std::string failure_;
};

}  // namespace Taleweave::Platform
