// An input script played by the host, headless, against a small UI: a button that shows a
// label when it is tapped, found by path through UiScriptTarget and real hit testing.

#include "platform/ui/ui_script_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/host/png_file.h"
#include "platform/render/testing/render_test_support.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_world.h"

namespace Taleweave::Platform::UI {
namespace {

namespace fs = std::filesystem;

class UiScriptTest : public Testing::RenderTest {
protected:
    void SetUp() override {
        Testing::RenderTest::SetUp();
        dir_ = fs::temp_directory_path() / ("tw_ui_script_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        Testing::RenderTest::TearDown();
    }

    // The screen (the test host's 64 x 64): a grey background, a button "BtnShow" in the
    // upper half and a hidden label "Label" in the lower; the tap shows the label and turns
    // the background red.
    void Build(World& world) {
        UiWorld::Of(world).defaultFont = FakeFontMetric::Instance();
        Canvas& canvas = Build::MakeCanvas(world, "Screen", {64, 64}, CanvasScaler::ScaleMode::ConstantPixelSize);
        Object& root = canvas.GetObject();
        Image& background = Build::Panel(root, "Background", {0.5f, 0.5f, 0.5f, 1.0f});
        RectTransform::Of(background.GetObject()).Stretch();
        Button& button = Build::MakeButton(root, "BtnShow", "Show", 10);
        RectTransform::Of(button.GetObject()).Place({0.5f, 0.5f}, {0, 16}, {40, 16});
        Text& label = Build::Label(root, "Label", "Shown", 10);
        RectTransform::Of(label.GetObject()).Place({0.5f, 0.5f}, {0, -16}, {40, 16});
        label.GetObject().SetActive(false);
        button.OnClick().AddListener([&background, &label] {
            label.GetObject().SetActive(true);
            background.SetColor({1, 0, 0, 1});
        });
        EventSystem::Ensure(world);
    }

    // No frame limit: headless, frames run as fast as they can, and a wait's timeout lasts its
    // time on the wall clock too, over more frames than a fixed limit would allow.
    static constexpr int64_t kUnlimited = 0;

    RunResult Play(World& world, const std::string& text, int64_t maxFrames = 600) {
        auto parsed = InputScript::Parse(text);
        EXPECT_TRUE(parsed) << parsed.error();
        script_ = parsed ? std::move(*parsed) : InputScript();
        Device().SetScreenSize(Testing::TestHost().DrawableWidth(), Testing::TestHost().DrawableHeight());
        RunOptions run;
        run.maxFrames = maxFrames;
        run.script = &script_;
        UiScriptTarget target(world);
        run.scriptTarget = &target;
        run.screenshotDir = dir_.string();
        run.stopWhenScriptEnds = true;
        run.draw = [this](const FrameInfo&) { Device().RenderFrame(); };
        return Testing::TestHost().Run(world, run);
    }

    fs::path dir_;
    InputScript script_;
};

TEST_F(UiScriptTest, WaitTapExpectAndScreenshotPlayThroughTheRealUi) {
    World world(logSink_);
    Build(world);
    world.SetTargetFrameRate(30);
    const RunResult result = Play(world,
                                  "wait Screen/BtnShow\n"
                                  "expect Screen/BtnShow Show        # the button's label\n"
                                  "wait text Screen/Label Shown timeout 0.2\n",
                                  kUnlimited);
    // The label is there but hidden until the tap: the wait gives up after 6 frames of its own
    // at the least, from the second frame (the UI steps wait for the first frame to have run),
    // once 0.2 s have passed on the wall clock too.
    EXPECT_EQ(result.scriptFailure,
              "script line 3: waited 0.2 s for \"Screen/Label\" to read \"Shown\"; it is there but inactive");
    EXPECT_GE(result.frames, 7);

    const RunResult tapped = Play(world,
                                  "wait Screen/BtnShow\n"
                                  "tap Screen/BtnShow\n"
                                  "wait Screen/Label timeout 1\n"
                                  "expect Screen/Label Shown\n"
                                  "screenshot shown\n");
    EXPECT_EQ(tapped.scriptFailure, "");
    EXPECT_TRUE(tapped.scriptEnded);
    // The first frame, then press, release, and the label is there on the frame after: four
    // frames in all.
    EXPECT_EQ(tapped.frames, 4);
    ASSERT_EQ(tapped.screenshots.size(), 1u);
    EXPECT_EQ(tapped.screenshots[0], (dir_ / "shown.png").string());
    const Result<PixelImage> shot = ReadPng(tapped.screenshots[0]);
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_EQ(shot->width, Testing::TestHost().DrawableWidth());
    EXPECT_TRUE(Testing::PixelNear(*shot, 2, 2, {255, 0, 0, 255}, 8));
}

TEST_F(UiScriptTest, AScreenThatNeverAppearsOrACoveredButtonFailsTheRunWithOneLine) {
    World world(logSink_);
    Build(world);
    world.SetTargetFrameRate(30);
    const RunResult missing =
        Play(world, "wait frames 2\nwait Screen/Menu timeout 0.5\ntap Screen/BtnShow\n", kUnlimited);
    EXPECT_EQ(missing.scriptFailure, "script line 2: waited 0.5 s for \"Screen/Menu\" which never appeared");
    EXPECT_FALSE(missing.scriptEnded);
    EXPECT_GE(missing.frames, 2 + 15);
    EXPECT_FALSE(world.Find("Screen/Label")->ActiveInHierarchy());

    // A modal layer over the whole screen takes the tap.
    Canvas& modal = Build::MakeCanvas(world, "Modal", {64, 64}, CanvasScaler::ScaleMode::ConstantPixelSize, 10);
    RectTransform::Of(Build::Panel(modal.GetObject(), "Blocker", {0, 0, 0, 0.5f}).GetObject()).Stretch();
    const RunResult covered = Play(world, "wait frames 1\ntap Screen/BtnShow\n");
    EXPECT_EQ(covered.scriptFailure.rfind("script line 2: cannot tap \"Screen/BtnShow\": a tap at its centre (", 0), 0u)
        << covered.scriptFailure;
    EXPECT_NE(covered.scriptFailure.find(") reaches \"Modal/Blocker\" instead"), std::string::npos)
        << covered.scriptFailure;

    // The frame limit cuts a wait short.
    const RunResult cut = Play(world, "wait seconds 10\n", 5);
    EXPECT_EQ(cut.scriptFailure, "script line 1: the run reached its limit of 5 frames before this step ended");
}

}  // namespace
}  // namespace Taleweave::Platform::UI
