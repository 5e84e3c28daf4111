#pragma once
// InputScript: scripted input and checks for repeatable runs, read from a small text file, one
// step a line. '#' starts a comment (outside quotes); blank lines are skipped.
//
// Frame-numbered events, applied at the start of the numbered frame (the first frame is 1):
//     frame 12 move 270 480      pointer moves to (270, 480)
//     frame 12 down 270 480      primary button goes down there
//     frame 14 up 270 480        and up again
//     frame 20 key space down    a key goes down (a character, or a name such as return)
//     frame 21 key space up
// Positions are drawable pixels with the origin at the bottom left.
//
// Steps on the app's UI, found by path through the run's IScriptTarget:
//     tap Menu/BtnPlay                 press at the centre of the object, release a frame later
//     tap Menu/Volume at 0.1 0.5       the same at a point of its rectangle, as fractions of its
//                                      width and height from its lower left (0 to 1)
//     tap at 270 480                   the same at a place (for the story, outside the UI)
//     press back                       a key goes down, and up a frame later (names as below)
//     wait Menu/Seasons                until the object exists, is active and on the screen
//     wait text Menu/Title Seasons     until it is on the screen and reads that text
//     wait tappable Shop/Item          until it is on the screen and a tap at its centre reaches
//                                      it (nothing covers it: a busy indicator has gone)
//     wait frames 10                   until 10 frames have begun
//     wait seconds 1.5                 until 1.5 s of frame time (not wall time) have passed
//     screenshot seasons               saves this frame as <screenshot folder>/seasons.png
//     expect Menu/BtnPlay/Text Play    fails the run unless the object reads that text
//     expect clipboard 100001          fails the run unless the clipboard holds that text
//     pause                            the app goes to the background (as when its window is
//     resume                           minimised) and comes back, on the frame the step runs
//     check seasons                    checks the screen as a reader meets it (every shown
//                                      control takes a tap at its centre, every shown text
//                                      fits its rectangle and is not hidden by what is drawn
//                                      over it; the rules are the target's, see
//                                      script_target.h) and saves it as seasons.png
// A wait for an object or a text gives up after 30 s, or after its own "timeout S" at the end
// of the line ("wait Menu/Seasons timeout 5"), once that time has passed both in frame time
// and on the wall clock (headless, frames run faster than the wall clock: what the app waits
// for over the network still has its time); "wait frames" and "wait seconds" take no timeout.
// A path or a text with spaces, a '#' or a leading or trailing space is written in double
// quotes (\" and \\ inside); after "wait", a path that is one of the words text, tappable,
// frames or seconds is quoted too, and after "expect" a path named clipboard. Unquoted, a text
// is the rest of the line as written, up to a final "timeout S". What an object reads is its
// text as set, rich-text tags included. Screenshot names are letters, digits, '-', '_' and '.'
// (not first), at most 100 characters; ".png" is added unless the name ends with it.
//
// The script runs in order, each step on the frame the one before it ended (a step that looks
// at the UI on the second frame at the earliest: before the first frame the screens have not
// started): several steps can run on one frame, and a wait holds the rest until the frame on which its condition holds
// (checked at the start of each frame, against the world as the last frame left it). A tap
// presses on the frame it starts and releases on the next; the step after it starts a frame
// later still, so that it sees what the tap did. A screenshot is taken once the frame is
// drawn, and the step after it starts on the next frame; so does the step after a pause or a
// resume, which the app hears before the frame's own work. A frame-numbered event holds the
// script until its frame; one reached after its frame has passed fails the run. Consecutive
// frame-numbered lines are taken in frame order (file order within a frame), so a script made
// of them alone plays each event at its frame, whatever the order of the lines. A frame line
// below the frame of an earlier run of them is refused when the script is read.
//
// A timeout, a tap on a missing, hidden or covered object, an expect that does not hold, a
// check that finds a problem, a screenshot that cannot be written, or a run that stops (frame limit, the app quitting)
// before the script ended, fails the run with one line naming the script line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace Taleweave::Platform {

class InputCollector;

struct ScriptedInput {
    enum class Kind { Move, Down, Up, KeyDown, KeyUp };
    int64_t frame = 1;
    Kind kind = Kind::Move;
    float x = 0.0f;
    float y = 0.0f;
    int key = 0;
};

// One step of a script, in the order it runs.
struct ScriptStep {
    enum class Kind {
        Input,
        Tap,
        TapAt,
        WaitObject,
        WaitText,
        WaitTappable,
        WaitFrames,
        WaitSeconds,
        Screenshot,
        Expect,
        ExpectClipboard,
        Pause,
        Resume,
        Press,
        Check,
    };
    Kind kind = Kind::Input;
    int64_t line = 0;      // line of the script it came from (1 for the first)
    ScriptedInput input;   // Input; x and y of TapAt, and of a Tap at a point (fractions); key of Press
    bool atPoint = false;  // Tap: at input.x, input.y of the rectangle, not its centre
    std::string path;      // Tap, WaitObject, WaitText, WaitTappable, Expect
    std::string text;      // WaitText, Expect, ExpectClipboard; the file name (with ".png") for Screenshot and Check
    int64_t frames = 0;    // WaitFrames
    double seconds = 0.0;  // WaitSeconds; the timeout of WaitObject and WaitText
};

class InputScript {
public:
    // Largest script file Load accepts.
    static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

    // The script of `text`, or why not ("line N: ...").
    static Result<InputScript> Parse(std::string_view text);
    // The script of the file at `path`, or why not, naming the file: "cannot read input script
    // PATH: " and the reason it cannot be read (the system's, as "No such file or directory"
    // or "Is a directory"; a FIFO or a device is not read), or its line that does not parse.
    static Result<InputScript> Load(const std::string& path);

    // Seconds a wait for an object or a text lasts unless the line gives its own timeout.
    static constexpr double kDefaultTimeoutSeconds = 30.0;
    // Longest screenshot name.
    static constexpr size_t kMaxScreenshotName = 100;

    // Key code of a key name in a script ("space", "return", "a"), or 0 if unknown.
    static int KeyByName(std::string_view name);

    // Every step, in the order the script runs them (ScriptRunner plays them).
    const std::vector<ScriptStep>& Steps() const { return steps_; }
    // The frame-numbered events alone, in frame order.
    const std::vector<ScriptedInput>& Events() const { return events_; }
    bool Empty() const { return steps_.empty(); }

    // Feeds one event to the collector.
    static void Feed(const ScriptedInput& event, InputCollector& input);
    // Feeds the frame-numbered events of `frame` to the collector, in file order (for a script
    // of such events alone; ScriptRunner plays any script).
    void Apply(int64_t frame, InputCollector& input) const;

private:
    std::vector<ScriptStep> steps_;
    std::vector<ScriptedInput> events_;  // sorted by frame, file order within a frame
};

}  // namespace Taleweave::Platform
