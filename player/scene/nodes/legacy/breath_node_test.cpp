// The breath node on the headless renderer: binding to its target image, the oscillators over
// time, and the heightmap deformation on screen.

#include "player/scene/nodes/legacy/breath_node.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/random.h"
#include "player/scene/nodes/image_shaders.h"
#include "player/scene/nodes/legacy/legacy_nodes.h"
#include "player/scene/nodes/testing/node_test_support.h"

namespace Taleweave::Player::Scene2DNodes::Legacy {
namespace {

using Testing::MakeImage;
using Testing::Near;
using Testing::PixelFromBottom;
using Testing::Rgba;

// The heightmap key matches the texture that SetUp adds, so a node built from this description can
// load its map unless a test overrides the key. Weights and speeds keep their defaults, and each
// test sets just the ones it measures.
std::shared_ptr<BreathNode::Description> Breath(std::string id, std::string target) {
    auto d = std::make_shared<BreathNode::Description>();
    d->id = std::move(id);
    d->target = std::move(target);
    d->heightmap = "height";
    return d;
}

// The path names the two-texel stripes texture, so each stripe covers half of the 64 unit width.
std::shared_ptr<ImageNode::Description> Image(std::string id,
                                              ImageNode::BlendMode mode = ImageNode::BlendMode::Normal) {
    auto d = std::make_shared<ImageNode::Description>();
    d->id = std::move(id);
    d->layer = "fg";
    d->path = "stripes";
    d->w = 64;
    d->h = 64;
    d->blendMode = mode;
    return d;
}

// Supplies a red and blue stripes texture to be moved and a one-texel heightmap to move it. The
// heightmap is full in red and zero in its other channels, so on screen only the red weights have
// something to act on. It stays in a member so that tests can compare it with what the materials
// hold or pass it straight to the instance.
class BreathNodeTest : public Testing::NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        legacy_ = AddLegacyNodeTypes(world_->CreateObject("legacy node types"));
        resources_.Add("stripes", MakeTexture(MakeImage(2, 1, [](int x, int) {
                           return x == 0 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
                       })));
        heightmap_ = MakeTexture(MakeImage(1, 1, [](int, int) { return Rgba{255, 0, 0, 0}; }));
        resources_.Add("height", heightmap_);
    }
    // The cast passes a null result through, so a refused creation and a node of another type both
    // come back as null. Callers assert on the pointer before using it.
    std::shared_ptr<ImageNodeInstance> BuildImage(const std::shared_ptr<ImageNode::Description>& d,
                                                  const std::shared_ptr<TransformNodeInstance>& parent) {
        return std::dynamic_pointer_cast<ImageNodeInstance>(types_.image->Create(&resources_, d, parent));
    }
    std::shared_ptr<BreathNodeInstance> BuildBreath(const std::shared_ptr<BreathNode::Description>& d,
                                                    const std::shared_ptr<TransformNodeInstance>& parent) {
        return std::dynamic_pointer_cast<BreathNodeInstance>(legacy_.breath->Create(&resources_, d, parent));
    }
    std::shared_ptr<Platform::Texture2D> heightmap_;
    LegacyNodeTypes legacy_;
};

// Checks binding first, then the formula weight * sin(phase + time * 2 * speed) against the
// vectors written into the image's materials.
TEST_F(BreathNodeTest, ItBindsToItsImageAndWritesTheOscillatorsEveryFrame) {
    auto group = TransformNodeInstance::Create("group", object_->root);
    auto image = BuildImage(Image("body", ImageNode::BlendMode::Overlay), object_->root);
    ASSERT_TRUE(image);
    auto d = Breath("breath", "body");
    d->weightRX = 0.5f;
    d->speedR = 1.0f;
    d->weightGY = 0.25f;
    d->speedA = 3.0f;
    d->weightBX = -1.0f;
    auto node = BuildBreath(d, group);  // deeper in the object: it searches from the root
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->Bound());
    EXPECT_EQ(heightmap_->WrapU(), Platform::TextureWrapMode::Clamp);
    const auto& materials = *image->GetMaterials();
    // An overlay image draws with two materials, and both must receive the breath shader and the
    // heightmap, or the two passes would be deformed differently.
    ASSERT_EQ(materials.size(), 2u);
    for (const auto& m : materials) {
        EXPECT_EQ(m->GetShader(), FindNodeShader(kBreathShaderName));
        EXPECT_EQ(m->GetTexture("_HeightTex"), heightmap_);
    }
    EXPECT_EQ(materials[1]->ShaderKeywords(), std::vector<std::string>{"BLEND_OVERLAY2"});

    // The phases are drawn at random, so only their range can be checked. The values read here
    // then feed the expected sines below.
    const Platform::Vector4 phase = node->Phase();
    for (float p : {phase.x, phase.y, phase.z, phase.w}) {
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 10.0f);
    }
    // The stored speeds are twice the described ones: 1 gives 2 and 3 gives 6. The two speeds left
    // unset also come out as 2.
    EXPECT_EQ(node->Speed(), (Platform::Vector4{2, 2, 2, 6}));
    float t = 0.0f;
    // The running times are 0, 0.1, 0.35, 0.35 and 1.85. The first zero step shows that offsets
    // are written before any time has passed, the second that a zero step leaves the clock alone.
    for (float dt : {0.0f, 0.1f, 0.25f, 0.0f, 1.5f}) {
        SCOPED_TRACE(dt);
        node->Update(dt);
        t += dt;
        EXPECT_FLOAT_EQ(node->Time(), t);
        const float sx = std::sin(phase.x + t * 2.0f);
        const float sw = std::sin(phase.w + t * 6.0f);
        for (const auto& m : materials) {
            // Each vector holds an X and Y pair for two channels: red and green here, blue and
            // alpha in the other. Component x of the phase drives component x of both vectors,
            // which is why the weights RX and BX share sx while GY, in the last place, follows sw.
            const Platform::Vector4 rg = m->GetVector("_OffsetRG");
            const Platform::Vector4 ba = m->GetVector("_OffsetBA");
            EXPECT_EQ(rg, (Platform::Vector4{0.5f * sx, 0.0f * std::sin(phase.y + t * 2.0f),
                                             0.0f * std::sin(phase.z + t * 2.0f), 0.25f * sw}));
            EXPECT_EQ(ba, (Platform::Vector4{-1.0f * sx, 0.0f, 0.0f, 0.0f}));
        }
    }
}

// Time counts only while the node is bound. The 2 seconds passed in early are dropped, so the
// first update after binding reads 0.5 and not 2.5.
TEST_F(BreathNodeTest, ANodeWaitsUnboundForItsTargetAndStartsFromZero) {
    auto node = BuildBreath(Breath("breath", "later"), object_->root);
    ASSERT_TRUE(node);
    EXPECT_FALSE(node->Bound());
    node->Update(2.0f);
    EXPECT_EQ(node->Time(), 0.0f);
    node->SetActive(true);
    EXPECT_FALSE(node->Bound());

    // The image appearing is not enough to bind the node. It looks for its target again when
    // shown, and hiding it does not trigger the search.
    auto later = BuildImage(Image("later"), object_->root);
    ASSERT_TRUE(later);
    node->SetActive(false);
    EXPECT_FALSE(node->Bound());
    node->SetActive(true);
    ASSERT_TRUE(node->Bound());
    // Showing a bound node again must leave the image's materials as they are, so the result of
    // GetMaterials is compared across the call.
    const auto before = later->GetMaterials();
    node->SetActive(true);  // binds once only
    EXPECT_EQ(later->GetMaterials(), before);
    node->Update(0.5f);
    EXPECT_EQ(node->Time(), 0.5f);
    node->SetActive(false);  // hiding does not stop it
    node->Update(0.5f);
    EXPECT_EQ(node->Time(), 1.0f);
}

// Separates two outcomes: a target that is absent or no image still yields a node, merely unbound,
// while a heightmap that is unnamed or cannot be found yields no node.
TEST_F(BreathNodeTest, WhatItCannotBindToOrLoadLeavesItAlone) {
    auto group = TransformNodeInstance::Create("group", object_->root);
    auto groupNode = BuildBreath(Breath("on-group", "group"), object_->root);
    ASSERT_TRUE(groupNode);
    EXPECT_FALSE(groupNode->Bound());  // not an image
    auto noTarget = BuildBreath(Breath("no-target", ""), object_->root);
    ASSERT_TRUE(noTarget);
    EXPECT_FALSE(noTarget->Bound());

    auto noMap = Breath("no-map", "x");
    noMap->heightmap = "";
    EXPECT_FALSE(BuildBreath(noMap, object_->root));
    auto missing = Breath("missing-map", "x");
    missing->heightmap = "nothing";
    EXPECT_FALSE(BuildBreath(missing, object_->root));

    // Only the heightmap is requested, and an empty key requests nothing, so two calls leave one
    // entry.
    Testing::RecordingPreloader preloader;
    legacy_.breath->Preload(preloader, Breath("a", "x"));
    legacy_.breath->Preload(preloader, noMap);
    EXPECT_EQ(preloader.requested, std::vector<std::string>{"height"});
    EXPECT_TRUE(preloader.retention.empty());
}

// Both nodes draw from one generator, so the second gets later values. The fixed seed makes the
// outcome repeatable; two generators with the same seed would give equal phases.
TEST_F(BreathNodeTest, TwoNodesDrawTheirPhasesApart) {
    Platform::SeededRandom random(3);
    auto d = Breath("b", "none");
    auto a = BreathNodeInstance::Create(object_->root, d, heightmap_, nullptr, &random);
    auto b = BreathNodeInstance::Create(object_->root, d, heightmap_, nullptr, &random);
    EXPECT_NE(a->Phase(), b->Phase());
}

TEST_F(BreathNodeTest, TheHeightmapMovesTheTextureOnScreen) {
    auto image = BuildImage(Image("body"), object_->root);
    auto d = Breath("breath", "body");
    d->weightRX = 0.5f;
    auto node = BuildBreath(d, object_->root);
    ASSERT_TRUE(image && node);
    // Its sine at the phase alone decides the first offset; wait for a frame where it is near 1.
    const float phase = node->Phase().x;
    const float twoPi = 6.2831853f;
    // A phase of 1 gives 0.5708, and the update by half of that brings the sine's argument to pi /
    // 2. A phase of 10 gives -2.146 after fmod, which keeps the sign, so a full turn is added to
    // avoid a negative time step.
    float toPeak = std::fmod(twoPi / 4.0f - phase, twoPi);  // sin(phase + 2t) = 1 for t = toPeak / 2
    if (toPeak < 0.0f) toPeak += twoPi;
    node->Update(toPeak / 2.0f);
    const Platform::Vector4 rg = image->GetMaterials()->front()->GetVector("_OffsetRG");
    ASSERT_NEAR(std::fabs(rg.x), 0.5f, 1e-3f);
    // A red heightmap channel moves every pixel by half the texture: stripes swapped or
    // clamped to one colour at the edge.
    const Platform::PixelImage frame = Draw();
    // Red is the texture's left texel and is looked for at x = 54; blue is the right texel and is
    // looked for at x = 10.
    if (rg.x > 0) {
        EXPECT_TRUE(Near(PixelFromBottom(frame, 54, 30), {255, 0, 0, 255}, 1));
    } else {
        EXPECT_TRUE(Near(PixelFromBottom(frame, 10, 30), {0, 0, 255, 255}, 1));
    }
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes::Legacy
