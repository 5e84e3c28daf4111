/*
 * Checks how script text becomes an ordered list of steps and how its frame events reach an
 * InputCollector. Parse gives a script or an error that starts with the number of the line at
 * fault. Steps holds the whole sequence, while Events holds the frame lines alone. Apply hands the
 * events of one frame to a collector, and TakeFrame then gives the snapshot that the test
 * inspects. Load parses a file the same way and puts its path in the error. The error tables
 * compare the start of the message, so a longer explanation may follow.
 */
#include "platform/host/input_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/input.h"
#include "platform/host/input_collector.h"

namespace Taleweave::Platform {
namespace {

// The lines name frames 3, 1, 2, 3, 1 and must come out as 1, 1, 2, 3, 3. Lines of the same frame
// keep their text order: down before move in frame 1, space before A in frame 3. The text also
// covers a whole-line comment, a trailing comment, a blank line, leading spaces, a carriage return
// before the newline and a last line with no newline.
TEST(InputScript, ParsesEventsInFrameOrder) {
    const auto script = InputScript::Parse(
        "# a tap, then Space\n"
        "frame 3 key space down\n"
        "frame 1 down 270 480.5   # press\r\n"
        "\n"
        "   frame 2 up 270 480\n"
        "frame 3 key A up\n"
        "frame 1 move -5 1e2");
    // The checks below read through the result, so a failed parse has to end the test here.
    ASSERT_TRUE(script) << script.error();
    const auto& events = script->Events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].frame, 1);
    EXPECT_EQ(events[0].kind, ScriptedInput::Kind::Down);
    EXPECT_FLOAT_EQ(events[0].y, 480.5f);
    EXPECT_EQ(events[1].kind, ScriptedInput::Kind::Move);
    EXPECT_FLOAT_EQ(events[1].x, -5.0f);
    // Exponents are accepted in coordinates: 1e2 is 100.
    EXPECT_FLOAT_EQ(events[1].y, 100.0f);
    EXPECT_EQ(events[2].frame, 2);
    EXPECT_EQ(events[3].kind, ScriptedInput::Kind::KeyDown);
    EXPECT_EQ(events[3].key, Key::kSpace);
    EXPECT_EQ(events[4].kind, ScriptedInput::Kind::KeyUp);
    // The script says "A" and the key is that of 'a', so the case of a letter does not matter.
    EXPECT_EQ(events[4].key, Key::Letter('a'));
}

// A frame number starts at 1, so 0, a negative, a word and a value too big for 64 bits all get the
// same usage error. Coordinates have two kinds of refusal: nan, inf and "2z" do not count as
// numbers and give the usage text, while 1e39 is a number beyond the float range (about 3.4e38)
// and is named as out of range, with its axis.
TEST(InputScript, BadLinesNameTheLine) {
    struct Case {
        const char* text;
        const char* error;  // start of the expected error
    } cases[] = {
        {"frame 0 down 1 2", "line 1: expected \"frame N <event>\""},
        {"frame -3 down 1 2", "line 1: expected \"frame N <event>\""},
        {"frame x down 1 2", "line 1: expected \"frame N <event>\""},
        {"frame 99999999999999999999 down 1 2", "line 1: expected \"frame N <event>\""},
        {"\nframe 1 down 1", "line 2: expected \"frame N down X Y\""},
        {"frame 1 down 1 2 3", "line 1: expected \"frame N down X Y\""},
        {"frame 1 move 1 nan", "line 1: expected \"frame N move X Y\""},
        {"frame 1 move 1 inf", "line 1: expected \"frame N move X Y\""},
        {"frame 1 move 1 2z", "line 1: expected \"frame N move X Y\""},
        {"frame 1 move 1e39 2", "line 1: X 1e39 is out of range"},
        {"frame 1 down 5 -4e40", "line 1: Y -4e40 is out of range"},
        {"frame 1 key space", "line 1: expected \"frame N key NAME down\""},
        {"frame 1 key space pressed", "line 1: expected \"frame N key NAME down\""},
        {"frame 1 key f13 down", "line 1: unknown key \"f13\""},
        {"frame 1 tap 1 2", "line 1: unknown event \"tap\""},
        {"frames 1 down 1 2", "line 1: expected \"frame N <event>\""},
        {"frame 1", "line 1: expected \"frame N <event>\""},
    };
    for (const Case& c : cases) {
        const std::string error = InputScript::Parse(c.text).error();
        // Searching backwards from position 0 can match at the very start or nowhere, so this is a
        // prefix test that gives 0 or npos.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    }
}

// Keywords count only when unquoted and followed by what they need. "tap at 270 480" is a tap at a
// point, but "tap at" alone taps an object called "at", and a quoted "text", "tappable" or
// "clipboard" is a plain path. An object or text wait without a timeout gets 30 seconds, and a
// timeout of 0 is allowed. Words inside quotes stay text: "ends in timeout 4" keeps the 30
// seconds. Image names gain ".png" unless they already end in it in lower case, so "02-menu_a.PNG"
// becomes "02-menu_a.PNG.png".
TEST(InputScript, UiStepsParseWithPathsTextsAndTimeouts) {
    using Kind = ScriptStep::Kind;
    struct Case {
        const char* line;
        Kind kind;
        const char* path;
        const char* text;
        double seconds;  // the timeout, or the seconds waited
        int64_t frames;
    } cases[] = {
        {"tap Menu/BtnPlay", Kind::Tap, "Menu/BtnPlay", "", 0, 0},
        {"tap at 270 480", Kind::TapAt, "", "", 0, 0},
        {"tap at", Kind::Tap, "at", "", 0, 0},
        {"  tap \"Menu/Dropdown List/Item 2: A\"  # the second", Kind::Tap, "Menu/Dropdown List/Item 2: A", "", 0, 0},
        {"wait Menu/Seasons", Kind::WaitObject, "Menu/Seasons", "", 30, 0},
        {"wait Menu/Seasons timeout 2.5", Kind::WaitObject, "Menu/Seasons", "", 2.5, 0},
        {"wait \"text\"", Kind::WaitObject, "text", "", 30, 0},
        {"wait tappable Shop/Item timeout 5", Kind::WaitTappable, "Shop/Item", "", 5, 0},
        {"wait \"tappable\"", Kind::WaitObject, "tappable", "", 30, 0},
        {"wait text Menu/Title Season  one", Kind::WaitText, "Menu/Title", "Season  one", 30, 0},
        {"wait text Menu/Title Season one timeout 0", Kind::WaitText, "Menu/Title", "Season one", 0, 0},
        {"wait text Menu/Title \" #1 \\\"a\\\" \\\\ \" timeout 4", Kind::WaitText, "Menu/Title", " #1 \"a\" \\ ", 4, 0},
        {"wait text Menu/Title \"ends in timeout 4\"", Kind::WaitText, "Menu/Title", "ends in timeout 4", 30, 0},
        {"wait frames 0", Kind::WaitFrames, "", "", 0, 0},
        {"wait frames 12", Kind::WaitFrames, "", "", 0, 12},
        {"wait seconds 1.5", Kind::WaitSeconds, "", "", 1.5, 0},
        {"screenshot seasons", Kind::Screenshot, "", "seasons.png", 0, 0},
        {"screenshot 02-menu_a.PNG", Kind::Screenshot, "", "02-menu_a.PNG.png", 0, 0},
        {"screenshot chapter.png", Kind::Screenshot, "", "chapter.png", 0, 0},
        {"check seasons", Kind::Check, "", "seasons.png", 0, 0},
        {"expect Menu/BtnPlay Play now", Kind::Expect, "Menu/BtnPlay", "Play now", 0, 0},
        {"expect Menu/Label He said \"hi\"", Kind::Expect, "Menu/Label", "He said \"hi\"", 0, 0},
        {"expect Menu/Name \"\"", Kind::Expect, "Menu/Name", "", 0, 0},
        {"expect Menu/Sign 5\" long", Kind::Expect, "Menu/Sign", "5\" long", 0, 0},
        {"expect clipboard 100001", Kind::ExpectClipboard, "", "100001", 0, 0},
        {"expect \"clipboard\" Copied", Kind::Expect, "clipboard", "Copied", 0, 0},
        {"tap Menu/Volume at 0.1 1", Kind::Tap, "Menu/Volume", "", 0, 0},
        {"pause", Kind::Pause, "", "", 0, 0},
        {"press back", Kind::Press, "", "", 0, 0},
        {"resume  # back again", Kind::Resume, "", "", 0, 0},
    };
    for (const Case& c : cases) {
        const auto script = InputScript::Parse(std::string("\n") + c.line);
        ASSERT_TRUE(script) << c.line << ": " << script.error();
        // Guards the index below, and shows that the blank first line yields no step of its own.
        ASSERT_EQ(script->Steps().size(), 1u) << c.line;
        const ScriptStep& step = script->Steps()[0];
        EXPECT_EQ(step.kind, c.kind) << c.line;
        EXPECT_EQ(step.line, 2) << c.line;
        EXPECT_EQ(step.path, c.path) << c.line;
        EXPECT_EQ(step.text, c.text) << c.line;
        EXPECT_DOUBLE_EQ(step.seconds, c.seconds) << c.line;
        EXPECT_EQ(step.frames, c.frames) << c.line;
        // Only frame lines produce events, so a script made of a single UI step has none.
        EXPECT_TRUE(script->Events().empty());
    }
}

// Covers the shape of each step as well as its values: missing or extra words, quotes left open or
// closed inside a word, bad numbers, and a timeout on waits that end by themselves. Image names
// with a slash, a leading dot or a space are refused. The last case shows that frame numbers may
// not go back across a UI step: frame 4 after the wait is refused because frame 9 came before it,
// and the error names both lines.
TEST(InputScript, BadUiStepsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;  // start of the expected error
    } cases[] = {
        {"tap", "line 1: expected \"tap <ui path>\""},
        {"tap at x 2", "line 1: expected \"tap at <x> <y>\" with numbers"},
        {"tap Menu/Dropdown List", "line 1: expected \"tap <ui path>\""},
        {"tap \"\"", "line 1: the UI path is empty"},
        {"tap \"Menu/Btn", "line 1: a quoted text is not closed"},
        {"tap \"Menu\"Btn", "line 1: a closing quote must end its word"},
        {"\n\nwait", "line 3: expected \"wait <ui path>\""},
        {"wait Menu/A Menu/B", "line 1: expected \"wait <ui path>\""},
        {"wait Menu/A timeout", "line 1: expected \"wait <ui path>\""},
        {"wait tappable", "line 1: expected \"wait tappable <ui path>\""},
        {"wait tappable Shop/A Shop/B", "line 1: expected \"wait tappable <ui path>\""},
        {"wait Menu/A timeout soon", "line 1: expected a number of seconds from 0 after \"timeout\", not \"soon\""},
        {"wait Menu/A timeout -1", "line 1: expected a number of seconds from 0 after \"timeout\""},
        {"wait Menu/A timeout inf", "line 1: expected a number of seconds from 0 after \"timeout\""},
        {"wait text Menu/Title", "line 1: expected \"wait text <ui path> <text>\""},
        {"wait text Menu/Title timeout 3", "line 1: expected \"wait text <ui path> <text>\""},
        {"wait frames", "line 1: expected \"wait frames N\""},
        {"wait frames -2", "line 1: expected \"wait frames N\""},
        {"wait frames 1.5", "line 1: expected \"wait frames N\""},
        {"wait frames 3 timeout 1", "line 1: \"wait frames\" ends by itself and takes no timeout"},
        {"wait seconds nan", "line 1: expected \"wait seconds S\""},
        {"wait seconds 2 timeout 1", "line 1: \"wait seconds\" ends by itself and takes no timeout"},
        {"screenshot", "line 1: expected \"screenshot <name>\""},
        {"screenshot a b", "line 1: expected \"screenshot <name>\""},
        {"check", "line 1: expected \"check <name>\""},
        {"check a/b", "line 1: the screenshot name \"a/b\" is not letters"},
        {"screenshot ../escape", "line 1: the screenshot name \"../escape\" is not letters"},
        {"screenshot .hidden", "line 1: the screenshot name \".hidden\" is not letters"},
        {"screenshot \"a b\"", "line 1: the screenshot name \"a b\" is not letters"},
        {"expect Menu/Title", "line 1: expected \"expect <ui path> <text>\""},
        {"tap Menu/Volume at 1.5 0", "line 1: expected \"tap <ui path> at <fx> <fy>\" with fractions from 0 to 1"},
        {"tap Menu/Volume at -0.1 0", "line 1: expected \"tap <ui path> at <fx> <fy>\""},
        {"pause now", "line 1: expected \"pause\" alone"},
        {"press", "line 1: expected \"press <key>\""},
        {"press any", "line 1: unknown key \"any\""},
        {"push Menu/Title",
         "line 1: unknown step \"push\" (frame, tap, press, wait, screenshot, expect, check, pause or resume)"},
        {"\"tap\" Menu/Title", "line 1: unknown step \"tap\""},
        {"frame 9 move 1 1\nwait frames 1\nframe 4 move 1 1", "line 3: frame 4 comes after frame 9 (line 1)"},
    };
    for (const Case& c : cases) {
        const std::string error = InputScript::Parse(c.text).error();
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    }
}

TEST(InputScript, FrameLinesAreOrderedWithinTheirRunAndMixWithUiSteps) {
    const auto script = InputScript::Parse(
        "frame 3 key space down\n"
        "frame 1 down 5 5\n"
        "wait Menu   # the menu\n"
        "frame 20 up 5 5\n"
        "frame 7 move 1 1\n"
        "tap Menu/Ok\n");
    ASSERT_TRUE(script) << script.error();
    const auto& steps = script->Steps();
    ASSERT_EQ(steps.size(), 6u);
    // Source line numbers in the expected step order; they identify a step even after it has
    // moved.
    const int64_t lines[] = {2, 1, 3, 5, 4, 6};
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].line, lines[i]) << i;
    EXPECT_EQ(steps[2].kind, ScriptStep::Kind::WaitObject);
    EXPECT_EQ(steps[3].input.frame, 7);
    // Four of the six steps are frame lines, with frames 1, 3, 7 and 20 in that order.
    ASSERT_EQ(script->Events().size(), 4u);
    EXPECT_EQ(script->Events()[3].frame, 20);
}

// Each Apply is followed by TakeFrame on the same collector, so a snapshot shows what that frame's
// events added to the state built up so far.
TEST(InputScript, AppliesOnlyTheEventsOfTheFrame) {
    const InputScript script =
        InputScript::Parse("frame 2 down 10 20\nframe 3 up 30 40\nframe 3 key return down\n").value();
    InputCollector input;
    script.Apply(1, input);
    InputSnapshot frame = input.TakeFrame();
    // The script has nothing for frame 1. Had Apply run events early, the press of frame 2 would
    // show here as a button down and a pointer present.
    EXPECT_FALSE(frame.buttons[0].down);
    EXPECT_FALSE(frame.pointerPresent);

    script.Apply(2, input);
    frame = input.TakeFrame();
    EXPECT_TRUE(frame.buttons[0].down);
    EXPECT_FLOAT_EQ(frame.pointerX, 10.0f);
    EXPECT_FLOAT_EQ(frame.pointerY, 20.0f);

    // Frame 3 has two events, and one Apply call must deliver both: the release at 30, 40 and the
    // return key.
    script.Apply(3, input);
    frame = input.TakeFrame();
    EXPECT_TRUE(frame.buttons[0].up);
    EXPECT_FLOAT_EQ(frame.buttons[0].x, 30.0f);
    EXPECT_TRUE(frame.KeyDown(Key::kReturn));
}

// A file that cannot be read is refused with the system's reason (or the reader's, for a FIFO
// or a file too large), one that does not parse with its line; both name the file.
TEST(InputScript, LoadSaysWhyAFileIsRefused) {
    // The process id keeps test runs going on at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tw_input_script_test_" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left; mkfifo below fails if its
    // path already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder");
    const std::string big = (dir / "big.txt").string();
    {
        std::ofstream out(big, std::ios::binary);
        const std::string line = "frame 1 move 1 1\n";
        // The total must pass the limit, hence the <=. With 17 bytes a line and a limit of
        // 4194304, the loop writes 246724 lines, 4194308 bytes, which is 4 too many. Every line is
        // valid, so the size is the one reason to refuse the file.
        for (size_t written = 0; written <= InputScript::kMaxFileBytes; written += line.size()) {
            out << line;
        }
    }
    const std::string bad = (dir / "bad.txt").string();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(bad) << "frame 1 move 1 1\nframe 2 jump\n";
    const std::string good = (dir / "good.txt").string();
    std::ofstream(good) << "frame 1 move 1 1\n";
    const std::string fifo = (dir / "fifo").string();
    // Nothing ever writes to this FIFO. An ordinary blocking open for reading would wait for a
    // writer and hang the test, so Load has to refuse it without waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = (dir / "missing" / "script.txt").string();
    const std::string folder = (dir / "folder").string();
    const std::pair<std::string, std::string> cases[] = {
        {missing, "cannot read input script " + missing + ": No such file or directory"},
        {folder, "cannot read input script " + folder + ": Is a directory"},
        {fifo, "cannot read input script " + fifo + ": not a regular file"},
        {big, "cannot read input script " + big + ": larger than 4194304 bytes"},
        {bad, "input script " + bad + ", line 2: unknown event \"jump\""},
        {good, ""},
    };
    for (const auto& [path, error] : cases) {
        const Result<InputScript> script = InputScript::Load(path);
        // Compares as much of the message as the table gives. For the good file that is zero
        // characters, so the check on ok() below is what decides that case.
        EXPECT_EQ(script.error().substr(0, error.size()), error);
        EXPECT_EQ(script.ok(), error.empty()) << path;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Taleweave::Platform
