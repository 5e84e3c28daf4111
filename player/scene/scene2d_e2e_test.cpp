// A chapter of scene commands runs through the real story engine; the scene's node tree is
// checked frame by frame.

#include <gtest/gtest.h>

#include <algorithm>

#include "common/binary_serializer.h"
#include "player/engine/chapter.h"
#include "player/engine/command_types.h"
#include "player/engine/commands/easing.h"
#include "player/engine/commands/flow.h"
#include "player/engine/engine.h"
#include "player/engine/general.h"
#include "player/engine/story_context.h"
#include "player/scene/camera_node.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene2d_data.h"
#include "player/scene/scene_object.h"
#include "player/scene/testing/scene_test_support.h"
#include "player/scene/variants_node.h"

namespace Taleweave::Player {
namespace {

using namespace Commands::Scene2D;
using Platform::Vector2;
using Testing::MakeLeaf;
using Testing::MakeTransform;

// Makes a command of type C with the two fields the chapters below set on each command; start is
// in seconds from the beginning of its state. The caller fills in the rest.
template <class C>
std::shared_ptr<C> At(std::string id, float start) {
    auto c = std::make_shared<C>();
    c->id = std::move(id);
    c->startTime = start;
    return c;
}

// Builds a world with an engine, a general component and a scene wired by hand. The raw pointers
// refer to components of objects created in scene_'s world, so they are good only as long as that
// world keeps them.
class Scene2DEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCommandTypes();
        // The input surface, the camera and the canvas of the tests share the size 1080 by 1920,
        // which lets Tap take its coordinates directly in canvas units. Changing one of them alone
        // would shift where a tap lands.
        StoryContext::Current().inputSurface =
            Engine::InputSurface{[] { return std::pair<std::int32_t, std::int32_t>(1080, 1920); }, nullptr};
        Platform::World& world = scene_.World();
        engine_ = &world.CreateObject("engine").AddComponent<Engine>();
        world.CreateObject("general").AddComponent<General>();
        camera_ = std::make_shared<OrthographicSceneCamera>();
        camera_->SetOrthographicSize(9.6f);
        camera_->SetPixelSize(1080, 1920);
        Platform::Object& holder = world.CreateObject("scene");
        scene2d_ = &holder.AddComponent<Scene2D>();
        scene2d_->_root = &SceneTransform::Create(world, "root", nullptr);
        scene2d_->_mainCamera = camera_;
    }
    // The app flow's hand-over of the scene data, read back from its stored image first.
    void LoadScene(const Scene2DData& data) {
        // The round trip through the serializer makes the test depend on the registered stored
        // fields as well as on the scene: a field missing from the description of Scene2DData
        // would come back with its default. The fatal assertions need a function that returns
        // void.
        auto bytes = Common::BinarySerializer::Serialize(data);
        ASSERT_TRUE(bytes.has_value());
        auto stored = Common::BinarySerializer::Deserialize<Scene2DData>(*bytes).value();
        ASSERT_TRUE(stored);
        Scene2D::SetCanvasSize(stored->width, stored->height);
        Scene2D::SetSceneLayers(stored->layers);
        Scene2D::SetDescriptions(stored->descriptions);
    }

    // Clears the input before the tick, so that no press from an earlier step is still seen.
    void Frame(float seconds) {
        scene_.World().SetInput({});
        scene_.World().Tick(seconds);
    }
    // Presses button 0 for one tick of zero seconds, so that the press is handled without moving
    // the story's time, then clears the input again so the press does not last into the next tick.
    void Tap(float x, float y) {
        Platform::InputSnapshot input;
        input.buttons[0].down = true;
        input.buttons[0].x = x;
        input.buttons[0].y = y;
        input.pointerX = x;
        input.pointerY = y;
        input.pointerPresent = true;
        scene_.World().SetInput(input);
        scene_.World().Tick(0.0f);
        scene_.World().SetInput({});
    }
    // Gives null for an id that is not in the scene's table; an object that was removed by command
    // is hidden but still found.
    std::shared_ptr<Scene2D::SceneObject> Object(const std::string& id) { return scene2d_->FindObject(id); }

    Testing::SceneWorld scene_;
    Engine* engine_ = nullptr;
    Scene2D* scene2d_ = nullptr;
    std::shared_ptr<OrthographicSceneCamera> camera_;
};

// The first state adds both objects at 0 s, walks the hero until 1 s, greys the cat from 0.5 to 1
// s, flips it at 1 s, sets the mood at 1.2 s and makes the hero clickable at 1.5 s. The click
// leads to the second state, which adds the hero afresh and removes it at 0.5 s.
TEST_F(Scene2DEndToEndTest, AChapterAddsMovesColoursFlipsClicksAndRemovesObjects) {
    Scene2DData data;
    data.width = 1080;
    data.height = 1920;
    auto bg = std::make_shared<Scene2D::LayerDescription>();
    bg->name = "bg";
    auto fg = std::make_shared<Scene2D::LayerDescription>();
    fg->name = "fg";
    data.layers = Scene2D::LayerDescriptionList{bg, fg};
    auto hero = MakeTransform("hero");
    hero->AddChild(MakeLeaf("hero.body", "bg", 100, 300));
    // A variants node shows the child whose key equals the value of the variable it names. Until
    // the command "smile" sets mood to happy, no key matches and the group stays empty.
    auto face = std::make_shared<Scene2DNodes::VariantsNode::Description>();
    face->id = "hero.face";
    face->name = "mood";
    face->values->insert_or_assign("happy", MakeLeaf("hero.happy", "fg", 50, 50));
    hero->AddChild(face);
    auto cat = MakeTransform("cat", 0, 0, 1);
    cat->AddChild(MakeLeaf("cat.body", "fg", 80, 60));
    data.descriptions = Scene2D::DescriptionList{hero, cat};
    LoadScene(data);

    auto addHero = At<AddObject>("add-hero", 0.0f);
    addHero->objectID = "hero";
    addHero->descriptionID = "hero";
    auto addCat = At<AddObject>("add-cat", 0.0f);
    addCat->objectID = "cat";
    addCat->descriptionID = "cat";
    auto walk = At<MoveObjectXY>("walk", 0.0f);
    walk->objectID = "hero";
    walk->x = 300;
    walk->y = 400;
    walk->time = 1.0f;
    walk->easing = Easing::EaseOutQuad;
    auto grey = At<SetObjectColor>("grey", 0.5f);
    grey->objectID = "cat";
    grey->r = grey->g = grey->b = 0.5f;
    grey->saturation = 0.0f;
    grey->time = 0.5f;
    auto turn = At<FlipObject>("turn", 1.0f);
    turn->objectID = "cat";
    auto smile = At<SetObjectVars>("smile", 1.2f);
    smile->objectID = "hero";
    smile->variables.insert_or_assign("mood", "happy");
    auto clickable = At<SetObjectClickable>("clickable", 1.5f);
    clickable->objectID = "hero";
    clickable->nextID = "second";
    Chapter::CommandState first;
    first.id = "first";
    first.commands = {addHero, addCat, walk, grey, turn, smile, clickable};

    // Only the hero is added again, under the same object id, so the jump can be seen to keep one
    // object and drop the other.
    auto addAgain = At<AddObject>("add-again", 0.0f);
    addAgain->objectID = "hero";
    addAgain->descriptionID = "hero";
    auto leave = At<RemoveObject>("leave", 0.5f);
    leave->objectID = "hero";
    Chapter::CommandState second;
    second.id = "second";
    second.commands = {addAgain, leave};

    auto chapter = std::make_shared<Chapter>();
    chapter->states = {first, second};
    // Captured by reference in the callback below. The assertion directly after Load holds only if
    // loading completes within the call, without a tick.
    bool ready = false;
    Engine::SetChapter(chapter, [] {});
    Engine::Load(std::nullopt, [&] { ready = true; });
    ASSERT_TRUE(ready);
    Frame(0.25f);  // the two frames after an installation run with a zero step
    Frame(0.25f);

    const auto heroObject = Object("hero");
    const auto catObject = Object("cat");
    ASSERT_TRUE(heroObject && catObject);
    EXPECT_TRUE(heroObject->Active());
    // The walk starts at 0 s, but no story time has passed yet, so the hero still stands at its
    // starting place.
    EXPECT_EQ(heroObject->root->Position(), (Vector2{0, 0}));

    // Frame by frame: the eased walk, the cat greying from 0.5 s, its flip at 1 s, the smile.
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        Frame(0.25f);
        // A frame of 0.25 s counts as 249 ticks here, not 250, and a command's start in seconds s
        // is expected at 1000 * s - 1 ticks. The thresholds 499, 999, 1199 and 1499 below are the
        // starts 0.5, 1, 1.2 and 1.5 s.
        const float ticks = 249.0f * static_cast<float>(k);
        // For k = 1 the walk is at 0.249 of its time and ease-out gives 1 - 0.751 * 0.751, about
        // 0.436, so x is near 130.8 and y near 174.4. From k = 5 on the cap holds the hero at its
        // goal.
        const float walked = Ease(Easing::EaseOutQuad, std::min(1.0f, ticks * 0.001f));
        EXPECT_NEAR(heroObject->root->X(), 300 * walked, 0.01f);
        EXPECT_NEAR(heroObject->root->Y(), 400 * walked, 0.01f);
        // The factor 0.002 spreads the change over 500 ticks. For k = 2 the count is 498, still
        // clamped to 0; for k = 3 it is 747, which gives 0.496, so red is 0.752 and the saturation
        // 0.504.
        const float greyed = std::clamp((ticks - 499.0f) * 0.002f, 0.0f, 1.0f);
        EXPECT_NEAR(catObject->color.r, 1.0f - 0.5f * greyed, 1e-3f);
        EXPECT_NEAR(catObject->saturation, 1.0f - greyed, 1e-3f);
        // At k = 4 the count is 996, just short of 999, so the flip first shows at k = 5 with
        // 1245. The same frame also passes 1199 and brings the smile.
        EXPECT_EQ(catObject->root->Flip(), ticks >= 999.0f);
        const bool smiling = ticks >= 1199.0f;
        const auto faceGroup =
            std::dynamic_pointer_cast<Scene2DNodes::TransformNodeInstance>(heroObject->root->FindNode("hero.face"));
        ASSERT_TRUE(faceGroup);
        EXPECT_EQ(faceGroup->Children().size(), smiling ? 1u : 0u);
        // At k = 6 the count is 1494, five short of the start, so only the last frame sees the
        // hero clickable.
        EXPECT_EQ(heroObject->nextID.has_value(), ticks >= 1499.0f);
    }
    // The walk leaves its goal in the object's own placement too, not only in the position of its
    // root node.
    EXPECT_EQ(heroObject->position, (Scene2D::Placement{300, 400, 1}));
    // The cat was added after the hero, so it is drawn in front.
    EXPECT_LT(catObject->root->Z(), heroObject->root->Z());

    // A tap on the hero's body (canvas units are pixels here) jumps to the second state once.
    Tap(350, 500);
    // The jump takes effect within the zero step of the tap. The hero survives as the same
    // instance because the new state adds that id again.
    EXPECT_FALSE(Object("cat"));  // the second state does not add it
    EXPECT_EQ(Object("hero"), heroObject);
    // The target is cleared with the jump, so the hero does not stay clickable in the new state.
    EXPECT_FALSE(heroObject->nextID.has_value());
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_TRUE(heroObject->Active());
    EXPECT_EQ(heroObject->root->Position(), (Vector2{0, 0}));      // the AddObject resets the place
    EXPECT_EQ(heroObject->root->FindNode("hero.happy"), nullptr);  // pruned: no variables now
    // Three frames add 747 ticks and pass the removal expected at 499; two would add only 498 and
    // leave the hero visible.
    Frame(0.25f);
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_FALSE(heroObject->Active());  // removed at 0.5 s: hidden, still in the table
    EXPECT_EQ(Object("hero"), heroObject);
    Tap(350, 500);  // nothing takes it
    EXPECT_EQ(Object("hero"), heroObject);
}

// Scene data the chapter cannot use as it stands says so in one warning naming the scene file
// and the id, however often the chapter runs; the rest of the scene is drawn.
TEST_F(Scene2DEndToEndTest, DescriptionsThatCannotBeUsedAreNamedOnce) {
    // One kind of unusable data, the exact warning it must give and what is drawn in spite of it.
    struct Case {
        const char* name;
        bool duplicate;                // a second description of the id "hero"
        const char* addedDescription;  // what the AddObject of "hero" names
        const char* warning;
        const char* heroLeaf;  // the leaf the hero is drawn with; null: nothing
    };
    const Case cases[] = {
        {"duplicate id", true, "hero",
         "Scene2D: chars/scene.bin holds more than one description of the id hero (the last of each is used)",
         "hero.second"},
        {"missing description", false, "ghost",
         "Scene2D: command add-hero adds the object hero with the description ghost, which chars/scene.bin does "
         "not have",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture and so one log; without this the count of one below would
        // include the warning of the case before.
        scene_.Log().Clear();
        Scene2DData data;
        data.width = 1080;
        data.height = 1920;
        auto fg = std::make_shared<Scene2D::LayerDescription>();
        fg->name = "fg";
        data.layers = Scene2D::LayerDescriptionList{fg};
        auto hero = MakeTransform("hero");
        hero->AddChild(MakeLeaf("hero.first", "fg", 100, 300));
        auto cat = MakeTransform("cat");
        cat->AddChild(MakeLeaf("cat.body", "fg", 80, 60));
        data.descriptions = Scene2D::DescriptionList{hero, cat};
        if (c.duplicate) {
            // A separate instance with the same id. SetDescriptions compares pointers, so listing
            // the first description twice would give no warning.
            auto second = MakeTransform("hero");
            second->AddChild(MakeLeaf("hero.second", "fg", 100, 300));
            data.descriptions->push_back(second);
        }
        auto bytes = Common::BinarySerializer::Serialize(data);
        ASSERT_TRUE(bytes.has_value());
        auto stored = Common::BinarySerializer::Deserialize<Scene2DData>(*bytes).value();
        Scene2D::SetCanvasSize(stored->width, stored->height);
        Scene2D::SetSceneLayers(stored->layers);
        // The third argument is the name the warnings use for the file. In the second case the
        // objects of the first are still in the scene, so this call goes through the live update.
        Scene2D::SetDescriptions(stored->descriptions, nullptr, "chars/scene.bin");

        auto addHero = At<AddObject>("add-hero", 0.0f);
        addHero->objectID = "hero";
        addHero->descriptionID = c.addedDescription;
        auto addCat = At<AddObject>("add-cat", 0.0f);
        addCat->objectID = "cat";
        addCat->descriptionID = "cat";
        // The state jumps to itself, so the AddObject commands run once per round and a warning
        // given on each run would be counted several times.
        auto again = At<Commands::Jump>("again", 0.5f);
        again->nextID = "first";
        Chapter::CommandState first;
        first.id = "first";
        first.commands = {addHero, addCat, again};
        auto chapter = std::make_shared<Chapter>();
        chapter->states = {first};
        bool ready = false;
        Engine::SetChapter(chapter, [] {});
        Engine::Load(std::nullopt, [&] { ready = true; });
        ASSERT_TRUE(ready);
        // A round takes about five frames: the two with a zero step and three more to pass 0.5 s,
        // so twelve frames run the state more than once.
        for (int frame = 0; frame < 12; ++frame) Frame(0.25f);  // the state runs again and again

        // The two counts together prove that the expected text is the only warning, not merely one
        // among others.
        EXPECT_EQ(scene_.Log().Count(Platform::LogLevel::Warning), 1u);
        EXPECT_EQ(scene_.Log().Count(Platform::LogLevel::Warning, c.warning), 1u);
        const auto heroObject = Object("hero");
        const auto catObject = Object("cat");
        ASSERT_TRUE(heroObject && catObject);
        EXPECT_TRUE(catObject->root->FindNode("cat.body"));
        // Absent in both cases: the later description replaces it in the first, and the hero has
        // no description to draw in the second.
        EXPECT_EQ(heroObject->root->FindNode("hero.first"), nullptr);
        if (c.heroLeaf != nullptr) {
            EXPECT_TRUE(heroObject->root->FindNode(c.heroLeaf));
        } else {
            // The object itself is still made and kept in the table; it just has no nodes.
            EXPECT_TRUE(heroObject->root->Children().empty());
        }
    }
}

}  // namespace
}  // namespace Taleweave::Player
