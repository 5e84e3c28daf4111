// A stored scene (testdata/spine_e2e/scene.bin) with a Spine character (testdata/spine_e2e/
// dancer.*) whose description sets the day skin and a looping idle; below it a skin node
// switches it to the night skin and an animation node waves on track 1. A chapter on the real
// story engine loads it through the batch's resources, plays it, and the headless frame must
// match testdata/spine_e2e/expected.png; then the chapter moves on to a state without the
// character while it animates, which destroys it with the old batch.
//
// TW_UPDATE_TESTDATA=1 writes the scene, the page picture and the expected frame anew.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/host/png_file.h"
#include "platform/render/testing/render_test_support.h"
#include "platform/render/texture.h"
#include "player/engine/chapter.h"
#include "player/engine/commands/scene2d.h"
#include "player/engine/engine.h"
#include "player/scene/kinds/testing/scene_e2e_fixture.h"
#include "player/scene/nodes/image_node.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene2d_data.h"
#include "player/scene/scene_node.h"
#include "player/scene/scene_object.h"
#include "player/scene/spine/animation_node.h"
#include "player/scene/spine/skeleton_animation.h"
#include "player/scene/spine/spine_node.h"
#include "player/scene/spine/spine_skin_node.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

using Commands::Scene2D::AddObject;

// ---- the scene as stored (written only when regenerating) ----

using Platform::Testing::Rgba;

Platform::PixelImage PagePicture() {
    Platform::PixelImage image;
    image.width = 64;
    image.height = 32;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            Rgba c{0, 0, 0, 0};
            const float hx = static_cast<float>(x) - 37.5f;
            const float hy = static_cast<float>(y) - 5.5f;
            if (y < 4 && x < 16) c = {40, 50, 110, 255};                                             // leg
            if (y >= 8 && y < 18 && x < 16) c = {235, 140, 40, 255};                                 // torso, day
            if (y >= 8 && y < 18 && x >= 16 && x < 32) c = {120, 60, 170, 255};                      // torso, night
            if (x >= 32 && x < 44 && y < 12 && hx * hx + hy * hy < 36.0f) c = {245, 205, 175, 255};  // head
            if (y >= 20 && y < 24 && x < 16) c = {220, 180, 140, 255};                               // arm
            if (y < 4 && x >= 48) c = {60, 170, 110, 255};                                           // sleeve
            for (int v : c) image.rgba.push_back(static_cast<uint8_t>(v));
        }
    }
    return image;
}

Scene2DData StoredScene() {
    Scene2DData data = Testing::SceneOfLayers({"bg", "chara"});

    auto background = std::make_shared<TransformNode::Description>();
    background->id = "background";
    auto wall = std::make_shared<ImageNode::Description>();
    wall->id = "wall";
    wall->layer = "bg";
    wall->w = 1080;
    wall->h = 1920;
    wall->r = 0.55f;
    wall->g = 0.7f;
    wall->b = 0.85f;
    background->AddChild(wall);

    auto dancer = std::make_shared<TransformNode::Description>();
    dancer->id = "stage";
    dancer->x = 540;
    dancer->y = 500;
    dancer->scale = 1.4f;
    auto spine = std::make_shared<SpineNode::Description>();
    spine->id = "dancer";
    spine->path = "dancer.json";
    spine->atlasPath = "dancer.atlas";
    spine->layer = "chara";
    spine->skin = "day";
    spine->animation = "idle";
    dancer->AddChild(spine);
    auto night = std::make_shared<SpineSkinNode::Description>();
    night->id = "dancer.night";
    night->spineID = "dancer";
    night->skin = "night";
    dancer->AddChild(night);
    auto wave = std::make_shared<AnimationNode::Description>();
    wave->id = "dancer.wave";
    wave->targetID = "dancer";
    wave->animation = "wave";
    wave->track = 1;
    wave->mix = 0.2f;
    dancer->AddChild(wave);

    data.descriptions = Scene2D::DescriptionList{background, dancer};
    return data;
}

// ---- the chapter: "main" shows both objects, "later" the background alone ----

std::shared_ptr<AddObject> Add(std::string id, std::string object) {
    auto c = std::make_shared<AddObject>();
    c->id = std::move(id);
    c->objectID = object;
    c->descriptionID = std::move(object);
    return c;
}

std::shared_ptr<Chapter> TwoStateChapter() {
    Chapter::CommandState main;
    main.id = "main";
    main.commands = {Add("main-background", "background"), Add("main-stage", "stage")};
    Chapter::CommandState later;
    later.id = "later";
    later.commands = {Add("later-background", "background")};
    auto chapter = std::make_shared<Chapter>();
    chapter->states = {main, later};
    return chapter;
}

// ---- the test ----

class SpineEndToEndTest : public Testing::StoredSceneTest {
protected:
    SpineEndToEndTest() : StoredSceneTest("spine_e2e") {}
};

TEST_F(SpineEndToEndTest, AStoredSpineCharacterPlaysAndLeavesWithItsBatch) {
    if (Testing::Regenerating()) {
        ASSERT_EQ(Platform::WritePng((folder_ / "dancer.png").string(), PagePicture()), "");
    }
    ASSERT_TRUE(StoreScene(StoredScene()));

    const std::shared_ptr<Scene2DData> data = LoadStoredScene();
    ASSERT_TRUE(data) << "no scene data in " << folder_;

    Play(TwoStateChapter());
    Frames(10, 0.1f);

    const auto stage = scene_->FindObject("stage");
    ASSERT_TRUE(stage);
    const auto dancer = std::dynamic_pointer_cast<SpineNodeInstance>(stage->root->FindNode("dancer"));
    ASSERT_TRUE(dancer && dancer->Armature());
    Spine::Skeleton& skeleton = dancer->Armature()->Skeleton();
    EXPECT_EQ(skeleton.CurrentSkin()->Name(), "night");
    Spine::AnimationState& state = dancer->Armature()->State();
    ASSERT_TRUE(state.GetCurrent(0) && state.GetCurrent(1));
    EXPECT_EQ(state.GetCurrent(0)->GetAnimation().Name(), "idle");
    EXPECT_EQ(state.GetCurrent(1)->GetAnimation().Name(), "wave");
    EXPECT_GT(state.GetCurrent(1)->trackTime, 0.5f);  // it has been playing by itself
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error), 0u);
    EXPECT_EQ(log_->Count("Unable"), 0u);

    const Platform::PixelImage frame = Screenshot();
    ASSERT_EQ(frame.width, kScreenWidth);
    Platform::PixelImage expected;
    ASSERT_EQ(ExpectedPicture(frame, expected), "");
    EXPECT_TRUE(Platform::Testing::ImagesNear(frame, expected, 6));
    // The night torso shows in the frame: some pixels of its purple.
    int night = 0;
    for (size_t i = 0; i < frame.rgba.size(); i += 4) {
        if (std::abs(frame.rgba[i] - 120) < 8 && std::abs(frame.rgba[i + 1] - 60) < 8 &&
            std::abs(frame.rgba[i + 2] - 170) < 8) {
            ++night;
        }
    }
    EXPECT_GT(night, 50);

    // The chapter moves on while the character animates: the character is destroyed with
    // the old batch, while its data stays loaded for the batches to come (the three most
    // recently used Spine data sets are kept).
    const std::shared_ptr<Platform::Texture> page = dancer->Materials().front()->MainTexture();
    bool ready = false;
    Engine::Load(std::string("later"), [&] { ready = true; });
    ASSERT_TRUE(ready);
    Frames(5, 0.1f);
    EXPECT_FALSE(scene_->FindObject("stage"));
    EXPECT_EQ(dancer->Armature(), nullptr);
    EXPECT_FALSE(page->IsDestroyed());
    (void)Screenshot();
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
