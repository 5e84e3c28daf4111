// What the scene lists for the screen check: every picture and text its camera draws, placed
// on the screen, in the camera's order, with a text's words; hidden nodes and other cameras'
// layers left out.

#include "player/scene/nodes/scene_screen_drawings.h"

#include <gtest/gtest.h>

#include "platform/core/object.h"
#include "player/scene/nodes/image_node.h"
#include "player/scene/nodes/testing/node_test_support.h"
#include "player/scene/nodes/text_node.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

class SceneScreenDrawingsTest : public Testing::NodeTest {
protected:
    std::shared_ptr<Scene2D::Node> Picture(std::string id, std::string layer, float x, float y, float w, float h,
                                           float alpha = 1.0f) {
        auto d = Testing::ImageDescription(std::move(id), std::move(layer), "", x, y, w, h);
        d->a = alpha;
        return types_.image->Create(&resources_, d, object_->root);
    }
};

TEST_F(SceneScreenDrawingsTest, EveryPictureAndTextTheCameraDrawsInItsOrderWithATextsWords) {
    // A sky behind, a caption's plate and its text in front (the plate farther than the text).
    auto sky = Picture("sky", "bg", 0, 0, 64, 64);
    auto plate = Picture("plate", "fg", 8, 40, 48, 16, 0.8f);
    auto text = std::make_shared<TextNode::Description>();
    text->id = "caption";
    text->layer = "fg";
    text->text = "Mira";
    text->fontSize = 6;
    text->r = text->g = text->b = 1.0f;
    auto group = TransformNodeInstance::Create("caption group", object_->root);
    group->SetPosition({32, 48});
    auto caption = types_.text->Create(nullptr, text, group);
    ASSERT_TRUE(sky && plate && caption);
    plate->SetZ(-0.1f);
    caption->SetZ(-0.2f);
    Draw();

    SceneScreenDrawings& listed = world_->CreateObject("listed").AddComponent<SceneScreenDrawings>(sceneCamera_);
    std::vector<SceneScreenDrawings::Drawing> drawings = listed.ScreenDrawings(kWidth, kHeight);
    ASSERT_EQ(drawings.size(), 3u);
    EXPECT_FALSE(drawings[0].text);
    EXPECT_NEAR(drawings[0].rect.width, 64.0f, 0.01f);
    EXPECT_NEAR(drawings[0].rect.height, 64.0f, 0.01f);
    const Platform::Rect p = drawings[1].rect;
    EXPECT_FALSE(drawings[1].text);
    EXPECT_EQ(drawings[1].alpha, 0.8f);
    EXPECT_NEAR(p.x, 8.0f, 0.01f);
    EXPECT_NEAR(p.y, 40.0f, 0.01f);
    EXPECT_NEAR(p.width, 48.0f, 0.01f);
    EXPECT_NEAR(p.height, 16.0f, 0.01f);
    ASSERT_TRUE(drawings[2].text);
    EXPECT_EQ(*drawings[2].text, "Mira");
    EXPECT_NE(drawings[2].path.find("caption"), std::string::npos) << drawings[2].path;
    // The text's box, around its anchor in the middle of the plate.
    const Platform::Rect t = drawings[2].rect;
    EXPECT_GT(t.width, 4.0f);
    EXPECT_NEAR(t.x + t.width / 2.0f, 32.0f, 0.5f);
    EXPECT_NEAR(t.y + t.height / 2.0f, 48.0f, 0.5f);

    // On a screen twice the camera's size the boxes grow with it.
    drawings = listed.ScreenDrawings(2 * kWidth, 2 * kHeight);
    ASSERT_EQ(drawings.size(), 3u);
    EXPECT_NEAR(drawings[1].rect.x, 16.0f, 0.02f);
    EXPECT_NEAR(drawings[1].rect.width, 96.0f, 0.02f);

    // Hidden, the plate is not drawn; nor is what lies in a render layer the camera does not see.
    plate->SetActive(false);
    camera_->SetCullingMask(~1u);
    EXPECT_TRUE(listed.ScreenDrawings(kWidth, kHeight).empty());
    camera_->SetCullingMask(~0u);
    drawings = listed.ScreenDrawings(kWidth, kHeight);
    ASSERT_EQ(drawings.size(), 2u);
    EXPECT_TRUE(drawings[1].text);
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
