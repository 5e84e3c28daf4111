// The camera alpha node in a scene object: which images it targets, and the alpha it writes as
// the camera zooms.

#include "player/scene/nodes/legacy/camera_alpha_node.h"

#include <gtest/gtest.h>

#include <cmath>

#include "player/scene/nodes/legacy/legacy_nodes.h"
#include "player/scene/nodes/testing/node_test_support.h"
#include "player/scene/nodes/text_node.h"

namespace Taleweave::Player::Scene2DNodes::Legacy {
namespace {

// The red value can be set apart from green and blue, so a test can tell whether a fade has
// disturbed the tint.
std::shared_ptr<ImageNode::Description> Image(std::string id, float r = 1.0f) {
    auto d = std::make_shared<ImageNode::Description>();
    d->id = std::move(id);
    d->layer = "fg";
    d->w = 4;
    d->h = 4;
    d->r = r;
    return d;
}

// The list is set even when it is empty, which differs from a description whose targets were never
// assigned.
std::shared_ptr<CameraAlphaNode::Description> Fade(std::vector<std::string> targets, float from, float alphaFrom,
                                                   float to, float alphaTo) {
    auto d = std::make_shared<CameraAlphaNode::Description>();
    d->id = "fade";
    d->targets = std::move(targets);
    d->scaleFrom = from;
    d->scaleAlphaFrom = alphaFrom;
    d->scaleTo = to;
    d->scaleAlphaTo = alphaTo;
    return d;
}

class CameraAlphaNodeTest : public Testing::NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        legacy_ = AddLegacyNodeTypes(world_->CreateObject("legacy node types"));
    }
    std::shared_ptr<ImageNodeInstance> BuildImage(const std::shared_ptr<ImageNode::Description>& d,
                                                  const std::shared_ptr<TransformNodeInstance>& parent) {
        return std::dynamic_pointer_cast<ImageNodeInstance>(types_.image->Create(&resources_, d, parent));
    }
    // A null resource source is enough, because the factory does not use it.
    std::shared_ptr<CameraAlphaNodeInstance> BuildFade(const std::shared_ptr<CameraAlphaNode::Description>& d,
                                                       const std::shared_ptr<TransformNodeInstance>& parent) {
        return std::dynamic_pointer_cast<CameraAlphaNodeInstance>(legacy_.cameraAlpha->Create(nullptr, d, parent));
    }
    // Reads the first material only, so the image must have one. A destroyed image has none and
    // must not be passed here.
    static float AlphaOf(ImageNodeInstance& image) { return image.GetMaterials()->front()->MainColor().a; }
    LegacyNodeTypes legacy_;
};

// The fade runs from alpha 1 at scale 1 to alpha 0 at scale 2, so it falls as the camera zooms in.
TEST_F(CameraAlphaNodeTest, TheAlphaFollowsTheCameraScaleAndLeavesTheTint) {
    auto sky = BuildImage(Image("sky", 0.25f), object_->root);
    ASSERT_TRUE(sky);
    sky->SetLayerColor("fg", {1, 1, 1, 1}, 1.0f);
    auto fade = BuildFade(Fade({"sky"}, 1.0f, 1.0f, 2.0f, 0.0f), object_->root);
    ASSERT_TRUE(fade);
    EXPECT_EQ(AlphaOf(*sky), 1.0f);  // applied at creation, camera at scale 1

    // Scales 0.8 and 2.5 lie outside the range and clamp to 1 and 0. The order matters at the end:
    // the last row leaves the alpha at 0.75, which the check after the loop relies on.
    const std::pair<float, float> table[] = {{1.5f, 0.5f}, {0.8f, 1.0f}, {2.5f, 0.0f},
                                             {2.0f, 0.0f}, {1.0f, 1.0f}, {1.25f, 0.75f}};
    for (const auto& [scale, alpha] : table) {
        SCOPED_TRACE(scale);
        cameraNode_->SetScale(scale);
        fade->Update(0.016f);
        const Platform::Color c = sky->GetMaterials()->front()->MainColor();
        EXPECT_FLOAT_EQ(c.a, alpha);
        EXPECT_EQ(c.r, 0.25f);
        EXPECT_EQ(c.g, 1.0f);
        EXPECT_EQ(c.b, 1.0f);
    }
    // A later tint keeps the alpha.
    sky->SetLayerColor("fg", {0.5f, 0.5f, 0.5f, 0.1f}, 1.0f);
    // The new layer colour carries alpha 0.1, yet the material keeps what the fade wrote, with no
    // update in between.
    EXPECT_FLOAT_EQ(AlphaOf(*sky), 0.75f);
}

// The group holds two images, a text node and an inner group with an image of its own, which
// covers what a group id may and may not reach.
TEST_F(CameraAlphaNodeTest, TargetsAreImagesOrTheImagesDirectlyBelowAGroup) {
    auto group = TransformNodeInstance::Create("group", object_->root);
    auto a = BuildImage(Image("a"), group);
    auto text = std::make_shared<TextNode::Description>();
    text->id = "label";
    text->layer = "fg";
    text->text = "x";
    ASSERT_TRUE(types_.text->Create(nullptr, text, group));
    auto b = BuildImage(Image("b"), group);
    auto inner = TransformNodeInstance::Create("inner", group);
    auto deep = BuildImage(Image("deep"), inner);
    auto top = BuildImage(Image("top"), object_->root);
    ASSERT_TRUE(a && b && deep && top);

    // The group gives a and b in child order, skipping the label and the inner group. The unknown
    // id, the empty id and the text node add nothing, and naming top twice lists it twice.
    auto fade = BuildFade(Fade({"group", "missing", "", "label", "top", "top"}, 1.0f, 0.0f, 2.0f, 1.0f), object_->root);
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->Targets(), (std::vector<std::shared_ptr<ImageNodeInstance>>{a, b, top, top}));
    // The camera is at scale 1, where this fade gives alpha 0, so an image still at 1 was not
    // written to.
    EXPECT_EQ(AlphaOf(*deep), 1.0f);  // untouched: two levels down
    EXPECT_EQ(AlphaOf(*a), 0.0f);

    // The root's own id stands for the root's direct images.
    auto rootFade = BuildFade(Fade({"Object<object>"}, 1.0f, 0.0f, 2.0f, 1.0f), object_->root);
    // The search from the root can return the root itself, which is then treated like any other
    // group. Its only direct image is top.
    ASSERT_TRUE(rootFade);
    EXPECT_EQ(rootFade->Targets(), (std::vector<std::shared_ptr<ImageNodeInstance>>{top}));
}

// The fade is built before its target exists, so its first search finds nothing and that empty
// result is kept.
TEST_F(CameraAlphaNodeTest, TargetsAreFoundAgainOnlyWhenShownHiddenOrGivenVariables) {
    auto fade = BuildFade(Fade({"late"}, 1.0f, 0.0f, 2.0f, 1.0f), object_->root);
    ASSERT_TRUE(fade);
    auto late = BuildImage(Image("late"), object_->root);
    ASSERT_TRUE(late);
    // Uses the kept empty list, which is why the new image stays at 1 although the fade would give
    // 0.
    fade->Update(0.0f);
    EXPECT_EQ(AlphaOf(*late), 1.0f);  // not picked up by an update
    fade->SetActive(false);           // hiding finds it, and applies at once
    EXPECT_EQ(AlphaOf(*late), 0.0f);
    cameraNode_->SetScale(2.0f);
    fade->Update(0.0f);
    EXPECT_EQ(AlphaOf(*late), 1.0f);  // and it goes on following the camera

    // This image exists before its fade, so creation at scale 2 already applies 0.5. The later
    // drop to 0 comes from SetVariables alone, as no Update is called after the camera moves back
    // to scale 1.
    auto later = BuildImage(Image("later"), object_->root);
    auto other = BuildFade(Fade({"later"}, 1.0f, 0.0f, 2.0f, 0.5f), object_->root);
    cameraNode_->SetScale(1.0f);
    other->SetVariables({});
    EXPECT_EQ(AlphaOf(*later), 0.0f);

    // A destroyed target is skipped without harm.
    late->Destroy();
    // The test still holds the image, so the fade's weak pointer can be locked. The empty material
    // list is what makes the update do nothing.
    fade->Update(0.0f);
    EXPECT_TRUE(late->GetMaterials()->empty());
}

// Covers inputs for which a plain division would give NaN, which must not reach a material.
TEST_F(CameraAlphaNodeTest, EqualEndsAndEmptyDescriptionsGiveNumbers) {
    auto image = BuildImage(Image("img"), object_->root);
    ASSERT_TRUE(image);
    auto equal = BuildFade(Fade({"img"}, 1.5f, 0.2f, 1.5f, 0.9f), object_->root);
    // Both ends are 1.5, so the alpha jumps there: 1.0 is below and gives 0.2, while 1.5 itself
    // already gives 0.9. NaN counts as below.
    const std::pair<float, float> table[] = {{1.0f, 0.2f}, {1.5f, 0.9f}, {2.0f, 0.9f}, {NAN, 0.2f}};
    for (const auto& [scale, alpha] : table) {
        SCOPED_TRACE(scale);
        cameraNode_->SetScale(scale);
        equal->Update(0.0f);
        EXPECT_FALSE(std::isnan(AlphaOf(*image)));
        EXPECT_FLOAT_EQ(AlphaOf(*image), alpha);
    }
    // Nothing set: with a positive scale the images become transparent.
    cameraNode_->SetScale(1.0f);
    // All four numbers are 0, so the ends are equal and scale 1 lies above them. The step picks
    // the far alpha, which is 0 as well.
    auto empty = std::make_shared<CameraAlphaNode::Description>();
    empty->targets = std::vector<std::string>{"img"};
    ASSERT_TRUE(BuildFade(empty, object_->root));
    EXPECT_EQ(AlphaOf(*image), 0.0f);
    // No list at all: no targets, no failure.
    auto none = std::make_shared<CameraAlphaNode::Description>();
    // Here the optional list itself is unset, a separate case from an empty list, and it must
    // resolve to no targets.
    auto fade = BuildFade(none, object_->root);
    ASSERT_TRUE(fade);
    EXPECT_TRUE(fade->Targets().empty());
}

// The lone node has no parent, so there is no camera scale to read and Update returns early.
// Creation still succeeds, because only a missing parent is refused, as the last check shows.
TEST_F(CameraAlphaNodeTest, OutsideASceneObjectThereIsNoCameraToFollow) {
    auto lone = TransformNodeInstance::Create("lone", nullptr);
    auto fade = BuildFade(Fade({"x"}, 1.0f, 0.0f, 2.0f, 1.0f), lone);
    ASSERT_TRUE(fade);
    fade->Update(0.0f);
    EXPECT_FALSE(legacy_.cameraAlpha->Create(nullptr, Fade({}, 0, 0, 0, 0), nullptr));
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes::Legacy
