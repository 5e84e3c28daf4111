// The Spine node kinds on the headless renderer: loading through the batch's resources,
// the character node's operations, the skin and track animation nodes, and a posed character
// drawn.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/png_file.h"
#include "platform/render/renderer.h"
#include "player/scene/spine/animation_node.h"
#include "player/scene/spine/skeleton_animation.h"
#include "player/scene/spine/spine_shaders.h"
#include "player/scene/spine/spine_skin_node.h"
#include "player/scene/spine/testing/spine_test_support.h"
#include "player/skeletal/spine/spine_error.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

using Testing::Near;
using Testing::PixelFromBottom;
using Testing::Rgba;

// Absolute slack for EXPECT_NEAR, which the tests use on bone angles in degrees, on track times
// and on world coordinates, all of them results of float arithmetic.
constexpr float kTolerance = 1e-3f;

class SpineNodeTest : public Testing::SpineTest {
protected:
    // Reads the bone's rotation in degrees as last posed. The lookup's result is dereferenced
    // unchecked, so the node's skeleton must have a bone called "upper".
    float UpperRotation(const SpineNodeInstance& node) {
        return node.Armature()->Skeleton().FindBone("upper")->rotation;
    }
};

// ---- loading ----

TEST(SpineLoaderPathsTest, PageLinesBecomeTexturePaths) {
    struct Case {
        const char* atlas;
        const char* atlasPath;
        std::vector<std::string> expected;
    };
    // A path is the atlas's folder plus the page line, so "hero2.png" in a/b.atlas becomes
    // a/hero2.png, and CRLF endings leave no trace. Repeated pages are kept, as the one.png case
    // shows; the single result for the three spellings of hero.png therefore means that just one
    // of those lines counts as a page. Text without a page line gives an empty list.
    const Case cases[] = {
        {"\nhero.png\nsize: 2, 2\n", "chars/hero/hero.atlas", {"chars/hero/hero.png"}},
        {"hero.png\r\nr\r\n\r\nhero2.png\r\n", "a/b.atlas", {"a/hero.png", "a/hero2.png"}},
        {"  hero.png\nhero.png \nHERO.PNG\n", "hero.atlas", {"hero.png"}},
        {"one.png\none.png\n", "x.atlas", {"one.png", "one.png"}},
        {"no pages here\n", "x.atlas", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpineNode::Loader::TexturePaths(c.atlas, c.atlasPath), c.expected) << c.atlas;
    }
}

TEST_F(SpineNodeTest, BothSyntaxesLoadOncePerPairAndShareMaterials) {
    for (const char* syntax : {"arm-4", "arm-3"}) {
        SCOPED_TRACE(syntax);
        auto a = Arm(std::string("a-") + syntax, syntax);
        auto b = Arm(std::string("b-") + syntax, syntax);
        LoadBatch({a, b});
        const auto first = Build(a);
        const auto second = Build(b);
        ASSERT_TRUE(first && second);
        // Two descriptions name the same skeleton and atlas, yet the file is read once: the second
        // is served from what the first one loaded.
        EXPECT_EQ(source_->reads["chars/" + std::string(syntax) + ".json"], 1);
        EXPECT_EQ(first->Materials().size(), 2u);
        EXPECT_EQ(first->Materials(), second->Materials());
        EXPECT_EQ(first->Materials()[0]->MainTexture()->Name(), "arm");
        EXPECT_EQ(first->Materials()[1]->MainTexture()->Name(), "arm2");
        // Recolouring one recolours the other: the materials are one set.
        first->SetLayerColor("fg", {0.5f, 0.25f, 1.0f, 0.0f}, 1.0f);
        // The alpha passed in is 0 but the material stays at 1: a layer colour replaces red, green
        // and blue and keeps the material's own alpha.
        EXPECT_EQ(second->Materials()[1]->MainColor(), (Platform::Color{0.5f, 0.25f, 1.0f, 1.0f}));
    }
    EXPECT_EQ(source_->reads["chars/arm.png"], 2);  // once per atlas
    EXPECT_EQ(LogCount("Unable"), 0);
}

TEST_F(SpineNodeTest, PagesTakeTheTextureOfTheirNameIgnoringCase) {
    auto texture = [this](const std::string& name) {
        auto t = MakeTexture(Testing::MakeImage(4, 4, [](int, int) { return Rgba{1, 2, 3, 255}; }));
        t->SetName(name);
        return t;
    };
    const std::string atlas = "Arm.PNG\nr\nbounds: 0, 0, 2, 2\n\nsub/arm2.png\nq\nbounds: 0, 0, 2, 2\n";
    const std::string skeleton = R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"}]})";
    const Platform::Material base(spineTypes_.spine->_shader);
    // The textures are handed over in the opposite order and with other capitals. Pages are
    // matched by file name without folder or extension, so "sub/arm2.png" finds "ARM2", and the
    // materials follow the atlas's page order rather than that of the texture list.
    const std::shared_ptr<SpineData> data =
        SpineData::Create(atlas, {texture("ARM2"), texture("arm")}, base, skeleton).value();
    ASSERT_EQ(data->Materials().size(), 2u);
    EXPECT_EQ(data->Materials()[0]->MainTexture()->Name(), "arm");
    EXPECT_EQ(data->Materials()[1]->MainTexture()->Name(), "ARM2");
    // Pages without a size take their picture's.
    EXPECT_EQ(data->Atlas().pages[0].width, 4);
    // The region is 2 wide and the page takes its width of 4 from the picture, so the region's
    // right edge lies at 2 / 4 = 0.5.
    EXPECT_FLOAT_EQ(data->Atlas().regions[0].u2, 0.5f);
    // With "arm" alone the second page has no match and the whole build fails. Holding a pointer
    // does not keep the texture usable, so a caller must not reuse what it passed to a refused
    // Create.
    const auto lone = texture("arm");
    const auto refused = SpineData::Create(atlas, {lone}, base, skeleton);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("no texture for atlas page")) << refused.error();
    EXPECT_TRUE(lone->IsDestroyed());  // a failed build lets go of its textures
}

TEST_F(SpineNodeTest, MissingOrRefusedPicturesArePlaceholders) {
    // The first page climbs out of the atlas's folder: joined to it, the path is
    // chars/../secret.png, which is refused and never reaches the source as secret.png. The second
    // is an ordinary path with no file behind it, so it is asked for once. Neither stops the
    // character from loading, since each page still gets a texture.
    WriteFile("chars/odd.atlas", "../secret.png\nr\nbounds: 0, 0, 1, 1\n\nmissing.png\nq\nbounds: 0, 0, 1, 1\n");
    WriteFile("chars/odd.json", R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"}]})");
    auto d = Arm("odd");
    d->path = "chars/odd.json";
    d->atlasPath = "chars/odd.atlas";
    LoadBatch({d});
    const auto node = Build(d);
    ASSERT_TRUE(node);
    EXPECT_EQ(source_->reads.count("secret.png"), 0u);
    EXPECT_EQ(source_->reads["chars/missing.png"], 1);
    EXPECT_EQ(LogCount("Refused atlas page path: chars/../secret.png"), 1);
    ASSERT_EQ(node->Materials().size(), 2u);
    EXPECT_EQ(node->Materials()[0]->MainTexture()->Width(), 2);
    EXPECT_EQ(node->Materials()[1]->MainTexture()->Name(), "missing");
}

// What cannot be loaded gives no node; what is there but cannot be used says so in one
// warning naming the file and the cause.
TEST_F(SpineNodeTest, FailedLoadsGiveNoNode) {
    WriteFile("chars/empty.json", "");
    WriteFile("chars/broken.json", "{\"skeleton\": {\"spine\": \"2.1.0\"}}");
    WriteFile("chars/cut.json", "{\"skeleton\": {\"spine\": ");
    // The fixture's atlas cut after 50 bytes: its first region, without its place.
    WriteFile("chars/cut.atlas", Testing::ReadSpineFixture("arm-4.atlas").substr(0, 50));
    WriteFile("chars/huge.atlas",
              "arm.png\nsize: 2147483647, 2147483647\nupper\nbounds: 0, 0, 2147483647, 2147483647\n");
    WriteFile("chars/negative.atlas", "arm.png\nsize: 128, 64\nupper\nbounds: 0, 0, -100, 20\n");
    struct Case {
        const char* path;
        const char* atlasPath;
        const char* logged;  // the one warning; null: nothing
    };
    // The rows with a message fail at different stages: the version check, JSON parsing, the
    // lookup of a region the skeleton names, and the atlas's own checks on page and region sizes.
    // For the cut atlas it is "lower" that is reported, because the text ends before that region's
    // entry.
    const Case cases[] = {
        {"chars/empty.json", "chars/arm-4.atlas", nullptr},
        {"chars/nothing.json", "chars/arm-4.atlas", nullptr},
        {"chars/arm-4.json", "chars/nothing.atlas", nullptr},
        {"chars/broken.json", "chars/arm-4.atlas",
         "Unable to load spine data: chars/broken.json: unsupported skeleton version"},
        {"chars/cut.json", "chars/arm-4.atlas",
         "Unable to load spine data: chars/cut.json: the skeleton text is no JSON"},
        {"chars/arm-4.json", "chars/cut.atlas",
         "Unable to load spine data: chars/arm-4.json: region not found in atlas chars/cut.atlas: lower"},
        {"chars/arm-4.json", "chars/huge.atlas",
         "Unable to load spine data: chars/huge.atlas line 2: 2147483647 pixels is past the largest picture"},
        {"chars/arm-4.json", "chars/negative.atlas",
         "Unable to load spine data: chars/negative.atlas: region \"upper\" has a negative size"},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.atlasPath);
        // The log is emptied for each row, so the exact counts below belong to that row alone.
        log_->Clear();
        auto d = Arm("failed" + std::to_string(id++));
        d->path = c.path;
        d->atlasPath = c.atlasPath;
        LoadBatch({d});
        EXPECT_FALSE(Build(d));
        // The second attempt must fail without adding to the log: the count below covers one load
        // and two builds and is still at most one.
        EXPECT_FALSE(Build(d));
        EXPECT_EQ(log_->Count(Platform::LogLevel::Warning), c.logged != nullptr ? 1u : 0u);
        if (c.logged != nullptr) {
            EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, c.logged), 1u);
        }
    }
    // Releasing loaders whose load failed does nothing.
    cache_->Release();
}

TEST_F(SpineNodeTest, CreateNeedsALayerAndPreloadedData) {
    auto d = Arm("arm");
    LoadBatch({d});
    auto noLayer = Arm("noLayer");
    noLayer->layer.reset();
    EXPECT_FALSE(Build(noLayer));
    auto emptyLayer = Arm("emptyLayer");
    emptyLayer->layer = "";
    EXPECT_FALSE(Build(emptyLayer));
    // Create works from data already in the batch and does not load on demand, so the arm-3 pair,
    // which no batch here has asked for, gives no node.
    auto notLoaded = Arm("other", "arm-3");
    EXPECT_FALSE(Build(notLoaded));
    // Refused descriptions must leave nothing half attached under the root.
    EXPECT_TRUE(object_->root->Children().empty());

    // Retention of three data sets, the shader handed to the loader, the pair's key.
    Testing::RecordingPreloader preloader;
    spineTypes_.spine->Preload(preloader, d);
    ASSERT_EQ(preloader.requested.size(), 1u);
    // The key joins the skeleton and atlas paths with "@", so the same skeleton with another atlas
    // is a separate entry.
    EXPECT_EQ(preloader.requested[0], "chars/arm-4.json@chars/arm-4.atlas");
    ASSERT_EQ(preloader.retention.size(), 1u);
    EXPECT_EQ(preloader.retention[0].second, 3);
    EXPECT_EQ(SpineNode::Loader::MaterialShader(), spineTypes_.spine->_shader);
}

TEST_F(SpineNodeTest, CreateSetsSkinAndLoopingAnimation) {
    auto d = Arm("arm");
    d->skin = "blue";
    d->animation = "raise";
    // Names the character lacks do not stop the node from being made. The unknown skin leaves none
    // set and is logged once, whereas the unknown animation leaves no track entry and is not
    // logged.
    auto wrongSkin = Arm("wrongSkin");
    wrongSkin->skin = "green";
    wrongSkin->animation = "nope";
    LoadBatch({d, wrongSkin});
    const auto node = Build(d);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->Armature()->Skeleton().CurrentSkin()->Name(), "blue");
    ASSERT_TRUE(node->TrackEntry());
    EXPECT_TRUE(node->TrackEntry()->loop);
    EXPECT_EQ(node->TrackEntry()->GetAnimation().Name(), "raise");
    EXPECT_EQ(node->Drawing()->Parent(), object_->root->FindLayerTransform("fg"));
    EXPECT_EQ(node->Drawing()->RenderLayer(), object_->root->FindLayerTransform("fg")->RenderLayer());

    const auto other = Build(wrongSkin);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Armature()->Skeleton().CurrentSkin(), nullptr);
    EXPECT_EQ(other->TrackEntry(), nullptr);
    EXPECT_EQ(LogCount("Unable to set spine skin green "), 1);
    EXPECT_EQ(LogCount("spine animation"), 0);

    // The component advances itself every frame while shown.
    world_->Tick(0.0f);
    world_->Tick(0.25f);
    const float shown = UpperRotation(*node);
    EXPECT_GT(shown, 0.0f);
    // Hiding stops the advance but keeps both entry and pose, so the rotation after the tick is
    // the one read before it.
    node->SetActive(false);
    world_->Tick(0.25f);
    EXPECT_FLOAT_EQ(UpperRotation(*node), shown);
    EXPECT_EQ(node->TrackEntry()->GetAnimation().Name(), "raise");
}

// ---- the node's operations ----

TEST_F(SpineNodeTest, LayerColourOnTheSharedMaterials) {
    auto d = Arm("arm");
    LoadBatch({d});
    const auto node = Build(d);
    ASSERT_TRUE(node);
    const auto& materials = node->Materials();
    // An alpha of 0.5 is set beforehand to show what each call keeps. "bg" is not this node's
    // layer, so its black is ignored; the later "fg" call passes alpha 0, yet the material ends at
    // (0.2, 0.4, 0.6, 0.5).
    materials[0]->SetMainColor({1, 1, 1, 0.5f});
    node->SetLayerColor("bg", {0, 0, 0, 1}, 0.0f);
    EXPECT_EQ(materials[0]->MainColor(), (Platform::Color{1, 1, 1, 0.5f}));
    EXPECT_FALSE(node->SaturationEnabled());

    // A saturation of 1.0005 is stored as given but is close enough to 1 to count as unchanged, so
    // the keyword stays off.
    node->SetLayerColor("fg", {0.2f, 0.4f, 0.6f, 0.0f}, 1.0005f);
    EXPECT_EQ(materials[0]->MainColor(), (Platform::Color{0.2f, 0.4f, 0.6f, 0.5f}));
    EXPECT_FLOAT_EQ(materials[1]->GetFloat("_Saturation"), 1.0005f);
    EXPECT_FALSE(materials[0]->IsKeywordEnabled("SATURATION"));

    node->SetLayerColor("fg", {1, 1, 1, 1}, 0.5f);
    // Once a saturation of 0.5 has switched the keyword on, a return to 1 does not switch it off.
    // The keyword stands once in the material's list after the two calls.
    node->SetLayerColor("fg", {1, 1, 1, 1}, 1.0f);
    EXPECT_TRUE(node->SaturationEnabled());
    for (const auto& m : materials) EXPECT_TRUE(m->IsKeywordEnabled("SATURATION"));
    EXPECT_EQ(materials[0]->ShaderKeywords().size(), 1u);
    EXPECT_EQ(node->GetLayers(), std::vector<std::string>{"fg"});
}

TEST_F(SpineNodeTest, AnimateStillPoseLoopAndClear) {
    auto d = Arm("arm");
    LoadBatch({d});
    const auto node = Build(d);
    ASSERT_TRUE(node);
    Spine::AnimationState& state = node->Armature()->State();

    // A time such as 0.2 freezes the animation there: the entry gets a time scale of 0 and its
    // track time is set directly. The arm turns 90 degrees per unit of time, so 0.2 gives 18 and
    // 0.5 gives 45. The pose is already applied when the call returns, without a tick.
    node->Animate("raise", 0.2f);
    const auto frozen = node->TrackEntry();
    ASSERT_TRUE(frozen);
    EXPECT_FALSE(frozen->loop);
    EXPECT_FLOAT_EQ(frozen->timeScale, 0.0f);
    EXPECT_NEAR(UpperRotation(*node), 18.0f, kTolerance);
    node->Animate("raise", 0.5f);  // the frozen entry moves
    EXPECT_EQ(node->TrackEntry(), frozen);
    EXPECT_NEAR(frozen->trackTime, 0.5f, kTolerance);
    EXPECT_NEAR(UpperRotation(*node), 45.0f, kTolerance);
    world_->Tick(0.0f);
    world_->Tick(0.25f);  // frozen: time does not move it
    EXPECT_NEAR(UpperRotation(*node), 45.0f, kTolerance);

    // A negative time asks for looping playback instead. The frozen entry does not serve for that,
    // and even a repeated request makes a new entry, so a caller that asked on every frame would
    // keep restarting the animation.
    node->Animate("raise", -1.0f);
    const auto looping = node->TrackEntry();
    EXPECT_NE(looping, frozen);
    EXPECT_TRUE(looping->loop);
    node->Animate("raise", -1.0f);  // restarts
    EXPECT_NE(node->TrackEntry(), looping);
    node->Animate("raise", 0.5f);  // a looping entry is not reused for a still pose
    EXPECT_FALSE(node->TrackEntry()->loop);
    EXPECT_EQ(state.GetCurrent(0), node->TrackEntry());

    // An unknown name is not logged, and the node's entry and the state's track 0 must still be
    // the same object afterwards, so neither may change without the other.
    node->Animate("missing", -1.0f);
    EXPECT_EQ(state.GetCurrent(0), node->TrackEntry());
    node->Animate("bend", 1, 1.0f, 1.0f, 0.0f, true);
    // This call empties both tracks, not just the one the node's own entry is on: track 1 was
    // filled through the track form just before.
    node->Animate("", 0.0f);
    EXPECT_EQ(node->TrackEntry(), nullptr);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    EXPECT_EQ(state.GetCurrent(1), nullptr);
    EXPECT_EQ(LogCount("Unable"), 0);
}

TEST_F(SpineNodeTest, TrackFormContinuesOrRestarts) {
    auto d = Arm("arm");
    LoadBatch({d});
    const auto node = Build(d);
    ASSERT_TRUE(node);
    Spine::AnimationState& state = node->Armature()->State();
    node->Animate("bend", 1, 0.0f, 1.0f, 0.0f, true);
    const auto entry = state.GetCurrent(1);
    ASSERT_TRUE(entry);
    // Time passes first so that going on can be told from starting again: a new entry would be at
    // 0, whereas the kept one reads 0.5. The 0.3 passed in the next call does not move it either.
    node->Armature()->Advance(0.5f);
    node->Animate("bend", 1, 0.3f, 2.0f, 0.25f, true);  // goes on, takes speed and mix
    EXPECT_EQ(state.GetCurrent(1), entry);
    EXPECT_NEAR(entry->trackTime, 0.5f, kTolerance);
    EXPECT_FLOAT_EQ(entry->timeScale, 2.0f);
    EXPECT_FLOAT_EQ(entry->mixDuration, 0.25f);

    node->Animate("bend", 1, 1.0f, 1.0f, 0.5f, false);  // not looping: starts again
    // Without looping, a new entry replaces the playing one, which stays reachable as MixingFrom
    // so that the 0.5 mix can blend out of it.
    const auto restarted = state.GetCurrent(1);
    EXPECT_NE(restarted, entry);
    EXPECT_FALSE(restarted->loop);
    EXPECT_FLOAT_EQ(restarted->mixDuration, 0.5f);
    EXPECT_EQ(restarted->MixingFrom(), entry);
    EXPECT_EQ(node->TrackEntry(), nullptr);  // the track form leaves the node's entry alone

    // A track below zero and one far too high are refused with a warning each, which makes two.
    // The count is taken before the next calls, one with an unknown name and one with no name,
    // whose effect is checked on the track alone: nothing starts on track 0.
    node->Animate("bend", -3, 1.0f, 1.0f, 0.0f, true);
    node->Animate("bend", 100000, 1.0f, 1.0f, 0.0f, true);
    EXPECT_EQ(LogCount("Unable to set spine animation: "), 2);
    node->Animate("nothing", 0, 1.0f, 1.0f, 0.0f, true);
    node->Animate(std::nullopt, 0, 1.0f, 1.0f, 0.0f, true);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
}

TEST_F(SpineNodeTest, BoundsAndHitTest) {
    auto d = Arm("arm");
    LoadBatch({d});
    const auto node = Build(d);
    ASSERT_TRUE(node);
    object_->root->SetPosition({10.0f, 20.0f});
    Platform::Bounds bounds;
    ASSERT_TRUE(node->GetBounds(bounds));
    // The setup pose spans x 0..115 and y -10..50 in canvas units from (10, 20).
    const Platform::Vector2 lo = World(10.0f, 10.0f);
    const Platform::Vector2 hi = World(125.0f, 70.0f);
    EXPECT_NEAR(bounds.Min().x, lo.x, kTolerance);
    EXPECT_NEAR(bounds.Min().y, lo.y, kTolerance);
    EXPECT_NEAR(bounds.Max().x, hi.x, kTolerance);
    EXPECT_NEAR(bounds.Max().y, hi.y, kTolerance);
    EXPECT_TRUE(node->HitTest(World(20.0f, 60.0f)));  // inside the box, though nothing is drawn there
    // At x = 5 the point lies left of the box, which starts at 10.
    EXPECT_FALSE(node->HitTest(World(5.0f, 20.0f)));

    // The bounds variable still holds the box from above, so zero extents afterwards show that a
    // failed call clears its output. The point (20, 20) lies within the box and would be hit while
    // the node is shown.
    node->SetActive(false);
    EXPECT_FALSE(node->GetBounds(bounds));
    EXPECT_EQ(bounds.extents, (Platform::Vector3{}));
    EXPECT_FALSE(node->HitTest(World(20.0f, 20.0f)));
}

// ---- the skin and animation nodes ----

TEST_F(SpineNodeTest, SkinNodeSetsItsSkinWhenShown) {
    auto d = Arm("arm");
    LoadBatch({d});
    // Built before its target: nothing to set yet.
    auto early = std::make_shared<SpineSkinNode::Description>();
    early->id = "early";
    early->spineID = "arm";
    early->skin = "red";
    auto earlyNode =
        std::dynamic_pointer_cast<SpineSkinNodeInstance>(spineTypes_.skin->Create(nullptr, early, object_->root));
    ASSERT_TRUE(earlyNode);
    EXPECT_TRUE(earlyNode->Visible());
    const auto node = Build(d);
    ASSERT_TRUE(node);
    // The character's arrival does not wake the waiting skin node: its lookup ran when it was
    // shown and is not repeated until it is shown anew.
    EXPECT_EQ(node->Armature()->Skeleton().CurrentSkin(), nullptr);

    auto blue = std::make_shared<SpineSkinNode::Description>();
    blue->id = "blue";
    blue->spineID = "arm";
    blue->skin = "blue";
    auto blueNode = spineTypes_.skin->Create(nullptr, blue, object_->root);
    EXPECT_EQ(node->Armature()->Skeleton().CurrentSkin()->Name(), "blue");
    earlyNode->SetActive(true);  // already shown: nothing
    EXPECT_EQ(node->Armature()->Skeleton().CurrentSkin()->Name(), "blue");
    // Hiding a skin node neither takes its skin back nor brings an earlier one in.
    earlyNode->SetActive(false);
    EXPECT_EQ(node->Armature()->Skeleton().CurrentSkin()->Name(), "blue");
    earlyNode->SetActive(true);  // the one shown last wins
    EXPECT_EQ(node->Armature()->Skeleton().CurrentSkin()->Name(), "red");

    auto missing = std::make_shared<SpineSkinNode::Description>();
    missing->id = "missing";
    // No skin is filled in here, so the character is asked for one it cannot find: that gives one
    // warning, and the red skin stays in place.
    missing->spineID = "arm";
    spineTypes_.skin->Create(nullptr, missing, object_->root);
    EXPECT_EQ(LogCount("Unable to set spine skin "), 1);
    auto stranger = std::make_shared<SpineSkinNode::Description>();
    stranger->id = "stranger";
    // The ID does match a node, the skin node built above, but the cast to a Spine node gives
    // null, so the request ends there without touching the character.
    stranger->spineID = "blue";  // a node that is no Spine node
    stranger->skin = "blue";
    spineTypes_.skin->Create(nullptr, stranger, object_->root);
    EXPECT_EQ(node->Armature()->Skeleton().CurrentSkin()->Name(), "red");
}

TEST_F(SpineNodeTest, AnimationNodeHandsItsTrackOver) {
    auto d = Arm("arm");
    LoadBatch({d});
    const auto node = Build(d);
    ASSERT_TRUE(node);
    auto bend = std::make_shared<AnimationNode::Description>();
    bend->id = "bend";
    bend->targetID = "arm";
    bend->animation = "bend";
    // These are the values a description has when the fields are left out; the entry is looked for
    // on track 0 below because of them.
    EXPECT_EQ(bend->track, 0);
    EXPECT_TRUE(bend->loop);
    auto bendNode =
        std::dynamic_pointer_cast<AnimationNodeInstance>(spineTypes_.animation->Create(nullptr, bend, object_->root));
    ASSERT_TRUE(bendNode);
    Spine::AnimationState& state = node->Armature()->State();
    const auto entry = state.GetCurrent(0);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->loop);
    EXPECT_FLOAT_EQ(entry->timeScale, 1.0f);
    EXPECT_FLOAT_EQ(entry->mixDuration, 0.0f);

    node->Armature()->Advance(0.5f);
    // Hiding leaves the entry on its track. The time advanced just before shows that the second
    // showing keeps the position at 0.5 rather than starting from 0.
    bendNode->SetActive(false);
    bendNode->SetActive(true);  // looping and the same: goes on
    EXPECT_EQ(state.GetCurrent(0), entry);
    EXPECT_NEAR(entry->trackTime, 0.5f, kTolerance);

    auto raise = std::make_shared<AnimationNode::Description>();
    raise->id = "raise";
    raise->targetID = "arm";
    raise->animation = "raise";
    // This second node plays on track 1 beside the first, so its restart has to leave the entry on
    // track 0 untouched.
    raise->track = 1;
    raise->loop = false;
    raise->speed = 0.5f;
    auto raiseNode = spineTypes_.animation->Create(nullptr, raise, object_->root);
    const auto onTrack1 = state.GetCurrent(1);
    ASSERT_TRUE(onTrack1);
    EXPECT_FLOAT_EQ(onTrack1->timeScale, 0.5f);
    raiseNode->SetActive(false);
    raiseNode->SetActive(true);  // not looping: starts again
    EXPECT_NE(state.GetCurrent(1), onTrack1);
    EXPECT_EQ(state.GetCurrent(0), entry);

    auto stray = std::make_shared<AnimationNode::Description>();
    stray->id = "stray";
    stray->targetID = "bend";  // an animation node, not a Spine node
    stray->animation = "raise";
    spineTypes_.animation->Create(nullptr, stray, object_->root);
    EXPECT_EQ(state.GetCurrent(0), entry);
}

// ---- lifetime ----

TEST_F(SpineNodeTest, ReleasedBatchWhileAnimatingTouchesNothingFreed) {
    auto d = Arm("arm");
    d->animation = "raise";
    LoadBatch({d});
    const auto node = Build(d);
    ASSERT_TRUE(node);
    // The test's own pointer keeps the texture object in memory, so IsDestroyed can still be asked
    // after the batch and the node have let go.
    const std::shared_ptr<Platform::Texture> page = node->Materials()[0]->MainTexture();
    world_->Tick(0.0f);
    world_->Tick(0.1f);
    // The chapter changes: the old batch goes first, the node after.
    cache_->Release();
    // The node holds on to its materials and their textures by itself, so ticking, tinting and
    // drawing must still work between the batch's release and the node's end.
    EXPECT_FALSE(page->IsDestroyed());
    world_->Tick(0.1f);
    node->SetLayerColor("fg", {1, 0, 0, 1}, 0.5f);
    (void)Draw();
    // Destroying the node gives up the last hold on the page apart from the test's pointer, which
    // is checked once EndFrame has run. The tick after that runs the world without the character.
    node->Destroy();
    EndFrame();
    EXPECT_TRUE(page->IsDestroyed());
    world_->Tick(0.1f);
}

// ---- drawing ----

TEST_F(SpineNodeTest, PosedCharacterDrawn) {
    auto d = Arm("arm");
    LoadBatch({d});
    const auto node = Build(d);
    ASSERT_TRUE(node);
    object_->root->SetPosition({10.0f, 20.0f});
    // At scale 0.4 the upper arm, 100 by 20 canvas units, covers 40 by 8 pixels, starting at x =
    // 10 and centred on y = 20.
    object_->root->SetScale(0.4f);
    world_->Tick(0.0f);
    // Setup pose: the upper arm along x (10..50, 16..24), the lower arm up from the elbow
    // (48..52, 20..40); no badge without a skin.
    Platform::PixelImage frame = Draw();
    EXPECT_TRUE(Near(PixelFromBottom(frame, 20, 20), Testing::kUpper, 8));
    EXPECT_TRUE(Near(PixelFromBottom(frame, 50, 24), Testing::kElbow, 8));
    EXPECT_TRUE(Near(PixelFromBottom(frame, 50, 36), Testing::kForearm, 8));
    // This spot is sampled again below: it has the upper arm's colour now and the badge's once the
    // blue skin is on.
    EXPECT_TRUE(Near(PixelFromBottom(frame, 18, 20), Testing::kUpper, 8));
    EXPECT_TRUE(Near(PixelFromBottom(frame, 30, 45), Rgba{0, 0, 0, 0}, 0));

    // The blue skin: a blue badge on the upper arm and the cyan lower arm.
    node->SetSkin("blue");
    // A tick of zero runs a frame's update without moving time, so the differences in the next
    // picture come from the skin and not from the pose.
    world_->Tick(0.0f);
    frame = Draw();
    EXPECT_TRUE(Near(PixelFromBottom(frame, 18, 20), Testing::kBlueBadge, 8));
    EXPECT_TRUE(Near(PixelFromBottom(frame, 50, 30), Testing::kBlueLower, 8));

    // Raised by half: the upper arm at 45 degrees from (10, 20).
    node->Animate("raise", 0.5f);
    world_->Tick(0.0f);
    frame = Draw();
    // The point (20, 30) lies about 14 pixels out along the diagonal of a 40 pixel arm. The point
    // (40, 20) was inside the level arm and must be empty now, which shows that the old pose is
    // gone.
    EXPECT_TRUE(Near(PixelFromBottom(frame, 10 + 10, 20 + 10), Testing::kUpper, 8));
    EXPECT_TRUE(Near(PixelFromBottom(frame, 40, 20), Rgba{0, 0, 0, 0}, 0));
}

TEST_F(SpineNodeTest, BlendingSlotsDrawWithTheirPagesBlendCopies) {
    WriteFile("chars/glow.json", R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"}],
        "slots": [{"name": "base", "bone": "root", "attachment": "upper"},
                  {"name": "glow", "bone": "root", "attachment": "badge-blue", "blend": "additive"}],
        "skins": [{"name": "default", "attachments": {
          "base": {"upper": {"x": 50, "width": 100, "height": 20}},
          "glow": {"badge-blue": {"x": 20, "width": 10, "height": 10}}}}]})");
    auto d = Arm("glow");
    d->path = "chars/glow.json";
    LoadBatch({d});
    const auto node = Build(d);
    ASSERT_TRUE(node);
    // The two pages and an additive copy of each; a tint reaches all four.
    ASSERT_EQ(node->Materials().size(), 4u);
    const auto& drawn = node->Armature()->Renderer()->SharedMaterials();
    ASSERT_EQ(drawn.size(), 2u);
    // The renderer's list follows the draw order: the base slot with the first page's own
    // material, then the glow slot with index 2, the additive copy of that same page, hence the
    // shared texture. The copies stand after the two plain materials, in page order.
    EXPECT_EQ(drawn[0], node->Materials()[0]);
    EXPECT_EQ(drawn[1], node->Materials()[2]);
    EXPECT_EQ(drawn[1]->GetInt("_SrcBlend"), 5);
    EXPECT_EQ(drawn[1]->GetInt("_DstBlend"), 1);
    EXPECT_EQ(drawn[1]->MainTexture(), drawn[0]->MainTexture());
    EXPECT_EQ(node->Materials()[3]->GetInt("_SrcBlend"), 1);  // the premultiplied page

    // The badge's centre at x 20 lands on 10 + 20 x 0.4 = 18 and its width of 10 spans 16..20, so
    // pixel 18 shows both slots added up while pixel 30 shows the base alone.
    object_->root->SetPosition({10.0f, 20.0f});
    object_->root->SetScale(0.4f);
    world_->Tick(0.0f);
    const Platform::PixelImage frame = Draw();
    EXPECT_TRUE(Near(PixelFromBottom(frame, 18, 20), Rgba{255, 0, 255, 255}, 8));  // red + blue
    EXPECT_TRUE(Near(PixelFromBottom(frame, 30, 20), Testing::kUpper, 8));
}

// A page of black and white halves on a slot tinted red over blue, cut to a triangle, and a
// plain slot after the triangle's end slot.
TEST_F(SpineNodeTest, TwoColourTintAndClippingDrawn) {
    // Black and white are the two ends of the tint: black texels take the dark colour in full and
    // white ones the light colour. The atlas asks for nearest filtering, so the halves do not
    // blend into each other when the picture is stretched to 40 units.
    const Platform::PixelImage page = Testing::MakeImage(8, 4, [](int x, int) -> Rgba {
        return x < 4 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
    });
    ASSERT_EQ(Platform::WritePng((folder_ / "chars/shade.png").string(), page), "");
    WriteFile("chars/shade.atlas", "shade.png\nsize: 8, 4\nfilter: Nearest, Nearest\nshade\nbounds: 0, 0, 8, 4\n");
    // The triangle (0, 0), (40, 0), (0, 40) clips from its own slot up to and including "panel".
    // The panel covers x 0..40 and y 0..20; the plain slot covers x 0..40 and y 25..35 and comes
    // later in the draw order.
    WriteFile("chars/shade.json", R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"}],
        "slots": [{"name": "clip", "bone": "root", "attachment": "clip"},
                  {"name": "panel", "bone": "root", "attachment": "shade", "color": "ff0000ff", "dark": "0000ff"},
                  {"name": "plain", "bone": "root", "attachment": "shade"}],
        "skins": [{"name": "default", "attachments": {
          "clip": {"clip": {"type": "clipping", "end": "panel", "vertexCount": 3, "vertices": [0, 0, 40, 0, 0, 40]}},
          "panel": {"shade": {"x": 20, "y": 10, "width": 40, "height": 20}},
          "plain": {"shade": {"x": 20, "y": 30, "width": 40, "height": 10}}}}]})");
    auto d = Arm("shade");
    d->path = "chars/shade.json";
    d->atlasPath = "chars/shade.atlas";
    LoadBatch({d});
    const auto node = Build(d);
    ASSERT_TRUE(node);
    // The page material and its two-colour copy; the tinted slot draws with the copy.
    ASSERT_EQ(node->Materials().size(), 2u);
    const auto& drawn = node->Armature()->Renderer()->SharedMaterials();
    ASSERT_EQ(drawn.size(), 2u);
    // The panel is drawn before the plain slot, so the two-colour copy comes first here although
    // it stands second in Materials().
    EXPECT_EQ(drawn[0], node->Materials()[1]);
    EXPECT_EQ(drawn[0]->GetShader()->Name(), kSpineTwoColorShaderName);
    EXPECT_EQ(drawn[1], node->Materials()[0]);

    object_->root->SetPosition({10.0f, 10.0f});
    world_->Tick(0.0f);
    Platform::PixelImage frame = Draw();
    // Without the root's (10, 10), the first two samples are (10, 10) and (30, 5), whose sums 20
    // and 35 lie under the triangle's edge x + y = 40, and the third is (35, 15), whose sum 50
    // lies past it. The fourth, (35, 30), is past the edge as well and is drawn all the same,
    // because clipping ended with the panel.
    EXPECT_TRUE(Near(PixelFromBottom(frame, 20, 20), Rgba{0, 0, 255, 255}, 8));      // black turned dark
    EXPECT_TRUE(Near(PixelFromBottom(frame, 40, 15), Rgba{255, 0, 0, 255}, 8));      // white turned light
    EXPECT_TRUE(Near(PixelFromBottom(frame, 45, 25), Rgba{0, 0, 0, 0}, 0));          // outside the triangle
    EXPECT_TRUE(Near(PixelFromBottom(frame, 45, 40), Rgba{255, 255, 255, 255}, 8));  // the plain slot, whole
    EXPECT_TRUE(Near(PixelFromBottom(frame, 15, 40), Rgba{0, 0, 0, 255}, 8));

    // A layer colour reaches the two-colour copy, dark colour included.
    node->SetLayerColor("fg", {0.5f, 1.0f, 0.5f, 1.0f}, 1.0f);
    frame = Draw();
    // Half of 255 rounds to 128: the red factor of 0.5 dims the light colour and the blue factor
    // of 0.5 the dark one. The green factor of 1 has nothing to act on, as neither colour holds
    // green.
    EXPECT_TRUE(Near(PixelFromBottom(frame, 40, 15), Rgba{128, 0, 0, 255}, 8));
    EXPECT_TRUE(Near(PixelFromBottom(frame, 20, 20), Rgba{0, 0, 128, 255}, 8));
    EXPECT_EQ(LogCount("cannot be drawn"), 0);
}

// What the skeleton holds that cannot be played or drawn is logged once: at loading for what
// the document holds, at the first frame that meets it for what drawing meets.
TEST_F(SpineNodeTest, WhatCannotBeDrawnIsLoggedOnce) {
    // One document gives two separate causes: a physics constraint, which the data alone reveals,
    // and a pair of clipping slots. The outer clip names no end slot, so its range is still open
    // when the inner one begins.
    WriteFile("chars/odd.json", R"({"skeleton": {"spine": "4.2.0"}, "bones": [{"name": "root"}],
        "physics": [{"name": "sway", "bone": "root"}],
        "slots": [{"name": "outer", "bone": "root", "attachment": "w"}, {"name": "inner", "bone": "root", "attachment": "w"},
                  {"name": "arm", "bone": "root", "attachment": "upper"}],
        "skins": [{"name": "default", "attachments": {
          "outer": {"w": {"type": "clipping", "vertexCount": 3, "vertices": [0, 0, 40, 0, 0, 40]}},
          "inner": {"w": {"type": "clipping", "vertexCount": 3, "vertices": [0, 0, 20, 0, 0, 20]}},
          "arm": {"upper": {"x": 50, "width": 100, "height": 20}}}}]})");
    auto d = Arm("odd");
    d->path = "chars/odd.json";
    LoadBatch({d});
    const auto node = Build(d);
    ASSERT_TRUE(node);
    // The nested clipping is met on each of three frames, so a count of one below shows that the
    // warning is not repeated per frame.
    for (int frame = 0; frame < 3; ++frame) world_->Tick(1.0f / 60.0f);
    EXPECT_EQ(
        LogCount("Spine skeleton chars/odd.json holds what this player does not play or draw: physics constraints"), 1);
    EXPECT_EQ(
        LogCount("Spine skeleton chars/odd.json cannot be drawn as made: a clipping attachment inside another's range"),
        1);
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
