// Headless drawing tests of the scene on the renderer: a layer's fit puts an object's drawing
// where the camera sees it, an imposter captures an object into pooled render textures and
// draws it in its place, and an object transition looks as it should half way through.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_device.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "player/engine/animator.h"
#include "player/engine/resource_cache.h"
#include "player/scene/camera_node.h"
#include "player/scene/imposter.h"
#include "player/scene/layer.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/object_transition_shaders.h"
#include "player/scene/render_binding.h"
#include "player/scene/renderer_imposter.h"
#include "player/scene/renderer_scene_camera.h"
#include "player/scene/scene_object.h"
#include "player/scene/testing/render_test_nodes.h"
#include "player/scene/testing/scene_test_support.h"

namespace Taleweave::Player {
namespace {

using Platform::Vector3;

// One tenth of the 1080 x 1920 canvas, so ten canvas units make one pixel and the expected pixel
// positions can be worked out by hand: a 540 x 960 quad covers 54 x 96 pixels.
constexpr int kWidth = 108;
constexpr int kHeight = 192;

using Testing::QuadDescription;
using Testing::QuadNode;
using Testing::QuadType;

// Made on the first call and then shared, since the static lives in the function. Without a host
// there is no reference to return, so a failed creation records the reason and aborts the whole
// run instead of failing one test.
Platform::Host& TestHost() {
    static std::unique_ptr<Platform::Host> host = [] {
        Platform::HostOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.headless = true;
        auto created = Platform::Host::Create(options);
        if (!created.host) {
            ADD_FAILURE() << "no headless host: " << created.error;
            std::abort();
        }
        return std::move(created.host);
    }();
    return *host;
}

// Each test gets a new device, a target as large as the screen and a main camera that draws into
// it, with one scene layer, bg, on sceneRoot_. Tests place objects through cameraNode_, call Draw
// and read single pixels with At.
class SceneRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestHost();
        auto created = Platform::RenderDevice::Create();
        ASSERT_TRUE(created.device) << created.error;
        device_ = std::move(created.device);
        device_->SetScreenSize(kWidth, kHeight);

        target_ = device_->RenderTextures().GetTemporary(kWidth, kHeight);
        ASSERT_TRUE(target_);
        mainCamera_ = std::make_shared<Platform::Camera>();
        // Half the visible height: 19.2 units fill 192 pixels, ten pixels to a unit.
        mainCamera_->SetOrthographicSize(9.6f);
        mainCamera_->SetClearFlags(Platform::CameraClearFlags::SolidColor);
        mainCamera_->SetBackgroundColor(Platform::Color::Clear());
        // Anything on layer 31, which the capture cameras of the tests use, stays out of this
        // picture.
        mainCamera_->SetCullingMask(1u << 0);
        mainCamera_->SetEnabled(false);  // drawn by hand
        main_ = std::make_shared<RendererSceneCamera>(scene_.World(), mainCamera_);

        Scene2D::SetCanvasSize(1080, 1920);
        sceneRoot_ = &SceneTransform::Create(scene_.World(), "scene", nullptr);
        layers_->push_back(std::make_shared<Scene2D::Layer>("bg", main_, sceneRoot_));
        cameraNode_ = Scene2D::CameraNode::Create(layers_);
    }
    // Runs even when a failed assertion ended SetUp early, which is why target_ may still be null.
    // The order matters: nodes and layers go first, the target returns to its pool while the
    // device still exists, and the device goes last.
    void TearDown() override {
        cameraNode_.reset();
        layers_.reset();
        if (target_) device_->RenderTextures().ReleaseTemporary(target_);
        scene_.World().Tick(0.0f);  // frees destroyed objects (and their renderers) before the device
        mainCamera_.reset();
        device_.reset();
    }

    // What the main camera draws into the target, bottom row first.
    Platform::PixelImage Draw() {
        main_->RenderInto(target_.get());
        return device_->ReadPixels(target_.get());
    }
    // The pixel at (x, y) from the lower-left corner, as (r, g, b, a).
    static std::array<int, 4> At(const Platform::PixelImage& image, int x, int y) {
        // Stored rows run from the top, so y is flipped: in a picture 192 high, y = 10 reads row
        // 181. The range is not checked, so x and y must lie inside the image.
        const int row = image.height - 1 - y;
        const uint8_t* p = image.rgba.data() +
                           (static_cast<size_t>(row) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    // Declared first and so destroyed last: main_ is built on its World, and sceneRoot_ is a plain
    // pointer to a transform which that World owns.
    Testing::SceneWorld scene_;
    std::unique_ptr<Platform::RenderDevice> device_;
    std::shared_ptr<Platform::RenderTexture> target_;
    std::shared_ptr<Platform::Camera> mainCamera_;
    std::shared_ptr<RendererSceneCamera> main_;
    SceneTransform* sceneRoot_ = nullptr;
    std::shared_ptr<Scene2D::LayerList> layers_ = std::make_shared<Scene2D::LayerList>();
    std::shared_ptr<Scene2D::CameraNode> cameraNode_;
};

constexpr std::array<int, 4> kRed{255, 0, 0, 255};
constexpr std::array<int, 4> kNone{0, 0, 0, 0};

TEST_F(SceneRenderTest, TheLayerFitPutsCanvasUnitsOntoTheScreen) {
    Scene2D::SceneObject object("hero", cameraNode_);
    ASSERT_TRUE(QuadNode::Create("body", object.root, "bg", 540, 960, {1, 0, 0, 1}));

    Platform::PixelImage image = Draw();
    EXPECT_EQ(At(image, 10, 10), kRed);  // the lower-left quarter of the canvas
    // The last pixel inside the quad, as 540 / 10 = 54 columns and 960 / 10 = 96 rows count from
    // 0; (60, 100) is past both edges.
    EXPECT_EQ(At(image, 53, 95), kRed);
    EXPECT_EQ(At(image, 60, 100), kNone);

    // Moves the quad by 54 and 96 pixels, onto columns 54 to 107 and rows 96 to 191. The next draw
    // must show this with no world tick in between.
    object.root->SetPosition({540, 960});  // to the upper-right quarter
    image = Draw();
    EXPECT_EQ(At(image, 10, 10), kNone);
    EXPECT_EQ(At(image, 100, 180), kRed);

    object.SetActive(false);
    EXPECT_EQ(At(Draw(), 100, 180), kNone);
}

TEST_F(SceneRenderTest, AnImposterCapturesTheObjectAndDrawsItInItsPlace) {
    auto captureCamera = std::make_shared<Platform::Camera>();
    captureCamera->SetOrthographicSize(9.6f);
    // Must agree with the layer number 31 given to RendererSceneCamera below, or the camera would
    // cull what it is meant to capture.
    captureCamera->SetCullingMask(1u << 31);
    captureCamera->SetClearFlags(Platform::CameraClearFlags::SolidColor);
    captureCamera->SetBackgroundColor(Platform::Color::Clear());
    captureCamera->SetEnabled(false);
    RendererSceneCamera capture(scene_.World(), captureCamera, 31);
    RendererImposterRenderer renderer;
    auto material = std::make_shared<Platform::Material>(Platform::Shader::Find("Taleweave/Sprite"));

    Scene2D::SceneObject object("hero", cameraNode_);
    ASSERT_TRUE(QuadNode::Create("body", object.root, "bg", 540, 960, {1, 0, 0, 1}));
    // SetUp already holds target_ from this pool, so the checks compare with this starting count
    // and not with zero.
    const size_t poolBefore = device_->RenderTextures().InUseCount();
    {
        Scene2D::Imposter imposter("hero", object, material, &capture, false, renderer);
        ASSERT_TRUE(imposter.Texture());
        EXPECT_EQ(imposter.TextureCount(), 1u);
        EXPECT_EQ(device_->RenderTextures().InUseCount(), poolBefore + 1);
        const Platform::PixelImage captured = device_->ReadPixels(imposter.Texture().get());
        EXPECT_EQ(At(captured, 1, 1), kRed);
        EXPECT_EQ(At(captured, captured.width / 2, captured.height / 2), kRed);
        EXPECT_EQ(captureCamera->OrthographicSize(), 9.6f);  // given back

        // The object hidden, its imposter draws the picture in its place.
        object.SetActive(false);
        const Platform::PixelImage image = Draw();
        EXPECT_EQ(At(image, 10, 10), kRed);
        EXPECT_EQ(At(image, 60, 100), kNone);

        // The pool count has to fall here, before a tick. The tick after it lets the world free
        // what was destroyed, and only then is the picture checked for being empty.
        imposter.Destroy();
        EXPECT_EQ(device_->RenderTextures().InUseCount(), poolBefore);
        scene_.World().Tick(0.0f);
        EXPECT_EQ(At(Draw(), 10, 10), kNone);
    }
}

// The scene module on the renderer, playing a left wipe of a red 540 x 960 object at the
// lower left of the canvas (54 x 96 pixels here); half way through, the left part is shown
// and the rest is not, with the soft edge between them that the wipe shader draws.
TEST_F(SceneRenderTest, HalfWayThroughAWipeTheLeftPartOfTheObjectIsShown) {
    auto captureCamera = std::make_shared<Platform::Camera>();
    captureCamera->SetOrthographicSize(9.6f);
    captureCamera->SetCullingMask(1u << 31);
    captureCamera->SetClearFlags(Platform::CameraClearFlags::SolidColor);
    captureCamera->SetBackgroundColor(Platform::Color::Clear());
    captureCamera->SetEnabled(false);

    Platform::Object& holder = scene_.World().CreateObject("scene2d");
    holder.AddComponent<QuadType>();
    Scene2D& module = holder.AddComponent<Scene2D>();
    module._root = &SceneTransform::Create(scene_.World(), "scene2d root", nullptr);
    module._mainCamera = main_;
    module._imposterRenderCamera = std::make_shared<RendererSceneCamera>(scene_.World(), captureCamera, 31);
    auto bg = std::make_shared<Scene2D::LayerDescription>();
    bg->name = "bg";
    Scene2D::SetSceneLayers(Scene2D::LayerDescriptionList{bg});
    Scene2D::SetCanvasSize(1080, 1920);
    auto quad = std::make_shared<QuadDescription>();
    quad->id = "hero";
    quad->layer = "bg";
    quad->w = 540;
    quad->h = 960;
    quad->color = {1, 0, 0, 1};
    Scene2D::SetDescriptions(Scene2D::DescriptionList{quad});

    auto add = std::make_shared<Commands::Scene2D::AddObject>();
    add->objectID = "hero";
    add->descriptionID = "hero";
    auto wipe = std::make_shared<Commands::Scene2D::ObjectTransition>();
    wipe->objectID = "hero";
    wipe->type = Commands::Scene2D::ObjectTransition::Type::WipeLeft;
    wipe->time = 2.0f;
    const Scene2D::CommandList commands{add, wipe};
    ResourceCache resources;
    auto animator = std::make_shared<Animator>();
    Animator* timeline = animator.get();
    // Registered before Apply adds anything for the commands, so the batch is opened on the same
    // timeline they use. The event holds a plain pointer to the animator because a shared one,
    // kept inside the animator's own event, would keep it alive forever. The module and resources
    // are held by reference and must outlive the ticks.
    animator->AddEvent(std::nullopt, 0.0f, [&module, timeline, commands, &resources](float) {
        module.BeginBatch(*timeline, commands, resources);
    });
    // Order counts: the wipe names an object that the first command adds.
    for (const auto& command : commands) ASSERT_TRUE(module.Apply(*animator, command, resources));
    // Counted after Apply but before the first tick, so the one extra texture expected below is
    // taken while the timeline plays.
    const size_t poolBefore = device_->RenderTextures().InUseCount();
    animator->Tick(0.0f);
    // The extra half millisecond keeps float error from leaving the timeline at 999 whole
    // milliseconds, which would shift the edge away from k = 0.5.
    animator->Tick(1.0005f);  // 1000 of the timeline's 2000 milliseconds
    ASSERT_TRUE(module.FindObject("hero")->imposter);
    EXPECT_EQ(device_->RenderTextures().InUseCount(), poolBefore + 1);

    // Expected: the snapshot (opaque red) times the wipe's cover at each pixel's centre.
    const Platform::PixelImage image = Draw();
    const float k = 0.5f;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int expected = 0;
            // Outside the object's 54 x 96 pixels the expected value stays 0, so the loop also
            // catches drawing that spills past it.
            if (x < 54 && y < 96) {
                const float s = (static_cast<float>(x) + 0.5f) / 54.0f;
                // Scaling k by 1 + softness lets the edge start and end outside the object: at k =
                // 0 the cover is 0 everywhere, at k = 1 it is 1 everywhere. At k = 0.5 the ramp is
                // centred on s = 0.5, the line between columns 26 and 27, and reaches half the
                // softness to each side.
                const float a = std::clamp((k * (1.0f + kObjectWipeSoftness) - s) / kObjectWipeSoftness, 0.0f, 1.0f);
                expected = static_cast<int>(std::lround(a * 255.0f));
            }
            const auto got = At(image, x, y);
            const int tolerance = 4;
            // Red and alpha are held to the same number, because opaque red faded over a clear
            // background leaves the colour already multiplied by its alpha. The tolerance absorbs
            // rounding to 8 bits.
            if (std::abs(got[0] - expected) > tolerance || got[1] > tolerance || got[2] > tolerance ||
                std::abs(got[3] - expected) > tolerance) {
                // Every bad pixel is counted but only the first five are printed, so a wholly
                // wrong picture doesn't flood the log.
                if (++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << got[0] << " " << got[1] << " " << got[2]
                                  << " " << got[3] << ", expected red and alpha " << expected;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // The covered part is really the object's, the uncovered really empty.
    EXPECT_EQ(At(image, 5, 50), kRed);
    EXPECT_EQ(At(image, 40, 50), kNone);

    // Ticks add up: 1.0005 + 1.5 is past the wipe's 2 seconds.
    animator->Tick(1.5f);  // the end: the object is back, its imposter given back
    EXPECT_FALSE(module.FindObject("hero")->imposter);
    EXPECT_EQ(device_->RenderTextures().InUseCount(), poolBefore);
    scene_.World().Tick(0.0f);
    EXPECT_EQ(At(Draw(), 40, 50), kRed);

    // Both were set through static functions and not on this module, so they are cleared by hand
    // at the end.
    Scene2D::SetDescriptions(std::nullopt);
    Scene2D::SetSceneLayers(std::nullopt);
}

}  // namespace
}  // namespace Taleweave::Player
