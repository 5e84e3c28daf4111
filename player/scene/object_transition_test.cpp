// Object transitions on the scene's timeline: the transform path (flip and pops, numerically),
// the material path (an imposter made at the start and given back at the end, its progress),
// the shaders found by name once, and the imposters a new batch gives back.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "platform/render/material.h"
#include "platform/render/shader.h"
#include "player/scene/imposter.h"
#include "player/scene/object_transition_shaders.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene_object.h"
#include "player/scene/testing/scene_test_support.h"

namespace Taleweave::Player {
namespace {

using namespace Commands::Scene2D;
using Platform::Vector2;
using Platform::Vector4;
using Testing::MakeLeaf;
using Testing::MakeTransform;
using Testing::SceneFixture;
using Type = ObjectTransition::Type;

// Keeps what an imposter asks for: the materials it copies (real copies, so their shader and
// values can be read), the "_k" values, and the textures taken and returned (none exist).
class RecordingImposterRenderer final : public Scene2D::ImposterRenderer {
public:
    std::shared_ptr<Platform::Material> CopyMaterial(const std::shared_ptr<Platform::Material>& material) override {
        auto copy = material ? std::make_shared<Platform::Material>(*material) : nullptr;
        copies.push_back(copy);
        return copy;
    }
    int PropertyId(std::string_view name) override { return Platform::ShaderPropertyId(name); }
    void SetFloat(const std::shared_ptr<Platform::Material>& material, int id, float value) override {
        if (id == Platform::ShaderPropertyId("_k")) progress.push_back(value);
        if (material) material->SetFloat(id, value);
    }
    void SetMainTexture(const std::shared_ptr<Platform::Material>&,
                        const std::shared_ptr<Platform::RenderTexture>&) override {}
    std::shared_ptr<Platform::RenderTexture> TakeTexture(int, int) override {
        ++taken;
        return nullptr;
    }
    void ReturnTexture(const std::shared_ptr<Platform::RenderTexture>&) override { ++returned; }
    void AddRectangle(SceneTransform&, Vector2, Vector2, const std::shared_ptr<Platform::Material>&) override {}

    std::vector<std::shared_ptr<Platform::Material>> copies;
    std::vector<float> progress;
    int taken = 0;
    int returned = 0;
};

std::shared_ptr<AddObject> Add(std::string object, float start = 0.0f) {
    auto c = std::make_shared<AddObject>();
    c->startTime = start;
    c->objectID = object;
    c->descriptionID = std::move(object);
    return c;
}

std::shared_ptr<MoveObjectXY> Place(std::string object, float x, float y) {
    auto c = std::make_shared<MoveObjectXY>();
    c->objectID = std::move(object);
    c->x = x;
    c->y = y;
    c->scale = 1.0f;
    return c;
}

std::shared_ptr<ObjectTransition> Transition(std::string object, Type type, float time, bool out, float start = 0.0f) {
    auto c = std::make_shared<ObjectTransition>();
    c->id = "T";
    c->startTime = start;
    c->objectID = std::move(object);
    c->type = type;
    c->time = time;
    c->outTransition = out;
    return c;
}

// A scene with objects "hero" and "extra", each one 100 x 300 box in "bg", and a capture
// camera and a recording renderer for imposters.
class ObjectTransitionTest : public ::testing::Test {
protected:
    ObjectTransitionTest() {
        for (const char* id : {"hero", "extra"}) {
            auto root = MakeTransform(id);
            root->AddChild(MakeLeaf(std::string(id) + ".body", "bg", 100, 300));
            descriptions_.push_back(root);
        }
        f_.SetDescriptions(descriptions_);
        capture_->SetPixelSize(1080, 1920);
        capture_->SetOrthographicSize(9.6f);
        capture_->SetRenderLayer(31);
        f_.scene2d->_imposterRenderCamera = capture_;
        f_.scene2d->imposterRenderer = renderer_;
    }

    std::shared_ptr<Scene2D::SceneObject> Hero() const { return f_.Object("hero"); }
    std::string LastShader() const {
        return renderer_->copies.empty() || !renderer_->copies.back() || !renderer_->copies.back()->GetShader()
                   ? std::string()
                   : renderer_->copies.back()->GetShader()->Name();
    }

    SceneFixture f_;
    Scene2D::DescriptionList descriptions_;
    std::shared_ptr<OrthographicSceneCamera> capture_ = std::make_shared<OrthographicSceneCamera>();
    std::shared_ptr<RecordingImposterRenderer> renderer_ = std::make_shared<RecordingImposterRenderer>();
};

// Canvas 1080 x 1920 on a camera of size 9.6: one world unit is 100 canvas units, so the box
// is 100 x 300 in the pop distances. The object stands at (200, 300).
TEST_F(ObjectTransitionTest, FlipAndPopsMoveTheRootNodeAlongTheProgress) {
    const float quarterSine = std::sin(0.5f * 3.14159265f / 2.0f);
    struct Case {
        Type type;
        bool out;
        // The root's offset, or its scale factor for a flip, at t = 0, 0.5 and 1.
        Vector2 at0, atHalf, at1;
    };
    const Case cases[] = {
        {Type::Flip, false, {0, 1}, {quarterSine, 1}, {1, 1}},  {Type::Flip, true, {1, 1}, {quarterSine, 1}, {0, 1}},
        {Type::PopBottom, false, {0, -300}, {0, -150}, {0, 0}}, {Type::PopLeft, false, {-300, 0}, {-150, 0}, {0, 0}},
        {Type::PopLeft, true, {0, 0}, {-150, 0}, {-300, 0}},    {Type::PopRight, false, {980, 0}, {490, 0}, {0, 0}},
        {Type::PopRight, true, {0, 0}, {490, 0}, {980, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(c.type) << (c.out ? " out" : " in"));
        f_.RunBatch({Add("hero"), Place("hero", 200, 300), Transition("hero", c.type, 2.0f, c.out)});
        auto hero = Hero();
        ASSERT_TRUE(hero);
        auto value = [&] {
            return c.type == Type::Flip ? hero->root->ScaleFactor()
                                        : Vector2{hero->root->Offset().x, hero->root->Offset().y};
        };
        // The timeline counts whole milliseconds, so a lerp lands within 0.1 % of a value.
        const float tolerance = c.type == Type::Flip ? 1e-3f : 1.0f;
        auto expectNear = [&](Vector2 expected) {
            EXPECT_NEAR(value().x, expected.x, tolerance);
            EXPECT_NEAR(value().y, expected.y, tolerance);
        };
        expectNear(c.at0);
        EXPECT_TRUE(hero->Active());
        f_.Tick(1.0005f);  // 1000 ticks of the timeline (its milliseconds are truncated)
        expectNear(c.atHalf);
        EXPECT_EQ(hero->root->Position(), (Vector2{200, 300}));  // the node's own place is untouched
        f_.Tick(1.5f);
        expectNear(c.at1);
        EXPECT_EQ(hero->Active(), !c.out);
        EXPECT_FALSE(hero->imposter);
        EXPECT_EQ(renderer_->taken, 0);
    }
}

TEST_F(ObjectTransitionTest, AMaterialTransitionDrawsAnImposterFromStartToEnd) {
    for (const bool out : {false, true}) {
        SCOPED_TRACE(out ? "out" : "in");
        renderer_->progress.clear();
        const int takenBefore = renderer_->taken;
        f_.RunBatch({Add("hero"), Transition("hero", Type::Fade, 2.0f, out, 0.5f)});
        EXPECT_FALSE(Hero()->imposter);
        f_.Tick(0.5005f);  // the start: the imposter takes the object's place
        ASSERT_TRUE(Hero()->imposter);
        EXPECT_TRUE(Hero()->imposter->Node());
        EXPECT_FALSE(Hero()->Active());
        EXPECT_EQ(renderer_->taken, takenBefore + 1);
        EXPECT_EQ(LastShader(), kObjectFadeShader);
        f_.Tick(0.5005f);  // a quarter of the way
        ASSERT_FALSE(renderer_->progress.empty());
        EXPECT_NEAR(renderer_->progress.back(), out ? 0.75f : 0.25f, 1e-3f);
        EXPECT_NEAR(renderer_->copies.back()->GetFloat("_k"), out ? 0.75f : 0.25f, 1e-3f);
        EXPECT_FALSE(Hero()->Active());
        f_.Tick(1.6f);  // the end: the imposter is given back
        EXPECT_NEAR(renderer_->progress.back(), out ? 0.0f : 1.0f, 1e-3f);
        EXPECT_FALSE(Hero()->imposter);
        EXPECT_EQ(renderer_->returned, renderer_->taken);
        EXPECT_EQ(Hero()->Active(), !out);
    }
}

TEST_F(ObjectTransitionTest, EachTypeGetsItsShaderAndWipesTheirDirection) {
    struct Case {
        Type type;
        std::string_view shader;
        Vector4 direction;  // of wipes
    };
    const Case cases[] = {
        {Type::Fade, kObjectFadeShader, {}},
        {Type::FadeIn, kObjectFadeShader, {}},  // not fixed before it got here: a plain fade
        {Type::FadeOut, kObjectFadeShader, {}},
        {Type::Blur, kObjectBlurShader, {}},
        {Type::WipeBottom, kObjectWipeShader, {0, 1, 0, 0}},
        {Type::WipeLeft, kObjectWipeShader, {1, 0, 0, 0}},
        {Type::WipeRight, kObjectWipeShader, {-1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(c.type));
        f_.RunBatch({Add("hero"), Transition("hero", c.type, 1.0f, false)});
        ASSERT_TRUE(Hero()->imposter);
        EXPECT_EQ(LastShader(), c.shader);
        if (c.shader == kObjectWipeShader) {
            EXPECT_EQ(renderer_->copies.back()->GetVector("_direction"), c.direction);
        }
    }
    // Ours, registered in the built-in registry with the properties they are driven through.
    for (std::string_view name : {kObjectFadeShader, kObjectBlurShader, kObjectWipeShader}) {
        auto shader = Platform::Shader::Find(name);
        ASSERT_TRUE(shader) << name;
        EXPECT_TRUE(shader->HasProperty("_MainTex"));
        EXPECT_TRUE(shader->HasProperty("_k"));
        EXPECT_EQ(shader->HasProperty("_direction"), name == kObjectWipeShader);
    }
    EXPECT_EQ(f_.scene2d->_objectFadeShader, Platform::Shader::Find(kObjectFadeShader));
}

TEST_F(ObjectTransitionTest, AMissingShaderIsLookedUpOnceAndFallsBackToTheFade) {
    std::map<std::string, int, std::less<>> lookups;
    f_.scene2d->SetShaderLookup([&lookups](std::string_view name) {
        ++lookups[std::string(name)];
        return std::shared_ptr<Platform::Shader>();
    });
    f_.RunBatch({Add("hero"), Add("extra"), Transition("hero", Type::Blur, 1.0f, false),
                 Transition("extra", Type::Blur, 1.0f, true), Transition("hero", Type::WipeLeft, 1.0f, false, 2.0f),
                 Transition("extra", Type::WipeRight, 1.0f, false, 2.0f)});
    EXPECT_EQ(lookups,
              (std::map<std::string, int, std::less<>>{{"ObjectTransition/Blur", 1}, {"ObjectTransition/Wipe", 1}}));
    ASSERT_EQ(f_.scene2d->ShaderCache().size(), 2u);
    for (const auto& [name, shader] : f_.scene2d->ShaderCache()) EXPECT_FALSE(shader) << name;
    // Played as fades.
    EXPECT_EQ(LastShader(), kObjectFadeShader);
    EXPECT_FALSE(Hero()->Active());
    f_.Tick(1.0005f);
    EXPECT_TRUE(Hero()->Active());
    EXPECT_FALSE(f_.Object("extra")->Active());
    f_.Tick(2.5f);
    EXPECT_EQ(LastShader(), kObjectFadeShader);
    EXPECT_EQ(renderer_->returned, renderer_->taken);
    EXPECT_EQ(renderer_->taken, 4);
}

TEST_F(ObjectTransitionTest, OnlyTimesBelowAMillisecondAreInstant) {
    f_.RunBatch({Add("hero"), Transition("hero", Type::Fade, 0.0009f, true)});
    EXPECT_FALSE(Hero()->Active());
    EXPECT_FALSE(Hero()->imposter);
    f_.RunBatch({Add("hero"), Transition("hero", Type::Fade, 0.0009f, false)});
    EXPECT_TRUE(Hero()->Active());
    EXPECT_EQ(renderer_->taken, 0);

    f_.RunBatch({Add("hero"), Transition("hero", Type::Fade, 0.001f, true)});
    EXPECT_TRUE(Hero()->imposter);  // the full transition
    EXPECT_EQ(renderer_->taken, 1);
    f_.Tick(0.01f);
    EXPECT_FALSE(Hero()->imposter);
    EXPECT_FALSE(Hero()->Active());
    EXPECT_EQ(renderer_->returned, 1);
}

TEST_F(ObjectTransitionTest, ANewTransitionOrANewBatchGivesTheImposterBack) {
    f_.RunBatch({Add("hero"), Add("extra"), Transition("hero", Type::Fade, 2.0f, false),
                 Transition("hero", Type::Blur, 2.0f, false, 1.0f), Transition("extra", Type::Fade, 5.0f, false)});
    EXPECT_EQ(renderer_->taken, 2);
    f_.Tick(1.0005f);  // the second transition of "hero" replaces the first imposter
    EXPECT_EQ(renderer_->taken, 3);
    EXPECT_EQ(renderer_->returned, 1);
    EXPECT_EQ(LastShader(), kObjectBlurShader);
    f_.Tick(1.0005f);  // the first one's end: the second imposter is gone too
    EXPECT_FALSE(Hero()->imposter);
    EXPECT_EQ(renderer_->returned, 2);
    EXPECT_TRUE(Hero()->Active());

    // A new batch keeps "extra" (hidden, its imposter given back) ...
    f_.RunBatch({Add("extra", 1.0f)});
    EXPECT_EQ(renderer_->returned, 3);
    EXPECT_FALSE(f_.Object("extra")->imposter);
    EXPECT_FALSE(f_.Object("hero"));

    // ... and one that drops an object mid-transition gives its imposter back as well.
    f_.RunBatch({Add("extra"), Transition("extra", Type::Fade, 5.0f, false)});
    EXPECT_EQ(renderer_->taken, 4);
    f_.RunBatch({Add("hero")});
    EXPECT_FALSE(f_.Object("extra"));
    EXPECT_EQ(renderer_->returned, 4);
}

TEST_F(ObjectTransitionTest, AnObjectThatDrawsNothingIsStillHiddenUntilTheEnd) {
    auto empty = MakeTransform("ghost");
    descriptions_.push_back(empty);
    f_.SetDescriptions(descriptions_);
    f_.RunBatch({Add("ghost"), Transition("ghost", Type::Fade, 1.0f, false)});
    auto ghost = f_.Object("ghost");
    ASSERT_TRUE(ghost->imposter);
    EXPECT_FALSE(ghost->imposter->Node());
    EXPECT_FALSE(ghost->Active());
    f_.Tick(1.5f);
    EXPECT_TRUE(ghost->Active());
    EXPECT_EQ(renderer_->taken, 0);
}

}  // namespace
}  // namespace Taleweave::Player
