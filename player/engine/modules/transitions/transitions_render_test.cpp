// Transitions drawn headless: the overlays composited over a live scene, compared with
// pictures computed here, and the snapshots' trip through the render-texture pool.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/shader.h"
#include "platform/render/testing/render_test_support.h"
#include "player/engine/commands/scene_transition.h"
#include "player/engine/modules/transitions/render_texture_util.h"
#include "player/engine/modules/transitions/scene_transitions.h"
#include "player/engine/modules/transitions/testing/transition_scene.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player {
namespace {

namespace ST = Commands::SceneTransition;
using Platform::Testing::ImagesNear;
using Platform::Testing::MakeImage;
using Platform::Testing::Rgba;
using Platform::Testing::SolidImage;

constexpr int kOverlayLayer = 30;
constexpr int kSize = 64;  // the test host's screen
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

template <class T>
std::shared_ptr<T> Transition(std::string id, float start, float time) {
    auto c = std::make_shared<T>();
    c->id = std::move(id);
    c->startTime = start;
    c->time = time;
    return c;
}

// A resource source that knows a single texture: FetchLoader hands out the loader when the joined
// paths equal `key` and null otherwise. Tests that need no asset pass an instance without setting
// it up.
class OneTexture final : public IResourceSource {
public:
    class Loader final : public TypedAssetLoader<Platform::Texture2D> {
    public:
        // Completes within the call, so a test never has to wait for an asset.
        void Load(const std::vector<std::string>&, std::function<void()> done) override { done(); }
        void Release() override {}
    };
    std::string key;
    Loader loader;

protected:
    AssetLoader* FetchLoader(const std::vector<std::string>& paths) override {
        return IResourcePreloader::JoinKey(paths) == key ? &loader : nullptr;
    }
};

class TransitionsRenderTest : public Platform::Testing::RenderTest {
protected:
    // As a member it opens before SetUp and closes after TearDown, so the world lives wholly
    // inside this story.
    StoryContext::Scope story_;  // the module registers in this test's story
    void SetUp() override {
        RenderTest::SetUp();
        Platform::WorldOptions options;
        options.logSink = logSink_;
        world_ = std::make_unique<Platform::World>(std::move(options));
        scene_ = &world_->CreateObject("scene").AddComponent<Testing::SolidScene>();
        // Red is what a snapshot catches; Start turns the scene blue afterwards, so old and new
        // can be told apart in each picture.
        scene_->color = kRed;
        transitions_ = &SceneTransitions::Create(*world_, nullptr, scene_, kOverlayLayer);
        frame_ = Target(kSize, kSize);
        overlayCamera_ = std::make_unique<Platform::Camera>();
        overlayCamera_->SetCullingMask(1u << kOverlayLayer);
        // Composite fills the frame before this camera draws, and a clear would remove the live
        // scene under the overlays.
        overlayCamera_->SetClearFlags(Platform::CameraClearFlags::Nothing);
        overlayCamera_->SetTargetTexture(frame_);
        overlayCamera_->SetEnabled(false);  // drawn by Composite only
    }
    // The camera and the world go while the device still exists; the base class tears down last.
    void TearDown() override {
        overlayCamera_.reset();
        world_.reset();
        RenderTest::TearDown();
    }

    // One frame as the reader sees it: the live scene, then the overlays above it.
    Platform::PixelImage Composite() {
        Testing::FillTexture(frame_, scene_->color);
        overlayCamera_->Render();
        return Device().ReadPixels(frame_.get());
    }
    // Starts `command` at time 0 over the red scene and turns the live scene blue beneath it.
    std::shared_ptr<Animator> Start(const std::shared_ptr<Command>& command, IResourceSource& resources) {
        auto animator = std::make_shared<Animator>();
        // A new batch gives back what an earlier one still held, so a test can call Start again in
        // the middle of a transition.
        transitions_->BeginBatch(*animator, {}, resources);
        EXPECT_TRUE(transitions_->Apply(*animator, command, resources));
        // The tick at time 0 runs the start of the transition, which takes the snapshot. It has to
        // come before the colour changes, or the snapshot would be blue as well and the tests
        // could not tell it from the live scene.
        animator->Tick(0.0f);
        scene_->color = kBlue;
        return animator;
    }

    std::unique_ptr<Platform::World> world_;
    Testing::SolidScene* scene_ = nullptr;
    SceneTransitions* transitions_ = nullptr;
    std::shared_ptr<Platform::RenderTexture> frame_;
    std::unique_ptr<Platform::Camera> overlayCamera_;
    OneTexture none_;
};

TEST_F(TransitionsRenderTest, FadeGoesThroughItsColourToTheLiveScene) {
    auto fade = Transition<ST::Fade>("f", 0.0f, 1.0f);
    // Only green is set, and the middle of the fade is expected to be pure green.
    fade->g = 1.0f;
    auto animator = Start(fade, none_);
    EXPECT_TRUE(ImagesNear(Composite(), SolidImage(kSize, kSize, kRed), 1));
    // Progress 0.25 is half way through the first half: red and green mix evenly to about (128,
    // 128, 0).
    animator->Tick(0.25f);
    EXPECT_TRUE(ImagesNear(Composite(), SolidImage(kSize, kSize, {128, 128, 0, 255}), 3));
    animator->Tick(0.25f);  // the middle: the colour alone
    EXPECT_TRUE(ImagesNear(Composite(), SolidImage(kSize, kSize, {0, 255, 0, 255}), 3));
    // Progress 0.75 is half way through the second half, so the green covers the blue scene at
    // half strength.
    animator->Tick(0.25f);
    EXPECT_TRUE(ImagesNear(Composite(), SolidImage(kSize, kSize, {0, 128, 128, 255}), 3));
    // Goes to 1.25, past the end, so the end of the transition has run and the live scene stands
    // alone.
    animator->Tick(0.5f);
    EXPECT_TRUE(ImagesNear(Composite(), SolidImage(kSize, kSize, kBlue), 1));
    // The scene was rendered once, for the snapshot. Composite fills the frame with the scene's
    // colour and does not render the scene, so it adds nothing to the count.
    EXPECT_EQ(*scene_->renders, 1);
    EXPECT_EQ(Device().RenderTextures().InUseCount(), 0u);
}

TEST_F(TransitionsRenderTest, BlendAndMaskAtTheirMiddle) {
    auto animator = Start(Transition<ST::Blend>("b", 0.0f, 1.0f), none_);
    // At half opacity the red snapshot adds 128 red and lets half of the blue through, which gives
    // (128, 0, 128).
    animator->Tick(0.5f);
    EXPECT_TRUE(ImagesNear(Composite(), SolidImage(kSize, kSize, {128, 0, 128, 255}), 3));

    // A mask black on the left half and white on the right: at the middle the left half has
    // gone to the live scene and the right half still shows the snapshot.
    OneTexture masks;
    masks.key = "masks/half";
    masks.loader.asset = MakeTexture(MakeImage(2, 1, [](int x, int) {
        return x == 0 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
    }));
    // Two texels are stretched over 64 pixels. Bilinear filtering would ramp from black to white
    // around the middle and move the edge away from x = 32 for part of the picture.
    masks.loader.asset->SetFilterMode(Platform::FilterMode::Point);
    // The first Start left the scene blue; the second snapshot must be red again.
    scene_->color = kRed;
    auto mask = Transition<ST::Mask>("m", 0.0f, 1.0f);
    mask->maskTexture = "masks/half";
    // Without softness a pixel is either snapshot or live scene, so the picture below can be
    // compared exactly but for rounding.
    mask->soft = 0.0f;
    animator = Start(mask, masks);
    // At progress 0.5 the left half, with mask value 0, lies below it and is gone; the right half,
    // with value 1, lies above it and stays.
    animator->Tick(0.5f);
    EXPECT_TRUE(
        ImagesNear(Composite(), MakeImage(kSize, kSize, [](int x, int) { return x < kSize / 2 ? kBlue : kRed; }), 3));
    animator->Tick(0.6f);
    EXPECT_TRUE(ImagesNear(Composite(), SolidImage(kSize, kSize, kBlue), 1));
}

TEST_F(TransitionsRenderTest, PageCurlHalfWayFoldsTheSnapshotAlongTheDiagonal) {
    auto animator = Start(Transition<ST::PageCurl>("p", 0.0f, 1.0f), none_);
    animator->Tick(0.5f);
    const Platform::PixelImage picture = Composite();
    // Above the anti-diagonal the page is gone; below it lies its pale back.
    Platform::PixelImage expected = picture;
    // `expected` starts as a copy of the picture, so the pixels skipped near the fold compare
    // equal to themselves and only the two sides are tested.
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (std::abs(x - y) <= 2) continue;  // the fold itself
            // The back equals the red page mixed with 60 percent white: green and blue are 0.6 *
            // 255 = 153.
            const Rgba want = x > y ? kBlue : Rgba{255, 153, 153, 255};
            // Pixels lie row by row with four bytes each: x = 3, y = 1 starts at byte (64 + 3) * 4
            // = 268.
            for (int i = 0; i < 4; ++i)
                expected.rgba[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4 + static_cast<size_t>(i)] =
                    static_cast<uint8_t>(want[static_cast<size_t>(i)]);
        }
    }
    EXPECT_TRUE(ImagesNear(picture, expected, 4));
    EXPECT_EQ(*scene_->renders, 1);  // no "_ToTexture": one snapshot
}

TEST_F(TransitionsRenderTest, ShadersWithToTextureGetTheLiveSceneAtEveryStep) {
    auto shader = Transition<ST::Shader>("s", 0.0f, 1.0f);
    shader->name = "GL-Transitions/Fade";
    auto animator = Start(shader, none_);
    // The start renders the scene too, so the steps are counted from here.
    const int afterStart = *scene_->renders;
    for (int step = 1; step <= 3; ++step) {
        animator->Tick(0.25f);
        // One texture for the snapshot and one for the live scene: each step has to give back or
        // reuse the previous live picture, or the number would grow with the ticks.
        EXPECT_LE(transitions_->RenderTextures().size(), 2u);
        EXPECT_LE(Device().RenderTextures().InUseCount(), 2u);
    }
    // Each tick renders the live scene exactly once more.
    EXPECT_EQ(*scene_->renders, afterStart + 3);
    // 0.75 of the way from the red snapshot to the blue live scene.
    EXPECT_TRUE(ImagesNear(Composite(), SolidImage(kSize, kSize, {64, 0, 191, 255}), 3));
    // Passing the end gives back both textures, not just the one of the last step.
    animator->Tick(0.5f);
    EXPECT_TRUE(transitions_->RenderTextures().empty());
    EXPECT_EQ(Device().RenderTextures().InUseCount(), 0u);
}

TEST_F(TransitionsRenderTest, ANewBatchGivesEverySnapshotBackAndLateEndsReleaseNothing) {
    auto animator = std::make_shared<Animator>();
    // Both commands go on one timeline without a BeginBatch between them, since that would drop
    // the first.
    ASSERT_TRUE(transitions_->Apply(*animator, Transition<ST::Fade>("f", 0.0f, 1.0f), none_));
    ASSERT_TRUE(transitions_->Apply(*animator, Transition<ST::WaterDrop>("w", 0.0f, 1.0f), none_));
    animator->Tick(0.0f);
    animator->Tick(0.5f);
    EXPECT_EQ(transitions_->RenderTextures().size(), 3u);  // fade, old scene, live scene
    EXPECT_EQ(Device().RenderTextures().InUseCount(), 3u);

    auto next = std::make_shared<Animator>();
    // A batch begun on another animator, with no commands of its own, still clears what the old
    // one showed. The old animator is not told and keeps its remaining steps.
    transitions_->BeginBatch(*next, {}, none_);
    EXPECT_TRUE(transitions_->RenderTextures().empty());
    EXPECT_EQ(Device().RenderTextures().InUseCount(), 0u);
    for (auto* overlay : {transitions_->FadeTransition(), transitions_->ShaderTransition()}) {
        EXPECT_FALSE(overlay->GetObject().ActiveSelf());
    }

    // Another caller takes a pooled texture; the old timeline's ends must not give it back.
    auto other = RenderTextureUtil::Create(kSize, kSize, true, false, false);
    ASSERT_TRUE(other);
    // Runs the old timeline past its end. The pool may have handed `other` the very texture the
    // old transition used, so an end that released its texture unconditionally would take it from
    // its new owner; the count has to stay at 1.
    animator->Tick(1.0f);
    EXPECT_EQ(Device().RenderTextures().InUseCount(), 1u);
    RenderTextureUtil::Release(other);
}

TEST_F(TransitionsRenderTest, TheOverlayWritesTheNamedProperties) {
    const auto quad = SceneTransitionOverlay::BuildQuad();
    // The corners are clip-space positions, so the quad covers the whole target without any camera
    // matrix. The texture coordinates run from 0 to 1 in the same order.
    EXPECT_EQ(quad->Vertices(), (std::vector<Platform::Vector3>{{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ(quad->UVs(), (std::vector<Platform::Vector2>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Two triangles share the edge between vertices 1 and 2, and both wind clockwise with y
    // pointing up. Changing one of them alone would make them face opposite ways.
    EXPECT_EQ(quad->Indices(), (std::vector<uint16_t>{0, 2, 1, 2, 3, 1}));

    SceneTransitionOverlay& overlay = *transitions_->ShaderTransition();
    const auto& material = overlay.GetMaterial();
    ASSERT_TRUE(material);
    const auto wide = MakeTexture(SolidImage(4, 2, kRed));
    overlay.SetMainTexture(wide);
    EXPECT_EQ(material->GetTexture("_MainTex"), wide);
    // The ratio is width over height, 4 / 2 = 2.
    EXPECT_FLOAT_EQ(material->GetFloat("ratio"), 2.0f);
    // Null puts the black texture in place. It has no picture size to take a ratio from, so the
    // last ratio stays.
    overlay.SetMainTexture(nullptr);
    EXPECT_EQ(material->GetTexture("_MainTex"), Device().BlackTexture());
    EXPECT_FLOAT_EQ(material->GetFloat("ratio"), 2.0f);  // kept

    // Progress is clamped to the range 0 to 1 before it reaches the material: 1.5 becomes 1 and
    // -0.5 becomes 0.
    overlay.SetProgress(1.5f);
    EXPECT_FLOAT_EQ(material->GetFloat("_k"), 1.0f);
    overlay.SetProgress(-0.5f);
    EXPECT_FLOAT_EQ(material->GetFloat("_k"), 0.0f);
    // Parameters are named without their decoration: "Soft" is written to "_Soft", and the texture
    // "Mask" to "_MaskTex".
    overlay.SetParameter("Soft", 0.3f);
    EXPECT_FLOAT_EQ(material->GetFloat("_Soft"), 0.3f);
    overlay.SetTextureParameter("Mask", wide);
    EXPECT_EQ(material->GetTexture("_MaskTex"), wide);

    EXPECT_FALSE(overlay.UsesToTexture());
    // The progress property changes together with the shader, so SetProgress below writes
    // "progress" and no longer "_k". Whether the live scene is needed follows the shader too:
    // water drop declares "_ToTexture", the page curl does not.
    overlay.SetShader(Platform::Shader::Find("GL-Transitions/WaterDrop"), "progress");
    EXPECT_TRUE(overlay.UsesToTexture());
    EXPECT_EQ(overlay.GetMaterial(), material);  // the same material, given the new shader
    overlay.SetProgress(0.5f);
    EXPECT_FLOAT_EQ(material->GetFloat("progress"), 0.5f);
    overlay.SetToTexture(nullptr);
    EXPECT_EQ(material->GetTexture("_ToTexture"), Device().BlackTexture());
    overlay.SetShader(Platform::Shader::Find("GL-Transitions/InvertedPageCurl"), "progress");
    EXPECT_FALSE(overlay.UsesToTexture());
}

// Runs with limited device options, so that the size cap of RenderTextureUtil::Create comes into
// play.
class SmallDeviceTest : public TransitionsRenderTest {
protected:
    Platform::RenderDeviceOptions Options() const override {
        Platform::RenderDeviceOptions options;
        options.maxTextureSize = 4096;
        options.systemMemoryMB = 3000;
        return options;
    }
};

TEST_F(SmallDeviceTest, CreateTakesCappedTexturesFromThePoolAndReusesThem) {
    // The width is cut to 2048 and the height follows in proportion: 1080 * 2048 / 2400 = 921.6,
    // with the fraction dropped.
    auto texture = RenderTextureUtil::Create(2400, 1080, true, false, false);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 2048);
    EXPECT_EQ(texture->Height(), 921);
    EXPECT_EQ(texture->DepthBits(), 0);
    // Not every device can render to Rgb565, so the expected format depends on what this one
    // reports.
    const bool rgb565 = Device().SupportsRenderTextureFormat(Platform::RenderTextureFormat::Rgb565);
    EXPECT_EQ(texture->Format(),
              rgb565 ? Platform::RenderTextureFormat::Rgb565 : Platform::RenderTextureFormat::Default);
    RenderTextureUtil::Release(texture);
    // Getting the same pointer back shows that the pool reused the released texture. The second
    // take needs its own Release, or one texture would stay in use.
    EXPECT_EQ(RenderTextureUtil::Create(2400, 1080, true, false, false), texture);
    RenderTextureUtil::Release(texture);
    EXPECT_EQ(Device().RenderTextures().InUseCount(), 0u);
}

}  // namespace
}  // namespace Taleweave::Player
