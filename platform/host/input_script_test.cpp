#include "platform/host/input_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/input.h"
#include "platform/host/input_collector.h"

namespace Taleweave::Platform {
namespace {

TEST(InputScript, ParsesEventsInFrameOrder) {
    InputScript script;
    ASSERT_EQ(InputScript::Parse("# a tap, then Space\n"
                                 "frame 3 key space down\n"
                                 "frame 1 down 270 480.5   # press\r\n"
                                 "\n"
                                 "   frame 2 up 270 480\n"
                                 "frame 3 key A up\n"
                                 "frame 1 move -5 1e2",
                                 script),
              "");
    const auto& events = script.Events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].frame, 1);
    EXPECT_EQ(events[0].kind, ScriptedInput::Kind::Down);
    EXPECT_FLOAT_EQ(events[0].y, 480.5f);
    EXPECT_EQ(events[1].kind, ScriptedInput::Kind::Move);
    EXPECT_FLOAT_EQ(events[1].x, -5.0f);
    EXPECT_FLOAT_EQ(events[1].y, 100.0f);
    EXPECT_EQ(events[2].frame, 2);
    EXPECT_EQ(events[3].kind, ScriptedInput::Kind::KeyDown);
    EXPECT_EQ(events[3].key, Key::Space);
    EXPECT_EQ(events[4].kind, ScriptedInput::Kind::KeyUp);
    EXPECT_EQ(events[4].key, Key::Letter('a'));
}

TEST(InputScript, BadLinesNameTheLineAndLeaveTheScriptAlone) {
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
        InputScript script;
        ASSERT_EQ(InputScript::Parse("frame 5 down 1 1", script), "");
        const std::string error = InputScript::Parse(c.text, script);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
        EXPECT_EQ(script.Events().size(), 1u) << c.text;
    }
}

TEST(InputScript, AppliesOnlyTheEventsOfTheFrame) {
    InputScript script;
    ASSERT_EQ(InputScript::Parse("frame 2 down 10 20\nframe 3 up 30 40\nframe 3 key return down\n", script), "");
    InputCollector input;
    script.Apply(1, input);
    InputSnapshot frame = input.TakeFrame();
    EXPECT_FALSE(frame.buttons[0].down);
    EXPECT_FALSE(frame.pointerPresent);

    script.Apply(2, input);
    frame = input.TakeFrame();
    EXPECT_TRUE(frame.buttons[0].down);
    EXPECT_FLOAT_EQ(frame.pointerX, 10.0f);
    EXPECT_FLOAT_EQ(frame.pointerY, 20.0f);

    script.Apply(3, input);
    frame = input.TakeFrame();
    EXPECT_TRUE(frame.buttons[0].up);
    EXPECT_FLOAT_EQ(frame.buttons[0].x, 30.0f);
    EXPECT_TRUE(frame.KeyDown(Key::Return));
}

TEST(InputScript, LoadRefusesMissingAndOversizedFiles) {
    InputScript script;
    EXPECT_NE(InputScript::Load("/nonexistent/dir/script.txt", script).find("cannot open"), std::string::npos);

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tw_input_script_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path big = dir / "big.txt";
    {
        std::ofstream out(big, std::ios::binary);
        const std::string line = "frame 1 move 1 1\n";
        for (size_t written = 0; written <= InputScript::kMaxFileBytes; written += line.size()) {
            out << line;
        }
    }
    EXPECT_NE(InputScript::Load(big.string(), script).find("larger than"), std::string::npos);

    const std::filesystem::path bad = dir / "bad.txt";
    std::ofstream(bad) << "frame 1 move 1 1\nframe 2 jump\n";
    EXPECT_NE(InputScript::Load(bad.string(), script).find("bad.txt, line 2:"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Taleweave::Platform
