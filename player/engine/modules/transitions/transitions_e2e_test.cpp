// A chapter that moves through its states by jumps, each state opening with a transition,
// played headless through the real engine with a stand-in scene whose colour follows a story
// variable: every frame is composited and checked against the colour the overlay's progress
// says it must show.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "platform/render/material.h"
#include "platform/render/testing/render_test_support.h"
#include "player/engine/commands/flow.h"
#include "player/engine/commands/scene_transition.h"
#include "player/engine/modules/testing/story_world.h"
#include "player/engine/modules/transitions/scene_transitions.h"
#include "player/engine/modules/transitions/testing/transition_chapter.h"
#include "player/engine/modules/transitions/testing/transition_scene.h"

namespace Taleweave::Player::Testing {
namespace {

namespace ST = Commands::SceneTransition;
using Platform::Testing::PixelAt;
using Platform::Testing::Rgba;

constexpr int kOverlayLayer = 30;

// Keyed by the value of the story variable "bg"; the empty key stands for the time before a state
// has set it. Each state that follows another has a colour different from it, so an overlay mixing
// the wrong pair shows up.
const std::map<std::string, Rgba> kPalette = {
    {"", {0, 0, 0, 255}},    {"1", {255, 0, 0, 255}},     {"2", {0, 255, 0, 255}},
    {"3", {0, 0, 255, 255}}, {"4", {255, 255, 255, 255}},
};

class TransitionsE2E : public StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        Platform::Testing::TestHost();
        auto created = Platform::RenderDevice::Create({}, &deviceLog_);
        ASSERT_TRUE(created.device) << created.error;
        device_ = std::move(created.device);
        device_->SetScreenSize(64, 64);
        scene_ = &world_->CreateObject("scene").AddComponent<SolidScene>();
        // The scene and Composite both take their colour from Live, so what a transition captures
        // and what the test calls live come from the same variable.
        scene_->colorOf = [] { return Live(); };
        transitions_ = &SceneTransitions::Create(*world_, nullptr, scene_, kOverlayLayer);
        auto target = Platform::RenderTexture::Create(device_->ScreenWidth(), device_->ScreenHeight());
        ASSERT_TRUE(target.texture) << target.error;
        frame_ = target.texture;
        overlayCamera_ = std::make_unique<Platform::Camera>();
        // Only the overlay layer is drawn, bit 30 of the mask; the live scene is put into the
        // frame by Composite instead.
        overlayCamera_->SetCullingMask(1u << kOverlayLayer);
        // Clearing would wipe out the live colour that Composite has just filled in, and the
        // overlays would have nothing to blend over.
        overlayCamera_->SetClearFlags(Platform::CameraClearFlags::Nothing);
        overlayCamera_->SetTargetTexture(frame_);
        // Disabled, the camera draws only when Composite calls Render itself.
        overlayCamera_->SetEnabled(false);
    }
    // The camera targets the frame, so it goes before the frame does. The device goes last, after
    // the base class has ended its own part, because textures and materials depend on it.
    void TearDown() override {
        overlayCamera_.reset();
        frame_.reset();
        StoryWorld::TearDown();
        device_.reset();
    }

    // Falls back to black twice: when "bg" is not set yet, and when its value has no entry in the
    // palette.
    static Rgba Live() {
        const auto& variables = Engine::Variables();
        const auto found = variables.find("bg");
        const auto colour = kPalette.find(found != variables.end() ? found->second : "");
        return colour != kPalette.end() ? colour->second : Rgba{0, 0, 0, 255};
    }
    // The centre pixel of this frame as the reader sees it.
    Rgba Composite() {
        FillTexture(frame_, Live());
        overlayCamera_->Render();
        const auto picture = device_->ReadPixels(frame_.get());
        // One pixel can stand for the whole frame because the scene is a single colour and the
        // transitions played here change evenly over the screen.
        return PixelAt(picture, picture.width / 2, picture.height / 2);
    }

    // The order of these members matters: the logger is built from the sink, and the device is
    // given a pointer to the logger. Members are destroyed in reverse, so the logger outlives the
    // device.
    std::shared_ptr<Platform::CaptureSink> deviceSink_ = std::make_shared<Platform::CaptureSink>();
    Platform::Logger deviceLog_{deviceSink_};
    std::unique_ptr<Platform::RenderDevice> device_;
    SolidScene* scene_ = nullptr;
    SceneTransitions* transitions_ = nullptr;
    std::shared_ptr<Platform::RenderTexture> frame_;
    std::unique_ptr<Platform::Camera> overlayCamera_;
};

TEST_F(TransitionsE2E, AChapterChangesStateThroughSeveralTransitions) {
    auto fade = Transition<ST::Fade>("fade", 0.0f, 0.5f);
    fade->r = fade->g = fade->b = 1.0f;
    auto mask = Transition<ST::Mask>("mask", 0.0f, 0.5f);
    // No such mask exists here, and the table of expected overlays below wants state three to run
    // as a plain blend.
    mask->maskTexture = "masks/not-there";
    auto library = Transition<ST::Shader>("fadeTo", 0.0f, 0.5f);
    library->name = "GL-Transitions/Fade";
    // The jumps add up to 0.4 + 3 * 0.8 = 2.8 seconds, and the last fade takes 0.5 more. Each
    // transition of 0.5 seconds ends 0.3 before the next jump, so frames without an overlay are
    // checked as well.
    Play(MakeChapter("ch", {
                               State("one", {Expr("e1", 0.0f, "bg = 1"), JumpTo("j1", 0.4f, "two")}),
                               State("two", {Transition<ST::Blend>("blend", 0.0f, 0.5f), Expr("e2", 0.0f, "bg = 2"),
                                             JumpTo("j2", 0.8f, "three")}),
                               State("three", {mask, Expr("e3", 0.0f, "bg = 3"), JumpTo("j3", 0.8f, "four")}),
                               State("four", {library, Expr("e4", 0.0f, "bg = 4"), JumpTo("j4", 0.8f, "five")}),
                               State("five", {fade, Expr("e5", 0.0f, "bg = 1")}),
                           }));

    // Which overlay each state's transition must use, and what the frame must show for a
    // progress k between the colour of the state before and the live one.
    std::map<std::string, std::string> overlayOf = {{"2", "Blend"}, {"3", "Blend"}, {"4", "Shader"}};
    // State one opens without a transition, so the first overlay seen goes from colour "1" to
    // colour "2".
    std::string previous = "1";
    std::map<std::string, int> checkedMidway;
    std::string lastSeen;
    int fadeFrames = 0;
    for (int i = 0; i < 300; ++i) {  // five seconds: the chapter takes about three and a half
        Frame();
        const Rgba live = Live();
        const std::string bg = Engine::Variables().contains("bg") ? Engine::Variables().at("bg") : "";
        // Remembers the colour a state came from and holds it until the next change. From "" to
        // "1" nothing is remembered, from "1" to "2" previous becomes "1", and from "4" back to
        // "1" it becomes "4".
        if (bg != lastSeen && !lastSeen.empty()) previous = lastSeen;
        lastSeen = bg;
        const Rgba got = Composite();
        // frame_ is not among the textures counted here: the last check of the test expects 0
        // while the fixture still holds it.
        EXPECT_LE(device_->RenderTextures().InUseCount(), 3u);

        SceneTransitionOverlay* shown = nullptr;
        for (auto* overlay : {transitions_->FadeTransition(), transitions_->MaskTransition(),
                              transitions_->BlendTransition(), transitions_->ShaderTransition()}) {
            if (overlay->GetObject().ActiveSelf()) {
                ASSERT_EQ(shown, nullptr) << "two overlays at once";
                shown = overlay;
            }
        }
        if (shown == nullptr) {
            EXPECT_TRUE(Near(got, live, 2)) << "frame " << i << " state bg=" << bg;
            continue;
        }
        // The progress is read back from the material under the overlay's own property, so the
        // same check serves "_k" and "progress".
        const float k = shown->GetMaterial()->GetFloat(shown->ProgressPropertyID());
        const Rgba old = kPalette.at(previous);
        // An overlay over colour "1" can only be the fade of state five, since state one has no
        // transition. The colour before is white, so the frame stays white up to k = 0.5; at k =
        // 0.75 it is half way to red, about (255, 128, 128).
        if (bg == "1") {
            // White fade from the last state's colour to the new one.
            ++fadeFrames;
            EXPECT_EQ(shown, transitions_->FadeTransition());
            const Rgba white{255, 255, 255, 255};
            const Rgba want = k < 0.5f ? Mix(old, white, k * 2.0f) : Mix(white, live, (k - 0.5f) * 2.0f);
            EXPECT_TRUE(Near(got, want, 4)) << "fade frame " << i << " k=" << k;
        } else {
            EXPECT_EQ(shown->GetObject().Name(), overlayOf.at(bg));
            EXPECT_TRUE(Near(got, Mix(old, live, k), 4)) << "frame " << i << " bg=" << bg << " k=" << k;
            // Counts frames well inside the transition, where a mix differs clearly from both
            // ends. This stretch is 0.4 of 0.5 seconds, about 12 frames at 60 a second, so asking
            // for more than three leaves ample room.
            if (k > 0.3f && k < 0.7f) ++checkedMidway[bg];
        }
    }
    EXPECT_EQ(lastSeen, "1");
    EXPECT_EQ(previous, "4");
    EXPECT_GT(fadeFrames, 5);
    for (const char* state : {"2", "3", "4"}) EXPECT_GT(checkedMidway[state], 3) << state;
    EXPECT_FALSE(transitions_->FadeTransition()->GetObject().ActiveSelf());
    EXPECT_TRUE(transitions_->RenderTextures().empty());
    EXPECT_EQ(device_->RenderTextures().InUseCount(), 0u);
}

}  // namespace
}  // namespace Taleweave::Player::Testing
