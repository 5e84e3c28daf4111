// A chapter that moves through its states with whole-scene transitions and an object
// transition, played headless through the real engine on the real 2D scene: every frame is
// drawn as the reader sees it (the scene, then the transition overlays) and checked against
// the colours the transitions' progress says it must show.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_device.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/testing/render_test_support.h"
#include "player/engine/commands/flow.h"
#include "player/engine/commands/scene2d.h"
#include "player/engine/commands/scene_transition.h"
#include "player/engine/modules/testing/story_world.h"
#include "player/engine/modules/transitions/scene_transitions.h"
#include "player/engine/modules/transitions/testing/transition_chapter.h"
#include "player/scene/imposter.h"
#include "player/scene/layer.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/object_transition_shaders.h"
#include "player/scene/render_binding.h"
#include "player/scene/renderer_scene_camera.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene_node.h"
#include "player/scene/scene_object.h"
#include "player/scene/scene_services.h"
#include "player/scene/scene_transform.h"
#include "player/scene/testing/render_test_nodes.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Testing {
namespace {

namespace ST = Commands::SceneTransition;
namespace S2 = Commands::Scene2D;
using Platform::Testing::PixelAt;
using Platform::Testing::Rgba;

constexpr int kWidth = 54;  // the 1080 x 1920 canvas at a twentieth
constexpr int kHeight = 96;
constexpr int kOverlayLayer = 30;
constexpr int kCaptureLayer = 31;

std::shared_ptr<QuadDescription> Quad(std::string id, std::string layer, float w, float h, Platform::Color color) {
    auto d = std::make_shared<QuadDescription>();
    d->id = std::move(id);
    d->layer = std::move(layer);
    d->w = w;
    d->h = h;
    d->color = color;
    return d;
}

std::shared_ptr<Platform::Camera> SceneCameraObject(std::uint32_t mask) {
    auto camera = std::make_shared<Platform::Camera>();
    camera->SetOrthographicSize(9.6f);
    camera->SetClearFlags(Platform::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Platform::Color::Clear());
    camera->SetCullingMask(mask);
    camera->SetEnabled(false);  // drawn by hand
    return camera;
}

std::shared_ptr<S2::AddObject> Add(std::string id, float time, std::string object) {
    auto c = Cmd<S2::AddObject>(std::move(id), time);
    c->objectID = object;
    c->descriptionID = std::move(object);
    return c;
}
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kWhite{255, 255, 255, 255};

std::string Show(Rgba c) {
    return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + " " + std::to_string(c[3]);
}

class SceneTransitionsE2E : public StoryWorld {
protected:
    SceneTransitionsE2E() : StoryWorld(std::make_shared<SceneServices>()) {}
    void SetUp() override {
        StoryWorld::SetUp();
        Platform::Testing::TestHost();
        auto created = Platform::RenderDevice::Create({}, &deviceLog_);
        ASSERT_TRUE(created.device) << created.error;
        device_ = std::move(created.device);
        device_->SetScreenSize(kWidth, kHeight);
        auto target = device_->RenderTextures().GetTemporary(kWidth, kHeight);
        ASSERT_TRUE(target);
        frame_ = target;

        world_->CreateObject("types").AddComponent<QuadType>();
        RegisterObjectTransitionShaders();
        // The transitions are registered before the scene, so that at a batch start the
        // snapshot of the last state is taken before the scene changes.
        Platform::Object& holder = world_->CreateObject("scene2d");
        transitions_ = &SceneTransitions::Create(*world_, nullptr, nullptr, kOverlayLayer);
        scene2d_ = &holder.AddComponent<Scene2D>();
        transitions_->SetScene(scene2d_);
        mainCamera_ = SceneCameraObject(1u << 0);
        mainCamera_->SetBackgroundColor(Platform::Color::Black());
        scene2d_->_root = &SceneTransform::Create(*world_, "scene2d root", nullptr);
        scene2d_->_mainCamera = std::make_shared<RendererSceneCamera>(*world_, mainCamera_);
        scene2d_->_imposterRenderCamera =
            std::make_shared<RendererSceneCamera>(*world_, SceneCameraObject(1u << kCaptureLayer), kCaptureLayer);
        auto snapshotCamera = SceneCameraObject(1u << 0);
        snapshotCamera->SetBackgroundColor(Platform::Color::Black());
        scene2d_->_sceneRenderCamera = std::make_shared<RendererSceneCamera>(*world_, snapshotCamera);

        auto bg = std::make_shared<Scene2D::LayerDescription>();
        bg->name = "bg";
        auto fg = std::make_shared<Scene2D::LayerDescription>();
        fg->name = "fg";
        Scene2D::SetSceneLayers(Scene2D::LayerDescriptionList{bg, fg});
        Scene2D::SetCanvasSize(1080, 1920);
        Scene2D::SetDescriptions(Scene2D::DescriptionList{
            Quad("red", "bg", 1080, 1920, {1, 0, 0, 1}), Quad("blue", "fg", 1080, 1920, {0, 0, 1, 1}),
            Quad("hero", "fg", 540, 1920, {0, 1, 0, 1}),  // the left half of the canvas
        });

        overlayCamera_ = std::make_unique<Platform::Camera>();
        overlayCamera_->SetCullingMask(1u << kOverlayLayer);
        overlayCamera_->SetClearFlags(Platform::CameraClearFlags::Nothing);
        overlayCamera_->SetTargetTexture(frame_);
        overlayCamera_->SetEnabled(false);
    }
    void TearDown() override {
        Scene2D::SetDescriptions(std::nullopt);
        Scene2D::SetSceneLayers(std::nullopt);
        overlayCamera_.reset();
        if (frame_) device_->RenderTextures().ReleaseTemporary(frame_);
        frame_.reset();
        StoryWorld::TearDown();
        mainCamera_.reset();
        device_.reset();
    }

    // The frame as the reader sees it: the live scene through the main camera, then the
    // overlays on top.
    Platform::PixelImage Composite() {
        scene2d_->_mainCamera->RenderInto(frame_.get());
        overlayCamera_->Render();
        return device_->ReadPixels(frame_.get());
    }
    // The shown overlay, if any; at most one may be.
    SceneTransitionOverlay* Shown() {
        SceneTransitionOverlay* shown = nullptr;
        for (auto* overlay : {transitions_->FadeTransition(), transitions_->MaskTransition(),
                              transitions_->BlendTransition(), transitions_->ShaderTransition()}) {
            if (overlay->GetObject().ActiveSelf()) {
                EXPECT_EQ(shown, nullptr) << "two overlays at once";
                shown = overlay;
            }
        }
        return shown;
    }
    std::string Var(const std::string& name) {
        const auto& variables = Engine::Variables();
        const auto found = variables.find(name);
        return found != variables.end() ? found->second : "";
    }

    std::shared_ptr<Platform::CaptureSink> deviceSink_ = std::make_shared<Platform::CaptureSink>();
    Platform::Logger deviceLog_{deviceSink_};
    std::unique_ptr<Platform::RenderDevice> device_;
    std::shared_ptr<Platform::RenderTexture> frame_;
    std::shared_ptr<Platform::Camera> mainCamera_;
    std::unique_ptr<Platform::Camera> overlayCamera_;
    SceneTransitions* transitions_ = nullptr;
    Scene2D* scene2d_ = nullptr;
};

std::shared_ptr<S2::RemoveObject> Remove(std::string id, float time, std::string object) {
    auto c = Cmd<S2::RemoveObject>(std::move(id), time);
    c->objectID = std::move(object);
    return c;
}

// Each state builds its scene at 0 and changes it at 0.2 under a transition that starts then
// (a snapshot shows the scene after the batch start and the earlier commands of its time):
// red --blend--> blue on top --white fade--> blue removed, red --cut--> the hero fading in on
// the left half --blend--> red. Right pixels follow the scene transitions, left pixels also
// the hero's fade.
TEST_F(SceneTransitionsE2E, AChapterOnTheRealSceneChangesStateThroughTransitions) {
    auto fade = Transition<ST::Fade>("fade", 0.2f, 0.5f);
    fade->r = fade->g = fade->b = 1.0f;
    auto heroIn = Cmd<S2::ObjectTransition>("hero-in", 0.2f);
    heroIn->objectID = "hero";
    heroIn->type = S2::ObjectTransition::Type::Fade;
    heroIn->time = 1.0f;
    Play(MakeChapter(
        "ch", {
                  State("one", {Add("a1", 0.0f, "red"), Expr("e1", 0.0f, "step = 1"), JumpTo("j1", 0.4f, "two")}),
                  State("two", {Add("a2", 0.0f, "red"), Expr("e2", 0.0f, "step = 2"),
                                Transition<ST::Blend>("blend", 0.2f, 0.5f), Add("a3", 0.2f, "blue"),
                                JumpTo("j2", 1.0f, "three")}),
                  State("three", {Add("a4", 0.0f, "red"), Add("a5", 0.0f, "blue"), Expr("e3", 0.0f, "step = 3"), fade,
                                  Remove("r1", 0.2f, "blue"), JumpTo("j3", 1.0f, "four")}),
                  State("four", {Add("a6", 0.0f, "red"), Expr("e4", 0.0f, "step = 4"), Add("a7", 0.2f, "hero"), heroIn,
                                 JumpTo("j4", 1.6f, "five")}),
                  State("five", {Add("a8", 0.0f, "red"), Add("a9", 0.0f, "hero"), Expr("e5", 0.0f, "step = 5"),
                                 Transition<ST::Blend>("blend2", 0.2f, 0.5f), Remove("r2", 0.2f, "hero")}),
              }));

    // Per step, the (right, left) picture before its change at 0.2 and after it.
    struct Change {
        std::pair<Rgba, Rgba> before, after;
    };
    const std::map<std::string, Change> changes = {{"1", {{kRed, kRed}, {kRed, kRed}}},
                                                   {"2", {{kRed, kRed}, {kBlue, kBlue}}},
                                                   {"3", {{kBlue, kBlue}, {kRed, kRed}}},
                                                   {"4", {{kRed, kRed}, {kRed, kGreen}}},
                                                   {"5", {{kRed, kGreen}, {kRed, kRed}}}};
    const int rightX = kWidth * 3 / 4;
    const int leftX = kWidth / 4;
    const int y = kHeight / 2;
    std::string lastSeen;
    bool changed = false;  // the step's change has begun: its transition was seen
    std::map<std::string, int> midway;
    int heroMidway = 0;
    const int poolBefore = static_cast<int>(device_->RenderTextures().InUseCount());
    for (int i = 0; i < 360; ++i) {  // six seconds; the chapter takes about four and a half
        Frame();
        const std::string step = Var("step");
        if (step.empty()) continue;
        if (step != lastSeen) changed = step == "1";
        lastSeen = step;
        const Platform::PixelImage picture = Composite();
        const Rgba right = PixelAt(picture, rightX, y);
        const Rgba left = PixelAt(picture, leftX, y);
        const Change& change = changes.at(step);
        SceneTransitionOverlay* shown = Shown();
        auto hero = step == "4" ? scene2d_->FindObject("hero") : nullptr;
        if (shown != nullptr || (hero && hero->imposter)) changed = true;
        const auto& now = changed ? change.after : change.before;
        EXPECT_LE(device_->RenderTextures().InUseCount(), 3u);
        if (shown == nullptr) {
            EXPECT_TRUE(Near(right, now.first, 2)) << "frame " << i << " step " << step << ": " << Show(right);
            const auto& object = hero;
            if (object && object->imposter && object->imposter->Materials() &&
                !object->imposter->Materials()->empty()) {
                // The hero fading in over the red: its snapshot times the fade's progress.
                const float k = object->imposter->Materials()->front()->GetFloat("_k");
                EXPECT_TRUE(Near(left, Mix(kRed, kGreen, k), 4))
                    << "hero frame " << i << " k=" << k << ": " << Show(left);
                if (k > 0.3f && k < 0.7f) ++heroMidway;
            } else {
                EXPECT_TRUE(Near(left, now.second, 2)) << "frame " << i << " step " << step << ": " << Show(left);
            }
            continue;
        }
        const float k = shown->GetMaterial()->GetFloat(shown->ProgressPropertyID());
        if (step == "3") {
            EXPECT_EQ(shown, transitions_->FadeTransition());
            const Rgba want = k < 0.5f ? Mix(change.before.first, kWhite, k * 2.0f)
                                       : Mix(kWhite, change.after.first, (k - 0.5f) * 2.0f);
            EXPECT_TRUE(Near(right, want, 4)) << "fade frame " << i << " k=" << k << ": " << Show(right);
        } else {
            EXPECT_EQ(shown, transitions_->BlendTransition()) << "step " << step;
            EXPECT_TRUE(Near(right, Mix(change.before.first, change.after.first, k), 4))
                << "frame " << i << " step " << step << " k=" << k << ": " << Show(right);
            EXPECT_TRUE(Near(left, Mix(change.before.second, change.after.second, k), 4))
                << "frame " << i << " step " << step << " k=" << k << ": " << Show(left);
        }
        if (k > 0.3f && k < 0.7f) ++midway[step];
    }

    EXPECT_EQ(lastSeen, "5");
    for (const char* step : {"2", "3", "5"}) EXPECT_GT(midway[step], 3) << step;
    EXPECT_GT(heroMidway, 3);
    EXPECT_EQ(Shown(), nullptr);
    if (auto hero = scene2d_->FindObject("hero")) {
        EXPECT_FALSE(hero->imposter);
    }
    EXPECT_TRUE(transitions_->RenderTextures().empty());
    // Snapshots and imposters are all given back: only this test's own frame is still held.
    EXPECT_EQ(static_cast<int>(device_->RenderTextures().InUseCount()), poolBefore);
    EXPECT_EQ(poolBefore, 1);
}

}  // namespace
}  // namespace Taleweave::Player::Testing
