// The image scroll node on the headless renderer: it stands in its image's place, gives it the
// scroll shader with the fixed taper and scale, and scrolls it over time.

#include "player/scene/nodes/image_scroll_node.h"

#include <gtest/gtest.h>

#include "platform/render/renderer.h"
#include "player/scene/nodes/image_shaders.h"
#include "player/scene/nodes/testing/node_test_support.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

using Testing::MakeImage;
using Testing::Near;
using Testing::PixelFromBottom;
using Testing::Rgba;

// A 64 by 64 image of the texture that SetUp registers. Taper and scale keep their defaults, so a
// test that sets nothing more sees the effect of the speeds alone.
std::shared_ptr<ImageScrollNode::Description> Scroll(std::string id, float speedx, float speedy) {
    auto d = std::make_shared<ImageScrollNode::Description>();
    d->id = std::move(id);
    d->layer = "fg";
    d->path = "stripes";
    d->w = 64;
    d->h = 64;
    d->speedx = speedx;
    d->speedy = speedy;
    return d;
}

class ImageScrollNodeTest : public Testing::NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        // Red on the left half, blue on the right.
        resources_.Add("stripes", MakeTexture(MakeImage(2, 1, [](int x, int) {
                           return x == 0 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
                       })));
    }
    // Gives null when Create does, which lets the tests check for a refused build. Each node goes
    // under the same root, so several builds in one test become siblings.
    std::shared_ptr<ImageScrollNodeInstance> Build(const std::shared_ptr<ImageScrollNode::Description>& d) {
        return std::dynamic_pointer_cast<ImageScrollNodeInstance>(
            types_.imageScroll->Create(&resources_, d, object_->root));
    }
};

TEST_F(ImageScrollNodeTest, TheScrollNodeTakesTheImagesPlaceWithTheScrollShader) {
    auto d = Scroll("sea", 0, 0);
    d->perspx = 0.25f;
    d->perspy = -0.1f;
    // Zero is below the smallest allowed magnitude and must arrive as 0.001, while -2 must pass
    // unchanged.
    d->scalex = 0.0f;
    d->scaley = -2.0f;
    // Overlay needs two passes and so two materials, which shows that shader, taper and scale
    // reach the whole list and not just its first entry.
    d->blendMode = ImageNode::BlendMode::Overlay;
    auto node = Build(d);
    ASSERT_TRUE(node);
    ASSERT_EQ(object_->root->Children().size(), 1u);
    // The child and the node found by id are both the wrapper, so the image itself is no longer
    // reachable through the tree.
    EXPECT_EQ(object_->root->Children()[0], node);
    EXPECT_EQ(object_->root->FindNode("sea"), node);
    EXPECT_EQ(node->rid, node->Image()->rid);

    const auto& materials = *node->Image()->GetMaterials();
    ASSERT_EQ(materials.size(), 2u);  // both passes scroll, each keeping its blend
    EXPECT_EQ(materials[0]->ShaderKeywords(), std::vector<std::string>{"BLEND_OVERLAY"});
    EXPECT_EQ(materials[1]->ShaderKeywords(), std::vector<std::string>{"BLEND_OVERLAY2"});
    // The scroll shader's own default for this property is 10, so 0 shows that the factor set for
    // the blend mode outlives the shader swap.
    EXPECT_EQ(materials[1]->GetInt("_DstBlend"), 0);
    for (const auto& material : materials) {
        EXPECT_EQ(material->GetShader(), FindNodeShader(kImageScrollShaderName));
        EXPECT_EQ(material->GetVector("_Perspective"), (Platform::Vector4{0.9f, 1.0f, 1.0f, 0.75f}));
        EXPECT_EQ(material->GetVector("_Scale"), (Platform::Vector4{0.001f, -2.0f, 0.0f, 0.0f}));
    }
    // Colours do not reach a scrolling image; the rest is the image's.
    node->SetLayerColor("fg", {0, 0, 0, 1}, 0.0f);
    EXPECT_EQ(materials[0]->MainColor(), Platform::Color::White());
    Platform::Bounds mine;
    Platform::Bounds image;
    // Compares the returned flags first, then the bounds that both calls filled in.
    EXPECT_EQ(node->GetBounds(mine), node->Image()->GetBounds(image));
    EXPECT_EQ(mine, image);
    EXPECT_EQ(node->GetLayers(), (std::vector<std::string>{"fg"}));
    EXPECT_TRUE(node->HitTest(World(10, 10)));
    node->SetZ(-3.0f);
    EXPECT_EQ(node->Image()->Drawing()->LocalPosition().z, -3.0f);
    node->SetActive(false);
    // Hiding the wrapper hides the image, and the image's answer of no bounds comes back through
    // the forwarded call.
    EXPECT_FALSE(node->GetBounds(mine));
    node->Destroy();
    EXPECT_EQ(node->Image()->Drawing(), nullptr);
}

// Steps of different sizes must add up to one clock, and the offset must be the fraction of clock
// times speed.
TEST_F(ImageScrollNodeTest, TheOffsetFollowsTheAccumulatedTime) {
    struct Case {
        float speedx, speedy;
        std::vector<float> steps;
        Platform::Vector4 offset;
    };
    // In order: 0.5 x 1.5 = 0.75; -0.5 x 0.5 = -0.25, which wraps to 0.75; 2 x 0.5 = 1, which
    // wraps to 0; 0.3 stays as it is; and speed 0 stands still however long the step.
    const Case cases[] = {
        {0.5f, 0.0f, {0.5f, 0.5f, 0.5f}, {0.75f, 0, 0, 0}},
        {-0.5f, 0.0f, {0.25f, 0.25f}, {0.75f, 0, 0, 0}},
        {0.0f, 2.0f, {0.25f, 0.25f}, {0, 0, 0, 0}},
        {0.0f, 0.3f, {1.0f}, {0, 0.3f, 0, 0}},
        {0.0f, 0.0f, {5.0f}, {0, 0, 0, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The counter makes each id unique, since nodes of earlier cases are still under the root.
        auto node = Build(Scroll("scroll" + std::to_string(n++), c.speedx, c.speedy));
        ASSERT_TRUE(node);
        const auto material = node->Image()->GetMaterials()->front();
        // Create writes no offset, so before the first Update the material has no value of its own
        // and the shader's default of zero applies.
        EXPECT_EQ(material->Properties().Find(Platform::ShaderPropertyId("_Offset")), nullptr);  // none before
        for (float dt : c.steps) node->Update(dt);
        const Platform::Vector4 offset = material->GetVector("_Offset");
        EXPECT_NEAR(offset.x, c.offset.x, 1e-6f);
        EXPECT_NEAR(offset.y, c.offset.y, 1e-6f);
        EXPECT_EQ(offset.z, 0.0f);
        EXPECT_EQ(offset.w, 0.0f);
    }
}

// Checks the pixels and not just the property, so it also covers the shader's wrapping.
TEST_F(ImageScrollNodeTest, TheTextureScrollsOnScreen) {
    auto node = Build(Scroll("scroll", 0.25f, 0.0f));
    ASSERT_TRUE(node);
    node->Update(0.0f);
    Platform::PixelImage frame = Draw();
    // Columns 10 and 54 lie well inside the two halves, which meet at column 32, so filtering at
    // the seam does not touch them.
    EXPECT_TRUE(Near(PixelFromBottom(frame, 10, 30), {255, 0, 0, 255}, 1));
    EXPECT_TRUE(Near(PixelFromBottom(frame, 54, 30), {0, 0, 255, 255}, 1));
    // The offset is 0.25 x 2 = 0.5. Column 10 moves from about 0.16 to 0.66 across the texture,
    // into blue; column 54 goes from about 0.85 to 1.35, which wraps to 0.35, into red. A shift by
    // half looks the same in both directions, so this proves the distance, not the direction.
    node->Update(2.0f);  // half the texture: the stripes swap places
    frame = Draw();
    EXPECT_TRUE(Near(PixelFromBottom(frame, 10, 30), {0, 0, 255, 255}, 1));
    EXPECT_TRUE(Near(PixelFromBottom(frame, 54, 30), {255, 0, 0, 255}, 1));
}

TEST_F(ImageScrollNodeTest, NoImageNoScrollNode) {
    // The control: the same set-up does build a node while the texture and the image node are
    // there.
    EXPECT_FALSE(Build(Scroll("x", 1, 1)) == nullptr);
    auto missing = Scroll("y", 1, 1);
    // No texture is registered under this path, so the image node builds nothing and the scroll
    // node passes that on.
    missing->path = "missing";
    EXPECT_FALSE(Build(missing));
    // An empty handle must make Create give null and Preload ask for nothing, without a crash in
    // either.
    types_.imageScroll->_imageNode = nullptr;
    EXPECT_FALSE(Build(Scroll("z", 1, 1)));
    Testing::RecordingPreloader preloader;
    types_.imageScroll->Preload(preloader, Scroll("w", 1, 1));
    EXPECT_TRUE(preloader.requested.empty());
    // With the handle back, the same recorder must hold the image's texture and nothing else; it
    // was empty until now.
    types_.imageScroll->_imageNode = types_.image;
    types_.imageScroll->Preload(preloader, Scroll("w", 1, 1));
    EXPECT_EQ(preloader.requested, std::vector<std::string>{"stripes"});
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
