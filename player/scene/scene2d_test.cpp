/*
 * Drives a Scene2D through SceneFixture and checks what it shows. A test hands over descriptions,
 * starts a batch of commands made by the small helpers, moves time on with Tick and then reads
 * objects, leaves, layers or camera. One second is 999 ticks of the timeline, so a value read at
 * the end of a lerp can stand at 0.999 of the way, which several tolerances allow for.
 * Descriptions, layers, canvas size and effect supports are set by static calls on Scene2D, so
 * they belong to no single scene. The last test sends command classes through one common scene and
 * compares text digests.
 */
#include "player/scene/scene2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>

#include "player/engine/commands/easing.h"
#include "player/engine/testing/every_command.h"
#include "player/scene/anchor_node.h"
#include "player/scene/camera_node.h"
#include "player/scene/effect_support.h"
#include "player/scene/engine_link.h"
#include "player/scene/layer.h"
#include "player/scene/saved_state.h"
#include "player/scene/scene_object.h"
#include "player/scene/scene_services.h"
#include "player/scene/sequence_node.h"
#include "player/scene/testing/scene_test_support.h"
#include "player/scene/variants_node.h"

namespace Taleweave::Player {
namespace {

using namespace Commands::Scene2D;
using Platform::Vector2;
using Platform::Vector3;
using Testing::MakeLeaf;
using Testing::MakeTransform;
using Testing::SceneFixture;
using Testing::TestLeafNode;

// Makes a command of class C that starts at the given time. An empty id leaves the id the command
// was constructed with; tests pass one where a lerp should have a name of its own on the timeline.
template <class C>
std::shared_ptr<C> At(float start, std::string id = {}) {
    auto command = std::make_shared<C>();
    command->startTime = start;
    if (!id.empty()) command->id = std::move(id);
    return command;
}

// The description id need not exist: tests that care about order or depth alone pass an unknown
// one such as "x" and still get an object in the table, with a placeholder for its description.
std::shared_ptr<AddObject> Add(std::string object, std::string description, float start = 0.0f) {
    auto c = At<AddObject>(start);
    c->objectID = std::move(object);
    c->descriptionID = std::move(description);
    return c;
}

std::shared_ptr<SetObjectVars> Vars(std::string object, Scene2D::Variables variables, float start = 0.0f) {
    auto c = At<SetObjectVars>(start);
    c->objectID = std::move(object);
    c->variables = std::move(variables);
    return c;
}

// A time of 0 places the object at once. With a longer time the object moves there from its last
// settled placement, which is why tests often put an instant move in front of the one they look
// at.
std::shared_ptr<MoveObjectXY> MoveXY(std::string object, float x, float y, float scale, float time, float start = 0.0f,
                                     Easing easing = Easing::Linear) {
    auto c = At<MoveObjectXY>(start);
    c->objectID = std::move(object);
    c->x = x;
    c->y = y;
    c->scale = scale;
    c->time = time;
    c->easing = easing;
    return c;
}

// A character: a group at (100, 200) with a body and a face, and an anchor "hand".
Scene2D::DescriptionList Character(const std::string& id) {
    // Tests rely on the order of the children: the body in layer bg is leaf 0 and the face in
    // layer fg is leaf 1. The anchor's place (40, 120) and scale 0.5 go into the expected values
    // of the moves and camera commands that aim at "hero.hand".
    auto root = MakeTransform(id, 0, 0, 1);
    root->AddChild(MakeLeaf(id + ".body", "bg", 100, 300));
    root->AddChild(MakeLeaf(id + ".face", "fg", 50, 50));
    auto hand = std::make_shared<Scene2DNodes::AnchorNode::Description>();
    hand->id = id + ".hand";
    hand->layer = "fg";
    hand->x = 40;
    hand->y = 120;
    hand->scale = 0.5f;
    root->AddChild(hand);
    return {root};
}

void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// ---- set-up ----

TEST(Scene2DSetUpTest, LayersRecordInfluencesOnlyWhenTheyDifferFromOne) {
    // The list yields the layers a, b, c and a again. At the end three names have an influence,
    // because both entries called a share one: the later 0.0 is what the name answers with,
    // although layers[0], the first a, is the one that receives content.
    SceneFixture f({{"a", 1.005f}, {"b", 1.02f}, {"", 0.2f}, {"c", 0.5f}, {"a", 0.0f}});
    const auto& layers = *f.scene2d->Layers();
    ASSERT_EQ(layers.size(), 4u);  // the nameless one is skipped, the duplicate kept
    const auto& camera = *f.scene2d->Camera();
    EXPECT_EQ(camera.GetInfluence("a"), 0.0f);  // the duplicate's influence is recorded for the name
    EXPECT_EQ(camera.GetInfluence("b"), 1.02f);
    EXPECT_EQ(camera.GetInfluence("c"), 0.5f);
    EXPECT_EQ(camera.Bindings().size(), 3u);
    // The duplicate layer gets no content: the camera node answers with the first of the name.
    EXPECT_EQ(f.scene2d->Camera()->GetOrAdd("a")->Parent(), layers[0]->Root());
    EXPECT_TRUE(f.scene2d->HasScene() == false);  // no descriptions yet
    // An empty list of descriptions is still a registry, so it is enough for HasScene; having no
    // registry is not.
    f.SetDescriptions({});
    EXPECT_TRUE(f.scene2d->HasScene());
}

TEST(Scene2DSetUpTest, CanvasSizeFitsEveryLayerAndNoLayersLeavesTheModuleInactive) {
    SceneFixture f;
    SceneTransform* bg = f.scene2d->Layers()->at(0)->Root();
    EXPECT_NEAR(bg->LocalScale().x, 0.01f, 1e-7f);
    Scene2D::SetCanvasSize(540, 0);
    EXPECT_NEAR(bg->LocalScale().x, 0.01f, 1e-7f);  // height 0: left as it was
    // The world height shown stays the same while the canvas gets half as high, from 1920 to 960
    // units, so one canvas unit becomes twice as large: 0.01 turns into 0.02.
    Scene2D::SetCanvasSize(540, 960);
    EXPECT_NEAR(bg->LocalScale().x, 0.02f, 1e-7f);
    // The layer's origin is the left edge of the canvas, half a width from the centre: 540 x 0.02
    // / 2 = 5.4 to the left.
    EXPECT_NEAR(bg->LocalPosition().x, -5.4f, 1e-5f);

    f.SetDescriptions(Character("hero"));
    f.RunBatch({Add("hero", "hero")});
    ASSERT_TRUE(f.Object("hero"));
    // Taking the layers away also drops the objects that were shown in them. Layers() then still
    // holds a list, an empty one, and Apply refuses commands although the descriptions are still
    // set.
    Scene2D::SetSceneLayers(std::nullopt);
    EXPECT_FALSE(f.Object("hero"));
    EXPECT_TRUE(f.scene2d->Layers()->empty());
    EXPECT_FALSE(f.scene2d->HasScene());
    EXPECT_FALSE(f.scene2d->Apply(*f.animator, Add("hero", "hero"), f.resources));
}

// ---- batches ----

TEST(Scene2DBatchTest, ABatchKeepsPrunesAndRemovesObjects) {
    SceneFixture f;
    auto a = MakeTransform("a");
    auto variants = std::make_shared<Scene2DNodes::VariantsNode::Description>();
    variants->id = "a.look";
    // The name is the variable that chooses between the values; the id only identifies the
    // description. A SetObjectVars with look = red therefore picks the leaf a.red.
    variants->name = "look";
    variants->values->insert_or_assign("red", MakeLeaf("a.red", "fg"));
    variants->values->insert_or_assign("blue", MakeLeaf("a.blue", "fg"));
    a->AddChild(variants);
    a->AddChild(MakeLeaf("a.base", "bg"));
    f.SetDescriptions({a, MakeTransform("b"), MakeTransform("c")});

    // Both values of look occur in the batch, so the nodes of both are built when it starts, even
    // though the second SetObjectVars replaces the first straight away.
    f.RunBatch({Add("A", "a"), Vars("A", {{"look", "red"}}), Vars("A", {{"look", "blue"}}), Add("C", "c")});
    auto objectA = f.Object("A");
    auto objectC = f.Object("C");
    ASSERT_TRUE(objectA && objectC);
    EXPECT_EQ(f.Leaves("A").size(), 3u);  // base, red and blue were all built
    EXPECT_TRUE(objectA->Active());

    // The next batch shows A red only, and B.
    f.RunBatch({Add("A", "a", 1.0f), Vars("A", {{"look", "red"}}, 1.0f), Add("B", "b", 1.0f)});
    EXPECT_FALSE(f.Object("C"));
    // A is kept as the same object, not built anew, because the new batch adds it again with the
    // same description.
    EXPECT_EQ(f.Object("A"), objectA);
    EXPECT_FALSE(objectA->Active());      // hidden until its AddObject runs
    EXPECT_EQ(f.Leaves("A").size(), 2u);  // blue was pruned; the nodes built for it are gone
    auto objectB = f.Object("B");
    ASSERT_TRUE(objectB);
    EXPECT_FALSE(objectB->Active());
    // The two commands of the previous batch are gone from the list and just this batch's own is
    // left; pruning looks at what the coming commands can select, so a leftover look = blue would
    // have kept the blue leaf.
    ASSERT_EQ(objectA->variableCommands.size(), 1u);
    EXPECT_EQ(objectA->variableCommands[0]->variables.find("look")->second, "red");
    // Order in the table: the kept object first, then the new one.
    EXPECT_EQ(f.scene2d->Objects()->begin()->first, "A");

    // Running the batch start again gives the same scene.
    const auto leavesBefore = f.Leaves("A");
    // Calls BeginBatch directly instead of going through RunBatch. Comparing the leaf pointers
    // shows that the nodes are reused, not merely replaced by equal ones.
    f.scene2d->BeginBatch(*f.animator, {Add("A", "a"), Vars("A", {{"look", "red"}}), Add("B", "b")}, f.resources);
    EXPECT_EQ(f.Leaves("A"), leavesBefore);
    EXPECT_EQ(f.scene2d->Objects()->size(), 2u);

    // A batch without AddObject removes every object.
    f.RunBatch({});
    EXPECT_TRUE(f.scene2d->Objects()->empty());
}

TEST(Scene2DBatchTest, TheObjectsABatchKeepsStayInTheirOrder) {
    SceneFixture f;
    f.SetDescriptions({MakeTransform("t")});
    f.RunBatch({Add("A", "t"), Add("B", "t"), Add("C", "t"), Add("D", "t"), Add("E", "t")});
    // The order of the commands is F, D, B, but the table ends as B, D, F: the objects that stay
    // keep the order they had, A, C and E fall out between them, and the new F goes to the end.
    f.RunBatch({Add("F", "t"), Add("D", "t"), Add("B", "t")});
    std::vector<std::string> order;
    for (const auto& [id, object] : *f.scene2d->Objects()) order.push_back(id);
    EXPECT_EQ(order, (std::vector<std::string>{"B", "D", "F"}));
    // An object that survived the removal of its neighbours still hangs below the camera node, so
    // its place in the scene is intact and not just its place in the table.
    EXPECT_EQ(f.scene2d->FindObject("D")->root->Parent(), f.scene2d->Camera());
    EXPECT_FALSE(f.scene2d->FindObject("C"));
}

TEST(Scene2DFrameTest, AnObjectDroppedDuringTheStepLivesUntilTheStepEnds) {
    SceneFixture f;
    f.SetDescriptions(Character("hero"));
    f.RunBatch({Add("A", "hero"), Add("B", "hero")});
    auto body = f.Leaves("A").front();
    auto later = f.Leaves("B").front();
    // A weak pointer is needed here, since a shared one held by the test would itself keep the
    // object alive and hide an early release. Holding the leaf in body does not hold the object.
    std::weak_ptr<Scene2D::SceneObject> watch = f.Object("A");
    bool aliveInItsUpdate = false;
    // A's first leaf starts a batch that adds nothing: every object leaves the table.
    body->onUpdate = [&] {
        // The check for an empty table keeps the hook from starting a second batch if it runs
        // again. The batch empties the table while the scene is still going through its objects,
        // and the next statement then sees whether A is still held by the running step.
        if (!f.scene2d->Objects()->empty()) f.scene2d->BeginBatch(*f.animator, {}, f.resources);
        aliveInItsUpdate = !watch.expired();
    };
    f.Tick(0.1f);
    EXPECT_TRUE(aliveInItsUpdate);
    EXPECT_TRUE(watch.expired());  // freed once the step was over
    EXPECT_TRUE(f.scene2d->Objects()->empty());
    EXPECT_EQ(later->updates, 0);  // B left the table before its turn
}

TEST(Scene2DBatchTest, ADescriptionThatContainsItselfIsCutOff) {
    SceneFixture f;
    auto loop = MakeTransform("loop");
    loop->AddChild(MakeLeaf("loop.leaf", "fg"));
    // The child list now holds its own owner, so a walk that followed it without a depth limit
    // would not end, and the shared pointers form a ring that does not free itself.
    loop->AddChild(loop);  // damaged scene data
    f.SetDescriptions({loop});
    f.RunBatch({Add("o", "loop")});
    ASSERT_TRUE(f.Object("o"));
    EXPECT_TRUE(f.Object("o")->Active());
    EXPECT_FALSE(f.Leaves("o").empty());
    // Even compared with itself, the looping description is not reported as updated in place: the
    // comparison gives up at the depth limit and answers false, which asks for a rebuild.
    EXPECT_FALSE(Scene2D::PartialUpdate(nullptr, loop.get(), loop));
    // The loop was added last, so this removes the ring and leaves the leaf.
    loop->children->pop_back();  // lets the test's records go
}

// Whether descriptions need a frame that keeps what the blend stage is handed unclamped: each
// type answers for its own kind, the grouping kinds for every description below them,
// whatever the variables; the registry's answer follows the registry in use.
TEST(Scene2DBlendTest, TheNodeTypesSayWhichDescriptionsNeedAnUnclampedFrame) {
    SceneFixture f;
    // Makes the leaf type of the fixture answer yes for the description called "burn" and no for
    // others, so that a true result can be traced to that one leaf.
    f.scene.LeafType().unclampedFor = "burn";
    const auto burn = MakeLeaf("burn", "fg");
    const auto plain = MakeLeaf("plain", "fg");
    auto group = MakeTransform("group");
    group->AddChild(plain);
    auto burning = MakeTransform("burning");
    burning->AddChild(plain);
    burning->AddChild(burn);
    auto variants = std::make_shared<Scene2DNodes::VariantsNode::Description>();
    variants->name = "look";  // no variable selects a value: every value counts
    variants->values->insert_or_assign("plain", plain);
    variants->values->insert_or_assign("burn", burn);
    auto sequence = std::make_shared<Scene2DNodes::SequenceNode::Description>();
    sequence->AddFrame(plain, 1.0f);
    sequence->AddFrame(burn, 1.0f);
    Scene2D::DescriptionPtr deep = burn;  // the burning leaf below the cut-off depth
    // The bound is inclusive, so kMaxDescriptionDepth + 1 groups end up around the leaf. With a
    // limit of 3, i would run from 0 to 3 and the leaf would lie under four groups, one more than
    // the limit.
    for (int i = 0; i <= Scene2D::kMaxDescriptionDepth; ++i) {
        auto outer = MakeTransform("deep" + std::to_string(i));
        outer->AddChild(deep);
        deep = outer;
    }
    auto loop = MakeTransform("loop");
    loop->AddChild(loop);  // damaged scene data

    struct Case {
        const char* what;
        Scene2D::DescriptionPtr description;
        bool needs;
    };
    // The placeholder carries the id "burn" too, but no node type is registered for its class, so
    // nobody can answer yes for it. The looping group comes out false because the walk stops at
    // the depth limit without having met a burning leaf.
    const Case cases[] = {
        {"a leaf its type says needs it", burn, true},
        {"a leaf that does not", plain, false},
        {"a group without it", group, false},
        {"a group with it", burning, true},
        {"a variant of it", variants, true},
        {"a frame of it", sequence, true},
        {"a description no type builds", std::make_shared<Scene2D::PlaceholderDescription>("burn"), false},
        {"one deeper than the cut-off", deep, false},
        {"a group that contains itself", loop, false},
        {"none", nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Scene2D::NeedsUnclampedBlend(c.description), c.needs) << c.what;
    EXPECT_FALSE(Scene2D::NeedsUnclampedBlend(std::optional<Scene2D::DescriptionList>()));

    EXPECT_FALSE(f.scene2d->UsesUnclampedBlend());
    f.SetDescriptions({plain, group});
    EXPECT_FALSE(f.scene2d->UsesUnclampedBlend());
    f.SetDescriptions({plain, burning});
    EXPECT_TRUE(f.scene2d->UsesUnclampedBlend());
    // The state is saved while the registry with the burning group is in use. After the registry
    // is replaced the answer turns false, and restoring the state turns it true again, so the
    // answer belongs to the registry and is not left over from the last SetDescriptions.
    const std::shared_ptr<Engine::ModuleState> saved = f.scene2d->SaveState();
    f.SetDescriptions({group});
    EXPECT_FALSE(f.scene2d->UsesUnclampedBlend());
    f.scene2d->RestoreState(saved);
    EXPECT_TRUE(f.scene2d->UsesUnclampedBlend());
    // Without a registry there is nothing to ask, and the answer is false, not the one given last.
    Scene2D::SetDescriptions(std::nullopt);
    EXPECT_FALSE(f.scene2d->UsesUnclampedBlend());
    loop->children->clear();  // lets the test's records go
}

TEST(Scene2DBatchTest, PreparationFollowsTheLastAddObjectOfAnId) {
    SceneFixture f;
    f.SetDescriptions({MakeTransform("a"), MakeTransform("b")});
    // X is added twice, so its second description b wins and the variables set in between are
    // dropped with the first. Y is given variables but no AddObject, and the command with an empty
    // object id is passed over; neither gets an entry. Z names an unknown description and does get
    // one. That leaves X and Z, two entries.
    auto prepared = f.scene2d->PrepareObjects({Add("X", "a"), Vars("X", {{"k", "1"}}), Add("X", "b"),
                                               Vars("Y", {{"k", "2"}}), Add("", "a"), Add("Z", "gone")},
                                              nullptr);
    ASSERT_TRUE(prepared.has_value());
    ASSERT_EQ(prepared->size(), 2u);
    const auto& x = prepared->find("X")->second;
    EXPECT_EQ(x.description->id, "b");
    EXPECT_TRUE(x.pendingVars.empty());  // the SetObjectVars before the second AddObject is dropped
    EXPECT_TRUE(x.variables.empty());
    const auto& z = prepared->find("Z")->second;
    EXPECT_TRUE(std::dynamic_pointer_cast<Scene2D::PlaceholderDescription>(z.description));
    EXPECT_EQ(z.description->id, "gone");
    EXPECT_TRUE(z.nodeIndices.empty());
}

// ---- order, depth, colour ----

TEST(Scene2DOrderTest, DrawOrderRanksObjectsStablyAndSpacesLayers) {
    SceneFixture f({{"a", 1}, {"b", 1}, {"c", 1}});
    f.SetDescriptions({});
    f.RunBatch({Add("p", "x"), Add("q", "x"), Add("r", "x"), Add("s", "x")});
    // The orders are sorted and replaced by ranks from 0: 2 becomes 0, the two 5s become 1 and 2
    // in table order, and 9 becomes 3. Gaps and duplicates left by earlier commands disappear this
    // way.
    const int orders[] = {5, 5, 2, 9};
    int i = 0;
    for (const auto& [id, object] : *f.scene2d->Objects()) object->order = orders[i++];
    f.scene2d->UpdateDrawOrder();
    std::vector<int> ranks;
    std::vector<float> depths;
    for (const auto& [id, object] : *f.scene2d->Objects()) {
        ranks.push_back(object->order);
        depths.push_back(object->root->Z());
    }
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 0, 3}));
    // The depth is minus the rank times a spacing of 1, so a higher rank lies nearer to the
    // viewer.
    EXPECT_EQ(depths, (std::vector<float>{-1, -2, 0, -3}));
    std::vector<float> layerDepths;
    for (const auto& layer : *f.scene2d->Layers()) layerDepths.push_back(layer->Z());
    // Each layer is given room for the four objects, 4 x 1 = 4 units. Three layers then lie at 3 x
    // 4, 2 x 4 and 1 x 4, the first one farthest back, and objects of one layer do not reach into
    // the next.
    EXPECT_EQ(layerDepths, (std::vector<float>{12, 8, 4}));
}

TEST(Scene2DOrderTest, DrawingNodesOfAnObjectSpreadOverOneSpacing) {
    SceneFixture f;
    auto root = MakeTransform("o");
    auto group = MakeTransform("o.group");
    group->AddChild(MakeLeaf("o.2", "fg"));
    group->AddChild(MakeLeaf("o.3", "fg"));
    root->AddChild(MakeLeaf("o.1", "fg"));
    root->AddChild(group);
    root->AddChild(MakeLeaf("o.4", "bg"));
    f.SetDescriptions({root});
    f.RunBatch({Add("o", "o")});
    std::vector<float> depths;
    for (const auto& leaf : f.Leaves("o")) depths.push_back(leaf->z);
    // Four leaves share a spacing of 1, so they are 1 / 4 apart. They are counted in tree order
    // through the nested group, and the leaf in layer bg takes its step like the others. The last
    // one, at -0.75, still lies behind the next object at -1.
    EXPECT_EQ(depths, (std::vector<float>{0, -0.25f, -0.5f, -0.75f}));
}

TEST(Scene2DOrderTest, PushFrontAndNewObjectsComeInFront) {
    SceneFixture f;
    f.SetDescriptions({});
    auto push = At<PushObjectFront>(0.5f);
    // The push waits until 0.5, so the test can first see the order that comes from adding alone.
    // Afterwards the ranks are made dense again: a moves up to 1, and b falls back to 0.
    push->objectID = "a";
    f.RunBatch({Add("a", "x"), Add("b", "x"), push});
    EXPECT_EQ(f.Object("a")->order, 0);  // added first, then b came in front
    EXPECT_EQ(f.Object("b")->order, 1);
    f.Tick(0.5f);
    EXPECT_EQ(f.Object("a")->order, 1);
    EXPECT_EQ(f.Object("a")->root->Z(), -1.0f);
    EXPECT_EQ(f.Object("b")->order, 0);
}

TEST(Scene2DColorTest, SaturateMovesFromTheGrey) {
    struct Case {
        Platform::Color color;
        float amount;
        Platform::Color expected;
    };
    // The grey is 0.299 r + 0.587 g + 0.114 b, and the result is grey + amount x (colour - grey).
    // For green at amount 0.5 that is 0.587 + 0.5 x 0.413 = 0.7935 in the green channel and 0.2935
    // in the others. Alpha moves from 1 towards its own value in the same way, so 0.5 becomes
    // 0.75. An amount of 2 goes past the colour: 0.114 + 2 x 0.886 = 1.886.
    const Case cases[] = {
        {{1, 0, 0, 1}, 0.0f, {0.299f, 0.299f, 0.299f, 1}},
        {{1, 0, 0, 1}, 1.0f, {1, 0, 0, 1}},
        {{0, 1, 0, 0.5f}, 0.5f, {0.2935f, 0.7935f, 0.2935f, 0.75f}},
        {{0, 0, 1, 1}, 2.0f, {-0.114f, -0.114f, 1.886f, 1}},  // oversaturated, unclamped
    };
    for (const Case& c : cases) {
        const Platform::Color out = Scene2D::Saturate(c.color, c.amount);
        EXPECT_NEAR(out.r, c.expected.r, 1e-6f);
        EXPECT_NEAR(out.g, c.expected.g, 1e-6f);
        EXPECT_NEAR(out.b, c.expected.b, 1e-6f);
        EXPECT_NEAR(out.a, c.expected.a, 1e-6f);
    }
}

TEST(Scene2DColorTest, ObjectAndLayerTintsMultiplyAndLerpClamped) {
    SceneFixture f;
    f.SetDescriptions(Character("hero"));
    auto tint = At<SetObjectColor>(0.0f, "tint");
    tint->objectID = "hero";
    tint->r = 0.0f;
    tint->g = 0.5f;
    tint->b = 1.0f;
    tint->saturation = 0.0f;
    tint->time = 1.0f;
    auto dusk = At<CameraColor>(0.0f, "dusk");
    // The name "nowhere" belongs to no layer and is passed over without keeping the tint from fg.
    // The command sets no time, so the layer has its full tint at once while the object's tint
    // still runs.
    dusk->layers = {"fg", "nowhere"};
    dusk->r = 0.5f;
    dusk->g = 0.5f;
    dusk->b = 0.5f;
    dusk->saturation = 0.5f;
    f.RunBatch({Add("hero", "hero"), tint, dusk});
    auto leaves = f.Leaves("hero");
    auto& body = *leaves[0];  // bg
    auto& face = *leaves[1];  // fg
    f.Tick(0.5f);
    const auto object = f.Object("hero");
    // Half way from 1 to 0.5 is 0.75. The leaves below get this value multiplied by that of their
    // layer, so the face is darker than the body although both belong to one object.
    EXPECT_NEAR(object->color.g, 0.75f, 1e-3f);
    EXPECT_NEAR(object->saturation, 0.5f, 1e-3f);
    ASSERT_TRUE(body.color && face.color);
    EXPECT_NEAR(body.color->r, 0.5f, 1e-3f);          // bg layer untinted
    EXPECT_NEAR(face.color->g, 0.375f, 1e-3f);        // 0.5 (fg layer) x 0.75 (object)
    EXPECT_NEAR(face.saturationValue, 0.25f, 1e-3f);  // 0.5 x 0.5
    f.Tick(0.6f);  // past the end: the last progress is 0.999 (a second is 999 ticks)
    EXPECT_NEAR(object->color.r, 0.0f, 1.1e-3f);
    // At the end the target is stored exactly as the start value for the next tint, while the
    // shown colour stops at the last progress, at about 0.001 in red. Without the exact value such
    // remainders would add up over several tints.
    EXPECT_EQ(object->fromColor, (Platform::Color{0, 0.5f, 1, 1}));
    EXPECT_EQ(object->fromSaturation, 0.0f);
    EXPECT_EQ(f.scene2d->Layers()->at(1)->fromColor, (Platform::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(f.scene2d->Layers()->at(0)->color, Platform::Color::White());

    // The next batch puts every layer back to white.
    f.RunBatch({Add("hero", "hero", 1.0f)});
    EXPECT_EQ(f.scene2d->Layers()->at(1)->color, Platform::Color::White());
}

// ---- variants ----

TEST(Scene2DVariantsTest, SetObjectVarsSwitchesVariantsAndReusesNodes) {
    SceneFixture f;
    auto root = MakeTransform("hero");
    auto face = std::make_shared<Scene2DNodes::VariantsNode::Description>();
    face->id = "hero.face";
    face->name = "mood";
    face->values->insert_or_assign("happy", MakeLeaf("hero.happy", "fg"));
    face->values->insert_or_assign("sad", MakeLeaf("hero.sad", "fg"));
    root->AddChild(face);
    f.SetDescriptions({root});
    f.RunBatch({Add("hero", "hero"), Vars("hero", {{"mood", "happy"}}, 0.5f), Vars("hero", {{"mood", "sad"}}, 1.5f),
                Vars("hero", {{"mood", "happy"}}, 2.5f)});
    // The nodes for happy and sad are not yet built either, as the leaf list is empty; they come
    // when a SetObjectVars first selects them. The counter read next therefore covers just what
    // the three switches create.
    EXPECT_TRUE(f.Leaves("hero").empty());  // after AddObject the variables are empty: no variant
    const int createdBefore = f.scene.LeafType().created;
    // Both variants stay in the tree once they are built and the one not selected is hidden, so
    // the names have to be filtered by Shown.
    auto shown = [&] {
        std::vector<std::string> out;
        for (const auto& leaf : f.Leaves("hero")) {
            if (leaf->Shown()) out.push_back(leaf->Drawing()->Name());
        }
        return out;
    };
    f.Tick(1.0f);
    EXPECT_EQ(shown(), (std::vector<std::string>{"hero.happy"}));
    f.Tick(1.0f);
    EXPECT_EQ(shown(), (std::vector<std::string>{"hero.sad"}));
    f.Tick(1.0f);
    EXPECT_EQ(shown(), (std::vector<std::string>{"hero.happy"}));
    EXPECT_EQ(f.scene.LeafType().created - createdBefore, 2);  // happy built once, sad once
    // Leaf 0 is the happy one, the first built. It was hidden while sad was shown, so this also
    // checks that a reused node is given the current variables and does not keep old ones.
    EXPECT_EQ(f.Leaves("hero")[0]->variables.find("mood")->second, "happy");
}

// ---- moves ----

TEST(Scene2DMoveTest, MovesLerpFromTheLastSettledPlaceWithEasing) {
    SceneFixture f;
    f.SetDescriptions(Character("hero"));
    f.RunBatch({Add("hero", "hero"), MoveXY("hero", 100, 200, 2, 0.001f),
                MoveXY("hero", 300, 0, 1, 1.0f, 0.5f, Easing::EaseInQuad)});
    auto object = f.Object("hero");
    EXPECT_EQ(object->root->Position(), (Vector2{100, 200}));  // 0.001 s is instant
    EXPECT_EQ(object->root->Scale(), 2.0f);
    // The move starts at 0.5, so at 1.0 it is half through, and EaseInQuad turns 0.5 into 0.25.
    // From (100, 200, 2) to (300, 0, 1) that gives x = 100 + 50, y = 200 - 50 and scale = 2 -
    // 0.25.
    f.Tick(1.0f);  // half way through the eased move: 0.25 of the way
    ExpectNear(object->root->Position(), {150, 150}, 0.5f);
    EXPECT_NEAR(object->root->Scale(), 1.75f, 0.01f);
    // The object's stored placement is where the next move starts from. It stays at the start of
    // the running move until that move ends, so it differs from what the root node shows in
    // between.
    EXPECT_EQ(object->position, (Scene2D::Placement{100, 200, 2}));  // not settled yet
    f.Tick(1.0f);
    ExpectNear(object->root->Position(), {300, 0});
    EXPECT_EQ(object->position, (Scene2D::Placement{300, 0, 1}));
}

TEST(Scene2DMoveTest, AMoveOfJustOverAMillisecondIsLerped) {
    SceneFixture f;
    f.SetDescriptions(Character("hero"));
    auto later = At<FlipObject>(1.0f);  // keeps the timeline running past the move's one tick
    later->objectID = "nobody";
    // 0.0011 lies just above the limit for an instant move, so the move goes through the lerp path
    // although it lasts a single tick. That is why the object still stands at (0, 0) right after
    // the batch start.
    f.RunBatch({Add("hero", "hero"), MoveXY("hero", 100, 0, 1, 0.0011f), later});
    EXPECT_EQ(f.Object("hero")->root->Position(), (Vector2{0, 0}));  // progress 0 at its start
    EXPECT_EQ(f.Object("hero")->position, (Scene2D::Placement{0, 0, 1}));
    f.Tick(0.01f);
    EXPECT_EQ(f.Object("hero")->root->Position(), (Vector2{100, 0}));
    // Both the shown and the stored placement have arrived exactly: the closing event sets the
    // target itself and does not leave the last step of the lerp.
    EXPECT_EQ(f.Object("hero")->position, (Scene2D::Placement{100, 0, 1}));
}

TEST(Scene2DMoveTest, AFollowLandsOnTheTargetInTheSameFrame) {
    SceneFixture f;
    auto descriptions = Character("hero");
    auto more = Character("cat");
    descriptions.insert(descriptions.end(), more.begin(), more.end());
    f.SetDescriptions(descriptions);
    auto follow = At<FollowObject>(0.0f, "follow");
    follow->objectID = "hero";
    follow->targetID = "cat";
    follow->time = 2.0f;
    // The follow stands before the cat's move in the batch. If the steps of a frame ran in that
    // order, the hero would copy the place the cat had one frame ago and trail behind it.
    f.RunBatch({Add("hero", "hero"), Add("cat", "cat"), follow, MoveXY("cat", 400, 100, 1, 2.0f)});
    f.Tick(0.5f);
    const auto cat = f.Object("cat");
    const auto hero = f.Object("hero");
    EXPECT_EQ(hero->root->Position(), cat->root->Position());  // the follow runs after the move
    // Without this check the comparison above would also hold if neither of the two had moved.
    EXPECT_NE(cat->root->Position(), (Vector2{0, 0}));
    f.Tick(0.75f);
    EXPECT_EQ(hero->root->Position(), cat->root->Position());
    // A follow stores the placement while it goes on, not just at its end, so a move that comes
    // after it starts from where the object was last seen.
    EXPECT_EQ(hero->position, (Scene2D::Placement{cat->root->X(), cat->root->Y(), 1}));
}

TEST(Scene2DMoveTest, MoveToAnAnchorAimsAtItsPlaceInTheCameraLayer) {
    SceneFixture f;
    auto descriptions = Character("hero");
    auto more = Character("cat");
    descriptions.insert(descriptions.end(), more.begin(), more.end());
    f.SetDescriptions(descriptions);
    auto toHand = At<MoveObjectID>(0.5f);
    toHand->objectID = "cat";
    toHand->targetID = "hero";
    toHand->anchor = "hero.hand";
    auto toHero = At<MoveObjectID>(0.5f);
    toHero->objectID = "hero";
    toHero->targetID = "nobody";
    // Both moves run at 0.5 in the order of the list. The cat has to read the anchor while the
    // hero is still at (100, 200) with scale 2, before the hero's own move takes it away to (0,
    // 0).
    f.RunBatch({Add("hero", "hero"), Add("cat", "cat"), MoveXY("hero", 100, 200, 2, 0), toHand, toHero});
    f.Tick(0.5f);
    // hand at (40, 120) x 2 from (100, 200); the scale is the hero's times the anchor's own.
    ExpectNear(f.Object("cat")->root->Position(), {180, 440});
    // The hero's scale 2 times the anchor's 0.5 gives 1.
    EXPECT_NEAR(f.Object("cat")->root->Scale(), 1.0f, 1e-5f);
    EXPECT_EQ(f.Object("hero")->root->Position(), (Vector2{0, 0}));  // no such target: (0, 0)
}

TEST(Scene2DMoveTest, FlipTwiceRestoresAndAnimateSendsProgress) {
    SceneFixture f;
    f.SetDescriptions(Character("hero"));
    auto flip1 = At<FlipObject>(0);
    flip1->objectID = "hero";
    auto flip2 = At<FlipObject>(0.9f);
    flip2->objectID = "hero";
    auto wave = At<AnimateObject>(0, "wave");
    wave->objectID = "hero";
    wave->animation = "wave";
    wave->time = 1.0f;
    auto idle = At<AnimateObject>(0, "idle");
    idle->objectID = "hero";
    idle->animation = "idle";
    // The two flips lie at 0 and 0.9, so the first is visible right after the batch start and the
    // second has undone it after the two ticks. Wave has a time and is sent progress; idle has
    // none and is sent -1 once, which stands for an animation without progress from the timeline.
    f.RunBatch({Add("hero", "hero"), flip1, flip2, wave, idle});
    EXPECT_TRUE(f.Object("hero")->root->Flip());
    f.Tick(0.5f);
    f.Tick(0.5f);
    EXPECT_FALSE(f.Object("hero")->root->Flip());
    const auto& animations = f.Leaves("hero")[0]->animations;
    auto sent = [&](const std::string& name, float t) {
        // The tolerance of 0.01 is wide enough for a last progress of 0.999 and narrow enough to
        // tell 0, 0.5 and 1 apart.
        return std::any_of(animations.begin(), animations.end(),
                           [&](const auto& a) { return a.first == name && std::fabs(a.second - t) < 0.01f; });
    };
    EXPECT_TRUE(sent("idle", -1.0f));
    EXPECT_TRUE(sent("wave", 0.0f));
    EXPECT_TRUE(sent("wave", 0.5f));
    EXPECT_TRUE(sent("wave", 1.0f));
}

// ---- camera ----

TEST(Scene2DCameraTest, CameraPlacementAndTheZoomCurve) {
    SceneFixture f({{"bg", 0.0f}, {"fg", 1.0f}});
    f.SetDescriptions(Character("hero"));
    f.RunBatch({Add("hero", "hero")});
    auto& camera = *f.scene2d->Camera();
    f.scene2d->SetCamera({100, 50}, 2);
    // The zoom is about the centre of the canvas. The place is (1 - scale) / 2 x canvas size -
    // position x scale: for x that is -540 - 100 x 2, and for y it is -960 - 50 x 2.
    EXPECT_EQ(camera.Position(), (Vector2{-540 - 200, -960 - 100}));
    EXPECT_EQ(camera.Scale(), 2.0f);
    SceneTransform* still = camera.FindLayerTransform("bg");
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->LocalPosition(), (Vector3{0, 0, 0}));  // influence 0 neither moves nor zooms
    EXPECT_EQ(still->LocalScale(), (Vector3{1, 1, 1}));

    // A scale of 0 would collapse the view to a point, so the call leaves place and scale as they
    // were.
    f.scene2d->SetCamera({0, 0}, 0.0f);  // ignored
    EXPECT_EQ(camera.Scale(), 2.0f);

    // A zoom from 1 to 2: geometric scale, position on the mirrored curve.
    f.scene2d->LerpCamera({0, 0}, 1, {100, 0}, 2, 0.5f);
    EXPECT_NEAR(camera.Scale(), 1.41421f, 1e-4f);
    // Half way through the time the scale is the geometric mean of 1 and 2, the square root of 2.
    // The position then follows the scale, not the time: (2 - 1.41421) / (2 - 1) = 0.586 of the
    // way. With x going from 0 to 100 the camera stands at -223.7 - 100 x 0.586 x 1.41421, about
    // -306.5.
    const float u = (2.0f - 1.41421f) / (2.0f - 1.0f);
    const float s = 1.41421f;
    EXPECT_NEAR(camera.X(), (1 - s) / 2 * 1080 - 100 * u * s, 0.05f);
    // Scales closer than 0.01 are lerped linearly.
    f.scene2d->LerpCamera({0, 0}, 1, {100, 0}, 1.005f, 0.5f);
    EXPECT_NEAR(camera.Scale(), 1.0025f, 1e-6f);
}

TEST(Scene2DCameraTest, CameraMovesCentreOnTargetsAndAStoredZeroScaleFreezesThem) {
    SceneFixture f;
    f.SetDescriptions(Character("hero"));
    auto zoom = At<MoveCameraID>(0.5f, "zoom");
    zoom->targetID = "hero";
    zoom->time = 1.0f;
    // The hero is placed at the middle of the canvas, (540, 960), so the target position after
    // taking off half the canvas is (0, 0). With scale 2 the camera node then stands at (1 - 2) /
    // 2 x 1080 = -540 and likewise at -960.
    f.RunBatch({Add("hero", "hero"), MoveXY("hero", 540, 960, 2, 0), zoom});
    f.Tick(1.5f);
    // Centred on the hero (its place minus half the canvas) with its scale as zoom.
    EXPECT_EQ(f.scene2d->CameraTarget(), (Scene2D::Placement{0, 0, 2}));
    EXPECT_NEAR(f.scene2d->Camera()->Scale(), 2.0f, 1e-5f);
    ExpectNear(f.scene2d->Camera()->Position(), {-540, -960}, 0.01f);

    auto flat = At<MoveCameraXY>(0.0f);
    flat->scale = 0.0f;
    auto after = At<MoveCameraXY>(0.5f);
    after->x = 10;
    after->time = 1.0f;
    // The first move stores a target with scale 0 that the camera itself ignores. The second
    // starts from that stored target, so its steps are ignored too, and the camera stays where the
    // batch left it.
    f.RunBatch({Add("hero", "hero"), flat, after});
    EXPECT_EQ(f.scene2d->CameraTarget().scale, 0.0f);  // stored although ignored
    const Vector2 before = f.scene2d->Camera()->Position();
    f.Tick(1.0f);
    EXPECT_EQ(f.scene2d->Camera()->Position(), before);  // lerps from scale 0 leave it still
}

TEST(Scene2DCameraTest, ShakeFallsOffAndIsScaledByInfluence) {
    SceneFixture f({{"bg", 0.5f}, {"fg", 1.0f}});
    f.SetDescriptions(Character("hero"));
    auto shake = At<ShakeCamera>(0.0f, "shake");
    shake->layers = {"bg", "fg"};
    shake->amountX = 10;
    shake->amountY = 0;
    shake->time = 1.0f;
    f.RunBatch({Add("hero", "hero"), shake});
    SceneTransform* bg = f.scene2d->Camera()->FindLayerTransform("bg");
    SceneTransform* fg = f.scene2d->Camera()->FindLayerTransform("fg");
    ASSERT_TRUE(bg && fg);
    for (float t : {0.25f, 0.5f, 0.75f}) {
        f.Tick(0.25f);
        const float falloff = 1.0f - t;
        // Only a bound is checked, as the offset swings within it. At 0.25 s the limit is 10 x
        // 0.75 = 7.5 for fg and, with influence 0.5, 3.75 for bg. The extra 0.05 covers the small
        // gap between seconds and ticks.
        EXPECT_LE(std::fabs(fg->LocalPosition().x), 10.0f * falloff + 0.05f);
        EXPECT_LE(std::fabs(bg->LocalPosition().x), 5.0f * falloff + 0.05f);
        // An amount of 0 leaves that axis exactly alone, so an equality without tolerance is right
        // here.
        EXPECT_EQ(fg->LocalPosition().y, 0.0f);
    }
    f.Tick(0.5f);
    EXPECT_NEAR(fg->LocalPosition().x, 0.0f, 1e-4f);  // at the end the offset is gone
}

// ---- per frame and input ----

TEST(Scene2DFrameTest, ResizingTheScreenRefitsOnTheNextFrame) {
    SceneFixture f;
    f.SetDescriptions({});
    f.RunBatch({});
    SceneTransform* bg = f.scene2d->Layers()->at(0)->Root();
    // The scale of 7 is a marker: a fit would overwrite it with 0.01. Seeing whether the marker is
    // still there tells if a frame has fitted the layers, with no need to count calls.
    bg->SetLocalScale({7, 7, 7});
    f.Tick(0.1f);  // the first frame stores the size and fits
    EXPECT_NEAR(bg->LocalScale().x, 0.01f, 1e-7f);
    bg->SetLocalScale({7, 7, 7});
    f.Tick(0.1f);  // unchanged size: no refit
    EXPECT_EQ(bg->LocalScale().x, 7.0f);
    // Changing one of the two sides is enough to bring on the fit.
    f.camera->SetPixelSize(1080, 2000);
    f.Tick(0.1f);
    EXPECT_NEAR(bg->LocalScale().x, 0.01f, 1e-7f);
}

// Records jumps and pauses instead of an engine.
class RecordingEngine final : public EngineLink {
public:
    bool IsPlaying() const override { return !paused; }
    bool Paused() const override { return paused; }
    void SetPaused(bool value) override {
        paused = value;
        ++changes;
    }
    std::uint64_t PauseChanges() const override { return changes; }
    void Jump(const std::string& id) override { jumps.push_back(id); }
    bool paused = false;
    std::uint64_t changes = 0;
    std::vector<std::string> jumps;
};

class Scene2DInputTest : public ::testing::Test {
protected:
    // Runs after both members are set up, since engine_ is created by its initializer before the
    // body of the constructor. Each test derived from this fixture therefore has an engine link
    // from the start.
    Scene2DInputTest() { f_.scene2d->engineLink = engine_; }
    SceneFixture f_;
    std::shared_ptr<RecordingEngine> engine_ = std::make_shared<RecordingEngine>();
};

// The screen pixel of a canvas point (the canvas fills the 1080 x 1920 screen).
Vector2 Pixel(float x, float y) { return {x, y}; }

TEST_F(Scene2DInputTest, ClickableObjectsJumpTheStoryOnceInTableOrder) {
    auto descriptions = Character("hero");
    auto more = Character("cat");
    descriptions.insert(descriptions.end(), more.begin(), more.end());
    f_.SetDescriptions(descriptions);
    EXPECT_FALSE(f_.scene2d->OnInput(10, 10, 1080, 1920));  // no objects yet
    auto clickHero = At<SetObjectClickable>(0);
    clickHero->objectID = "hero";
    clickHero->nextID = "hero-said";
    auto clickCat = At<SetObjectClickable>(0);
    clickCat->objectID = "cat";
    clickCat->nextID = "cat-said";
    // The cat is drawn in front, but the hero comes first in the table.
    f_.RunBatch({Add("hero", "hero"), Add("cat", "cat"), clickHero, clickCat});
    // Both characters stand at (0, 0) and their bodies reach over this point, so either could take
    // the click.
    const Vector2 p = Pixel(50, 100);
    EXPECT_TRUE(f_.scene2d->OnInput(static_cast<int>(p.x), static_cast<int>(p.y), 1080, 1920));
    // The first click used up the hero's target, so the second goes on to the cat and the third
    // finds no target left. A fast double click can thus not make the story jump twice to the same
    // place.
    EXPECT_TRUE(f_.scene2d->OnInput(static_cast<int>(p.x), static_cast<int>(p.y), 1080, 1920));
    EXPECT_FALSE(f_.scene2d->OnInput(static_cast<int>(p.x), static_cast<int>(p.y), 1080, 1920));
    EXPECT_EQ(engine_->jumps, (std::vector<std::string>{"hero-said", "cat-said"}));
    EXPECT_FALSE(f_.scene2d->OnInput(1000, 1900, 1080, 1920));  // nothing there

    // A hidden object never takes a click.
    auto again = At<SetObjectClickable>(0);
    again->objectID = "hero";
    again->nextID = "hidden";
    auto remove = At<RemoveObject>(0);
    remove->objectID = "hero";
    // The cat is not part of this batch and is gone. The hero has a target again but was hidden by
    // the RemoveObject, so the same point that worked before now takes no click, and the number of
    // jumps stays at 2.
    f_.RunBatch({Add("hero", "hero"), again, remove});
    EXPECT_FALSE(f_.scene2d->OnInput(50, 100, 1080, 1920));
    EXPECT_EQ(engine_->jumps.size(), 2u);
}

TEST_F(Scene2DInputTest, DragModeMovesTheFrontmostObjectUnderThePress) {
    auto descriptions = Character("hero");
    auto more = Character("cat");
    descriptions.insert(descriptions.end(), more.begin(), more.end());
    f_.SetDescriptions(descriptions);
    f_.RunBatch({Add("hero", "hero"), Add("cat", "cat")});
    std::vector<std::pair<std::string, Vector2>> reported;
    f_.scene2d->SetDragMode(true, [&](const std::string& id, Vector2 at) { reported.emplace_back(id, at); });
    // Ticks of length 0 let the scene read input without moving the story on. This first one is
    // needed because a press is tested against the stored screen size, which is not known before a
    // frame has run.
    f_.Tick(0.0f);  // the first frame stores the screen size

    Platform::InputSnapshot press;
    press.buttons[0].down = true;
    press.buttons[0].held = true;
    // Pixels count from 0, so the last one on a screen 1080 wide is 1079 and a press at 1080 is
    // already outside. Both flags are set because a real press is down and held in the same frame.
    press.pointerX = 1080;  // on the right edge: outside the screen
    press.pointerY = 20;
    f_.scene.World().SetInput(press);
    f_.Tick(0.0f);
    EXPECT_FALSE(f_.scene2d->DraggedObjectID());

    press.pointerX = 20;
    f_.scene.World().SetInput(press);
    f_.Tick(0.0f);
    ASSERT_TRUE(f_.scene2d->DraggedObjectID());
    EXPECT_EQ(*f_.scene2d->DraggedObjectID(), "cat");  // the one in front

    Platform::InputSnapshot hold;
    hold.buttons[0].held = true;
    // The pointer has moved by (200, 100) since the press at (20, 20). The cat moves by the same
    // amount from (0, 0), so it keeps its place under the finger and does not jump to the pointer.
    hold.pointerX = 220;
    hold.pointerY = 120;
    f_.scene.World().SetInput(hold);
    f_.Tick(0.0f);
    ExpectNear(f_.Object("cat")->root->Position(), {200, 100}, 0.01f);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back().first, "cat");

    Platform::InputSnapshot release;
    release.buttons[0].up = true;
    // The pointer lies far away at the moment of release, which shows that the release frame ends
    // the drag without one more move.
    release.pointerX = 500;
    release.pointerY = 500;
    f_.scene.World().SetInput(release);
    f_.Tick(0.0f);
    EXPECT_FALSE(f_.scene2d->DraggedObjectID());
    ExpectNear(f_.Object("cat")->root->Position(), {200, 100}, 0.01f);
}

// ---- live description updates ----

class Scene2DLiveUpdateTest : public Scene2DInputTest {};

TEST_F(Scene2DLiveUpdateTest, MovedTransformsUpdateInPlaceAndOtherChangesRebuild) {
    f_.SetDescriptions(Character("hero"));
    ResourceCache cache;
    // The resource cache is passed on purpose: a scene can rebuild objects after a change of
    // descriptions only with a cache to load from, as the test with another kind of source below
    // shows.
    f_.RunBatch({Add("hero", "hero")}, &cache);
    const auto body = f_.Leaves("hero")[0];
    // The object's own root stands above the nodes built from the description, so the group made
    // for "hero" is its first child and not the root itself. Moves act on the root, descriptions
    // on the group.
    const auto group = f_.Object("hero")->root->Children()[0];

    // Only x moves: in place, the same nodes.
    auto moved = Character("hero");
    std::static_pointer_cast<Scene2DNodes::TransformNode::Description>(moved[0])->x = 33;
    int finished = 0;
    f_.SetDescriptions(moved, [&] { ++finished; });
    // Nothing has to be loaded for a change in place, so the callback has already run when
    // SetDescriptions returns, and the engine was not paused for it.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(f_.Leaves("hero")[0], body);
    EXPECT_EQ(std::static_pointer_cast<Scene2DNodes::TransformNodeInstance>(group)->X(), 33.0f);
    // The object now refers to the new description although its nodes are the old ones. The next
    // update is compared with this one; against the old one, x = 33 would look like a change
    // again.
    EXPECT_EQ(f_.Object("hero")->description, moved[0]);
    EXPECT_EQ(engine_->changes, 0u);

    // A leaf's field changes: the object is rebuilt with new nodes, kept shown.
    auto changed = Character("hero");
    auto root = std::static_pointer_cast<Scene2DNodes::TransformNode::Description>(changed[0]);
    // The width belongs to a leaf, and leaves have no update in place, so this one field is enough
    // to have the whole object built anew.
    std::static_pointer_cast<Testing::TestLeafDescription>((*root->children)[0])->w = 7;
    f_.SetDescriptions(changed, [&] { ++finished; });
    EXPECT_EQ(finished, 2);
    ASSERT_EQ(f_.Leaves("hero").size(), 2u);
    EXPECT_NE(f_.Leaves("hero")[0], body);
    // The old leaf is torn down once, although the test still holds a pointer to it.
    EXPECT_EQ(body->destroyed, 1);
    EXPECT_TRUE(f_.Object("hero")->Active());
    EXPECT_FALSE(engine_->paused);  // paused for the rebuild, then resumed
    // One change for the pause and one for the resume; the count shows both, while the flag is
    // back at its old value.
    EXPECT_EQ(engine_->changes, 2u);

    // One more child: rebuilt too.
    auto grown = Character("hero");
    std::static_pointer_cast<Scene2DNodes::TransformNode::Description>(grown[0])->AddChild(MakeLeaf("extra", "fg"));
    f_.SetDescriptions(grown);
    EXPECT_EQ(f_.Leaves("hero").size(), 3u);
}

TEST_F(Scene2DLiveUpdateTest, APlaceholderIsRebuiltWhenItsDescriptionArrives) {
    f_.SetDescriptions({});
    ResourceCache cache;
    // The registry is empty, so the hero begins as an object with a placeholder and without
    // leaves. It stays in the table, and that is how the later update finds it and can fill it
    // without another AddObject.
    f_.RunBatch({Add("hero", "hero")}, &cache);
    EXPECT_TRUE(f_.Leaves("hero").empty());
    f_.SetDescriptions(Character("hero"));
    EXPECT_EQ(f_.Leaves("hero").size(), 2u);
}

TEST_F(Scene2DLiveUpdateTest, ARebuildWaitsForItsResourcesAndSkipsRemovedObjects) {
    auto descriptions = Character("hero");
    auto more = Character("cat");
    descriptions.insert(descriptions.end(), more.begin(), more.end());
    f_.SetDescriptions(descriptions);
    ResourceCache cache;
    f_.RunBatch({Add("hero", "hero"), Add("cat", "cat")}, &cache);
    const auto catLeaves = f_.Leaves("cat");

    auto changed = Character("hero");
    auto otherCat = Character("cat");
    for (auto* set : {&changed, &otherCat}) {
        auto root = std::static_pointer_cast<Scene2DNodes::TransformNode::Description>((*set)[0]);
        // A new path on the bodies of both characters makes both need a rebuild with something to
        // load, so the rebuild can be stopped half way by holding the loader.
        std::static_pointer_cast<Testing::TestLeafDescription>((*root->children)[0])->path = "new.png";
    }
    changed.insert(changed.end(), otherCat.begin(), otherCat.end());
    // From here on loads stay open. The switch is set through the class and would outlast this
    // test, so it is turned off again further down.
    Testing::TestAssetLoader::Hold(true);
    int finished = 0;
    f_.SetDescriptions(changed, [&] { ++finished; });
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(engine_->paused);
    // The old picture stays up until the new one can replace it, so there is no frame in which the
    // cat is missing.
    EXPECT_EQ(f_.Leaves("cat"), catLeaves);  // old nodes until the load is done

    // Meanwhile the cat is removed and a menu pauses the story.
    f_.scene2d->BeginBatch(*f_.animator, {Add("hero", "hero")}, cache);
    // The engine is paused already, so this changes no flag but raises the count to 2. The scene
    // sees that the count is not the one its own pause left behind and does not resume when the
    // load ends.
    engine_->SetPaused(true);
    Testing::TestAssetLoader::ReleaseHeld();
    Testing::TestAssetLoader::Hold(false);
    // The callback comes once for the whole update, even though one of the two objects it was
    // waiting for no longer exists.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(engine_->paused);  // the menu's pause stays
    EXPECT_FALSE(f_.Object("cat"));
    // A count of 2 would mean that the finished load had torn down the cat's nodes a second time.
    EXPECT_EQ(catLeaves[0]->destroyed, 1);  // by the batch start, not rebuilt after it
    EXPECT_EQ(f_.Leaves("hero").size(), 2u);
}

TEST_F(Scene2DLiveUpdateTest, WithoutObjectsTheIdTableIsEmptiedAndWithoutACacheNothingIsRebuilt) {
    // Puts an entry into the table of ids, which is shared by the class. With no objects in the
    // scene nobody refers to those ids, so a change of descriptions may empty the table.
    Scene2D::Node::GetRid("something", true);
    int finished = 0;
    f_.SetDescriptions(Character("hero"), [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Scene2D::Node::RidTableSize(), 0u);

    // Answers null to each request and is not a ResourceCache, so a rebuild has nothing to load
    // from. The update then still reports its end, keeps the old nodes and leaves the engine
    // running.
    struct NotACache final : IResourceSource {
        AssetLoader* FetchLoader(const std::vector<std::string>&) override { return nullptr; }
    } plain;
    f_.RunBatch({Add("hero", "hero")}, &plain);  // a source that is not a resource cache
    const auto body = f_.Leaves("hero")[0];
    auto changed = Character("hero");
    auto root = std::static_pointer_cast<Scene2DNodes::TransformNode::Description>(changed[0]);
    std::static_pointer_cast<Testing::TestLeafDescription>((*root->children)[0])->w = 3;
    f_.SetDescriptions(changed, [&] { ++finished; });
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(f_.Leaves("hero")[0], body);  // keeps its old nodes
    EXPECT_FALSE(engine_->paused);
}

TEST(Scene2DPartialUpdateTest, TheKindsOfChange) {
    Testing::SceneWorld world;
    // Builds a new tree on each call, so before and after share no pointers and the comparison has
    // to go by content. Child 0 is the variants node and child 1 the leaf; the changes below reach
    // them by these positions.
    auto base = [] {
        auto root = MakeTransform("r", 1, 2, 1);
        auto variants = std::make_shared<Scene2DNodes::VariantsNode::Description>();
        variants->id = "v";
        variants->name = "mood";
        variants->values->insert_or_assign("a", MakeLeaf("va", "fg"));
        root->AddChild(variants);
        root->AddChild(MakeLeaf("leaf", "fg"));
        return root;
    };
    struct Case {
        const char* name;
        std::function<void(Scene2DNodes::TransformNode::Description&)> change;
        bool inPlace;
    };
    // Place and scale of a group can be written into the existing node and are the sole changes
    // here that stay in place. Content of leaves, the number or absence of children, the name or
    // keys of a variants node and another id all decide which nodes exist or what they draw, so
    // they need a rebuild.
    const Case cases[] = {
        {"nothing", [](auto&) {}, true},
        {"x, y and scale",
         [](auto& d) {
             d.x = 5;
             d.y = 6;
             d.scale = 2;
         },
         true},
        {"a leaf field",
         [](auto& d) { std::static_pointer_cast<Testing::TestLeafDescription>((*d.children)[1])->h = 9; }, false},
        {"one more child", [](auto& d) { d.AddChild(MakeLeaf("x", "fg")); }, false},
        {"no children", [](auto& d) { d.children.reset(); }, false},
        {"variants name",
         [](auto& d) {
             std::static_pointer_cast<Scene2DNodes::VariantsNode::Description>((*d.children)[0])->name = "x";
         },
         false},
        {"variants key",
         [](auto& d) {
             auto& v = *std::static_pointer_cast<Scene2DNodes::VariantsNode::Description>((*d.children)[0]);
             // The leaf under the new key is equal to the old one, so the key alone makes the
             // difference.
             v.values = Scene2DNodes::VariantsNode::Description::ValueMap{{"b", MakeLeaf("va", "fg")}};
         },
         false},
        {"another id", [](auto& d) { d.id = "other"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = base();
        auto after = base();
        c.change(*after);
        // The first argument is the node to update. With null the call just compares, so the kinds
        // of change can be tested without building a scene.
        EXPECT_EQ(Scene2D::PartialUpdate(nullptr, before.get(), after), c.inPlace);
    }
    EXPECT_FALSE(Scene2D::PartialUpdate(nullptr, nullptr, base()));
    // The temporary tree lives until the whole expression has been evaluated, so the raw pointer
    // is good for the length of the call.
    EXPECT_FALSE(Scene2D::PartialUpdate(nullptr, base().get(), nullptr));
    EXPECT_TRUE(Scene2D::IsEqual(MakeLeaf("l", "fg").get(), MakeLeaf("l", "fg").get()));
    // Both have the id "l" but are of different classes, so an equal id alone does not make two
    // descriptions equal.
    EXPECT_FALSE(Scene2D::IsEqual(MakeLeaf("l", "fg").get(), MakeTransform("l").get()));
}

}  // namespace
}  // namespace Taleweave::Player

namespace Taleweave::Player {
namespace {

TEST(Scene2DStateTest, SaveAndRestoreHandOverTheRegistryItself) {
    SceneFixture f;
    f.SetDescriptions(Character("hero"));
    f.RunBatch({Add("hero", "hero")});
    const auto registry = f.scene2d->Descriptions();
    auto saved = std::dynamic_pointer_cast<Scene2D::SavedState>(f.scene2d->SaveState());
    ASSERT_TRUE(saved);
    // Sharing the map makes saving cheap and lets the restore recognise a registry that is already
    // in use by comparing pointers.
    EXPECT_EQ(saved->descriptions, registry);  // the same map, not a copy

    // A chapter change brings another registry; restoring gives the old one back without
    // rebuilding any object.
    const auto body = f.Leaves("hero")[0];
    f.SetDescriptions({MakeTransform("other")});
    EXPECT_NE(f.scene2d->Descriptions(), registry);
    f.scene2d->RestoreState(saved);
    EXPECT_EQ(f.scene2d->Descriptions(), registry);
    EXPECT_EQ(f.Leaves("hero")[0], body);

    // Another module's state, or none, changes nothing.
    f.scene2d->RestoreState(std::make_shared<Engine::ModuleState>());
    f.scene2d->RestoreState(nullptr);
    EXPECT_EQ(f.scene2d->Descriptions(), registry);
}

TEST(Scene2DModuleTest, RegistersWithTheEngineAndShowsOrHidesItsObject) {
    SceneFixture f;
    const auto modules = Engine::Modules();
    EXPECT_NE(std::find(modules.begin(), modules.end(), static_cast<Engine::IModule*>(f.scene2d)), modules.end());
    // Hiding the scene deactivates its object, and that in turn takes the module out of the
    // engine's list, so a hidden scene gets no commands from there.
    f.scene2d->SetVisible(false);
    EXPECT_FALSE(f.scene2d->GetObject().ActiveSelf());
    const auto hidden = Engine::Modules();
    EXPECT_EQ(std::find(hidden.begin(), hidden.end(), static_cast<Engine::IModule*>(f.scene2d)), hidden.end());
    f.scene2d->SetEnabled(true);
    EXPECT_TRUE(f.scene2d->GetObject().ActiveSelf());
    f.camera->SetDepth(-3.7f);
    // The depth is cut towards zero and not rounded down, which would give -4.
    EXPECT_EQ(f.scene2d->CameraDepth(), -3);
    EXPECT_EQ(Scene2D::Instance(), f.scene2d);
}

TEST(Scene2DModuleTest, ACloneGetsItsOwnLayersAndNoContent) {
    SceneFixture f;
    f.SetDescriptions(Character("hero"));
    f.RunBatch({Add("hero", "hero")});
    // A value unlike the usual spacing, so that finding it in the copy shows that the setting was
    // copied and is not just the default.
    f.scene2d->_objectZSpacing = 2.5f;
    SceneTransform* root = f.scene2d->_root.Get();
    Platform::Object& parent = f.scene.World().CreateObject("copies");
    auto* copy = dynamic_cast<Scene2D*>(f.scene2d->CloneInto(parent));
    ASSERT_NE(copy, nullptr);
    // The settings are the original's.
    EXPECT_EQ(copy->_objectZSpacing, 2.5f);
    EXPECT_EQ(copy->_objectFadeShader, f.scene2d->_objectFadeShader);
    EXPECT_EQ(copy->_mainCamera, f.scene2d->_mainCamera);
    EXPECT_EQ(copy->imposterRenderer, f.scene2d->imposterRenderer);
    EXPECT_EQ(copy->GetObject().Parent(), &parent);
    // The root was moved out of the object and its handle emptied while the copy was made; this
    // checks that both were put back.
    EXPECT_EQ(f.scene2d->_root.Get(), root);  // the original keeps its root
    ASSERT_TRUE(copy->_root);
    EXPECT_NE(copy->_root.Get(), root);
    EXPECT_EQ(copy->_root->Name(), "root");
    EXPECT_EQ(copy->Layers()->size(), 2u);
    EXPECT_EQ(copy->Layers()->at(0)->Root()->Parent(), copy->_root.Get());
    // The copy has no table of objects yet, which is different from an empty one: its first batch
    // has still to create it.
    EXPECT_FALSE(copy->Objects().has_value());
    EXPECT_FALSE(copy->Descriptions());  // until a saved state is restored into it
    // A state saved by one scene can be restored into another. The descriptions are what the copy
    // lacked for HasScene, since it already has its own layers.
    copy->RestoreState(f.scene2d->SaveState());
    EXPECT_TRUE(copy->HasScene());
    // Making the copy and restoring into it must not take over the role of the current instance
    // from the original.
    EXPECT_EQ(Scene2D::Instance(), f.scene2d);
    EXPECT_TRUE(f.Object("hero"));
}

}  // namespace
}  // namespace Taleweave::Player

namespace Taleweave::Player {
namespace {

// Stands in for the particles node's component.
class FakeParticles final : public Scene2D::IParticleSupport {
public:
    class World final : public ParticleWorld {
    public:
        void SetX(float v) override { x = v; }
        void SetY(float v) override { y = v; }
        void SetScale(float v) override { scale = v; }
        void SetRotation(float radians) override { rotation = radians; }
        float x = 0, y = 0, scale = 0, rotation = 0;
    };
    class Bundle final : public ParticleBundle {
    public:
        std::shared_ptr<ParticleWorld> Spawn(const std::string& emitter, SceneTransform& parent) override {
            // One emitter name is known; others give null, as a bundle without that emitter would.
            // The parent and the world of the latest spawn replace the earlier ones, so tests can
            // look at the last effect alone.
            if (emitter != "sparks") return nullptr;
            under = &parent;
            spawned = std::make_shared<World>();
            return spawned;
        }
        SceneTransform* under = nullptr;
        std::shared_ptr<World> spawned;
    };

    void Request(IResourcePreloader&, const std::string& path, const std::string& atlasPath) override {
        // Requests are noted for unknown paths as well, because preparing a batch happens before
        // it is known whether a path leads to anything.
        requests.push_back(path + "@" + atlasPath);
    }
    std::shared_ptr<ParticleBundle> Get(IResourceSource&, const std::string& path, const std::string&) override {
        // The one path that exists is "fx"; null for the rest lets a test see what a missing
        // bundle does to the batch.
        return path == "fx" ? bundle : nullptr;
    }
    std::shared_ptr<Scene2D::Node> MakeNode(const std::string& id, const std::shared_ptr<Scene2D::ObjectNode>& parent,
                                            std::shared_ptr<ParticleWorld>, const std::string& layer) override {
        // The id was chosen by the scene, so this record is how a test learns it. The id comes
        // first and ends at the slash.
        made.push_back(id + "/" + layer);
        return Scene2DNodes::TransformNodeInstance::Create(id, parent);
    }

    std::shared_ptr<Bundle> bundle = std::make_shared<Bundle>();
    std::vector<std::string> requests;
    std::vector<std::string> made;
};

class FakeVideo final : public Scene2D::IVideoSupport {
public:
    void Request(IResourcePreloader&, const std::string& path) override { requests.push_back(path); }
    std::vector<std::string> requests;
};

// The video node type: records the description it was asked to build.
class RecordingVideoType final : public Platform::Cloneable<RecordingVideoType>, public Scene2D::INodeType {
public:
    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr&, const Scene2D::Variables*) override {
        return std::nullopt;
    }
    void Preload(IResourcePreloader&, const Scene2D::DescriptionPtr&) override {}
    std::shared_ptr<Scene2D::Node> Create(IResourceSource*, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& parent) override {
        // Keeps the latest description. A second video that really was built would replace it, and
        // the test uses this to show that the one without a layer never got here.
        built = std::dynamic_pointer_cast<Scene2DNodes::VideoNodeDescription>(description);
        return Testing::TestLeafNode::Create(description->id, parent, built->layer);
    }
    std::shared_ptr<Scene2DNodes::VideoNodeDescription> built;

protected:
    void OnEnable() override { Scene2D::RegisterNodeType<Scene2DNodes::VideoNodeDescription>(this); }
    void OnDisable() override { Scene2D::UnregisterNodeType<Scene2DNodes::VideoNodeDescription>(this); }
};

// Installs the supports while it lives, as the particles and video node types do while they
// are enabled.
class InstalledSupports {
public:
    InstalledSupports(Scene2D::IParticleSupport& particles, Scene2D::IVideoSupport& video)
        : particles_(particles), video_(video) {
        Scene2D::InstallParticleSupport(&particles_);
        Scene2D::InstallVideoSupport(&video_);
    }
    ~InstalledSupports() {
        Scene2D::RemoveParticleSupport(&particles_);
        Scene2D::RemoveVideoSupport(&video_);
    }
    InstalledSupports(const InstalledSupports&) = delete;
    InstalledSupports& operator=(const InstalledSupports&) = delete;

private:
    Scene2D::IParticleSupport& particles_;
    Scene2D::IVideoSupport& video_;
};

class Scene2DEffectsTest : public ::testing::Test {
protected:
    SceneFixture f_;
    FakeParticles particles_;
    FakeVideo video_;
    // Declared last, so it is destroyed first: the supports are taken out of Scene2D while the two
    // fakes it refers to still exist.
    InstalledSupports installed_{particles_, video_};
};

TEST_F(Scene2DEffectsTest, ParticlesBecomeObjectsOfTheirOwnInFront) {
    f_.SetDescriptions(Character("hero"));
    auto sparks = At<Particles>(0.0f);
    sparks->path = "fx";
    sparks->atlasPath = "fx.atlas";
    sparks->emitter = "sparks";
    sparks->layer = "fg";
    sparks->x = 10;
    sparks->y = 20;
    sparks->scale = 3;
    sparks->rotation = 90;
    // The scene must not recognise an effect by its fields, or two equal bursts in one batch would
    // melt into one. The two records made below have different ids.
    auto again = std::make_shared<Particles>(*sparks);  // identical fields: a second effect
    auto missing = At<Particles>(0.0f);
    missing->path = "nothing";
    f_.scene2d->PrepareResources({Add("hero", "hero"), sparks, missing}, f_.resources);
    EXPECT_EQ(particles_.requests, (std::vector<std::string>{"fx@fx.atlas", "nothing@"}));

    f_.RunBatch({Add("hero", "hero"), sparks, again, missing});
    ASSERT_EQ(particles_.made.size(), 2u);
    EXPECT_NE(particles_.made[0], particles_.made[1]);
    // Cuts the record "id/fg" at the slash to get back the id the object has in the table.
    const std::string id = particles_.made[0].substr(0, particles_.made[0].find('/'));
    EXPECT_EQ(id.rfind("particle_", 0), 0u);
    auto effect = f_.Object(id);
    ASSERT_TRUE(effect);
    // The last effect was spawned under its own object's transform in the command's layer.
    const auto second = f_.Object(particles_.made[1].substr(0, particles_.made[1].find('/')));
    ASSERT_TRUE(second);
    EXPECT_EQ(particles_.bundle->under, second->root->FindLayerTransform("fg"));
    const auto& world = *particles_.bundle->spawned;
    EXPECT_EQ(world.x, 10.0f);
    EXPECT_EQ(world.scale, 3.0f);
    // 90 degrees are 90 x pi / 180 = 1.5707964 radians, the unit the particle world expects.
    EXPECT_FLOAT_EQ(world.rotation, 1.5707964f);   // the command's degrees in radians
    EXPECT_EQ(f_.scene2d->Objects()->size(), 3u);  // the missing bundle made no object
    EXPECT_GT(effect->order, f_.Object("hero")->order);

    // The next batch does not add them: they are removed.
    f_.RunBatch({Add("hero", "hero")});
    // Effects live for one batch, as its commands are what puts them into the table; nothing
    // carries them over to the next.
    EXPECT_EQ(f_.scene2d->Objects()->size(), 1u);
}

TEST_F(Scene2DEffectsTest, AVideoIsBuiltAcrossTheCanvasThroughTheVideoNodeType) {
    auto& type = f_.scene.TypesObject().AddComponent<RecordingVideoType>();
    f_.SetDescriptions(Character("hero"));
    auto clip = At<Video>(0.0f);
    clip->path = "intro.mp4";
    clip->layer = "fg";
    auto nowhere = At<Video>(0.0f);
    nowhere->path = "lost.mp4";
    // No layer is called "void", so this clip has no place to be drawn, yet its command must not
    // disturb the clip before it.
    nowhere->layer = "void";
    f_.scene2d->PrepareResources({clip}, f_.resources);
    EXPECT_EQ(video_.requests, (std::vector<std::string>{"intro.mp4"}));
    f_.RunBatch({Add("hero", "hero"), clip, nowhere});
    ASSERT_TRUE(type.built);
    // The clip without a layer comes later in the batch. Its path would stand here if it had been
    // built as well.
    EXPECT_EQ(type.built->path, "intro.mp4");
    EXPECT_FALSE(type.built->loop);
    // The canvas is 1080 by 1920: the middle of its width is 540, the bottom is 0 and the height
    // is filled. The width is left at 0.
    EXPECT_EQ(type.built->x, 540.0f);
    EXPECT_EQ(type.built->y, 0.0f);
    EXPECT_EQ(type.built->w, 0.0f);
    EXPECT_EQ(type.built->h, 1920.0f);
    EXPECT_EQ(type.built->separateAlpha, Scene2DNodes::SeparateAlpha::Interleaved);
    // The video object comes in front; the one with no such layer stays empty in the table.
    std::shared_ptr<Scene2D::SceneObject> shown;
    for (const auto& [id, object] : *f_.scene2d->Objects()) {
        // Both video objects have ids that begin with "video_", so the one that got a node is told
        // apart by its child.
        if (id.rfind("video_", 0) == 0 && !object->root->Children().empty()) shown = object;
    }
    ASSERT_TRUE(shown);
    EXPECT_GT(shown->order, f_.Object("hero")->order);
    EXPECT_EQ(f_.scene2d->Objects()->size(), 3u);
}

// ---- which handler each command class reaches ----

// What the scene shows, where it differs from a new object's or layer's defaults: each
// object (an effect object by its kind) with whether it is hidden, its place, flip, tap
// target, tint, rank, variables, description and hidden leaves; layer tints; the camera and
// its fg transform; the animations the hero's leaves were sent.
std::string SceneDigest(const SceneFixture& f) {
    std::ostringstream out;
    out << std::setprecision(5);
    auto tint = [&out](Platform::Color color, float saturation) {
        if (color != Platform::Color::White()) out << " tint " << color.r << "," << color.g << "," << color.b;
        if (saturation != 1.0f) out << " sat " << saturation;
    };
    for (const auto& [id, object] : *f.scene2d->Objects()) {
        const auto& root = *object->root;
        // Effect ids go on after the underscore with a part that differs from one effect to the
        // next, so they are cut there: "particle_..." becomes "particle". An id without an
        // underscore, such as "hero", is kept whole.
        out << id.substr(0, id.find('_')) << (object->Active() ? "" : " hidden");
        if (root.X() != 0.0f || root.Y() != 0.0f || root.Scale() != 1.0f)
            out << " at " << root.X() << "," << root.Y() << " x" << root.Scale();
        out << (root.Flip() ? " flipped" : "") << (object->nextID ? " tap " + *object->nextID : "");
        tint(object->color, object->saturation);
        out << (object->imposter ? " imposter" : "") << " rank " << object->order;
        for (const auto& [name, value] : object->variables) out << " " << name << "=" << value;
        // Names the description when it differs from the object's id, as after an AddObject that
        // puts "side" on the hero. Otherwise it would repeat the name already printed.
        if (object->description && object->description->id != id) out << " of " << object->description->id;
        for (const auto& leaf : f.Leaves(id)) out << (leaf->Shown() ? "" : " -leaf");
        out << "; ";
    }
    for (const auto& layer : *f.scene2d->Layers()) {
        out << "layer";
        tint(layer->color, layer->saturation);
        out << "; ";
    }
    const auto& camera = *f.scene2d->Camera();
    out << "camera " << camera.X() << "," << camera.Y() << " x" << camera.Scale();
    if (const SceneTransform* shaken = camera.FindLayerTransform("fg")) {
        out << " fg " << shaken->LocalPosition().x << "," << shaken->LocalPosition().y;
    }
    for (const auto& leaf : f.Leaves("hero")) {
        for (const auto& [name, t] : leaf->animations) out << "; " << name << " " << t;
    }
    return out.str();
}

// For every command class: whether the scene takes it, what it puts on the timeline, what
// preparing a batch with it asks for, and the scene halfway through and at the end.
TEST(Scene2DDispatchTest, EachCommandClassReachesItsHandler) {
    // One set of fields serves the command classes in common. It names the hero both as object and
    // as target, so the commands that aim at something aim at the hero's own anchor.
    const Common::JsonImage fields = {{"id", "c"},           {"startTime", 0.0},
                                      {"objectID", "hero"},  {"descriptionID", "side"},
                                      {"targetID", "hero"},  {"anchor", "hero.hand"},
                                      {"time", 1.0},         {"nextID", "next"},
                                      {"x", 30.0},           {"y", 40.0},
                                      {"scale", 2.0},        {"amountX", 5.0},
                                      {"amountY", 6.0},      {"r", 0.5},
                                      {"g", 0.25},           {"b", 0.125},
                                      {"saturation", 0.5},   {"animation", "wave"},
                                      {"layers", {"fg"}},    {"variables", {{"look", "red"}}},
                                      {"path", "fx"},        {"atlasPath", "fx.atlas"},
                                      {"emitter", "sparks"}, {"layer", "fg"}};
    auto run = [](const std::shared_ptr<Command>& command) {
        // Each run gets a new scene, so a command can't leave tints, camera moves or loaded leaves
        // behind for the next.
        SceneFixture f;
        FakeParticles particles;
        FakeVideo video;
        const InstalledSupports installed(particles, video);
        Scene2D::DescriptionList descriptions = Character("hero");
        descriptions.push_back(Character("side").front());
        f.SetDescriptions(descriptions);
        Scene2D::CommandList batch{Add("hero", "hero"), Add("side", "side")};
        std::string taken = "-";
        if (command) {
            // The command is first applied to an animator that is never run, just to read what it
            // puts on a timeline. The batch below then schedules it again on the animator of the
            // scene.
            Animator probe;
            if (f.scene2d->Apply(probe, command, f.resources)) taken = "taken" + Testing::ScheduleOf(probe, "c");
            batch.push_back(command);
        }
        f.scene2d->PrepareResources(batch, f.resources);
        // Counts the leaves asked for: two for the hero and two for the side character make 4.
        // AddObject and SetObjectVars give 6, since they have the hero's leaves asked for again.
        std::string digest = taken + " | asks " + std::to_string(f.scene.LeafType().preloaded);
        for (const auto& request : particles.requests) digest += " " + request;
        for (const auto& request : video.requests) digest += " " + request;
        f.RunBatch(batch);
        f.Tick(0.5f);
        digest += " | " + SceneDigest(f);
        // Takes the time to 1.5, past the end of the one second that the commands last.
        f.Tick(1.0f);
        return digest + " | " + SceneDigest(f);
    };
    // Progress is 0.499 halfway and 0.999 at the end. MoveObjectXY thus shows x = 30 x 0.499 =
    // 14.97 and then 29.97. MoveObjectID reads its moving target anew in each step, so x = 40 x
    // 0.499 = 19.96 is followed by (19.96 + 40 x 0.7505) x 0.999 = 49.93. FollowObject chases the
    // hero's own hand: x goes 40, 60, 70, 75 while the scale halves each time, to 0.0625 after
    // four steps.
    const std::map<std::string, std::string> expected = {
        {"AddObject",
         "taken E | asks 6 | hero rank 1 of side; side rank 0; layer; layer; camera 0,0 x1 fg 0,0 | hero rank 1 of "
         "side; side rank 0; layer; layer; camera 0,0 x1 fg 0,0"},
        {"AnimateObject",
         "taken L0 | asks 4 | hero rank 0; side rank 1; layer; layer; camera 0,0 x1 fg 0,0; wave 0; wave 0.499; wave "
         "0; wave 0.499 | hero rank 0; side rank 1; layer; layer; camera 0,0 x1 fg 0,0; wave 0; wave 0.499; wave "
         "0.999; wave 0; wave 0.499; wave 0.999"},
        {"CameraColor",
         "taken L0 e | asks 4 | hero rank 0; side rank 1; layer; layer tint 0.7505,0.62575,0.56337 sat 0.7505; camera "
         "0,0 x1 fg 0,0 | hero rank 0; side rank 1; layer; layer tint 0.5005,0.25075,0.12587 sat 0.5005; camera 0,0 x1 "
         "fg 0,0"},
        {"CameraFollow",
         "taken L16 | asks 4 | hero rank 0; side rank 1; layer; layer; camera 520,900 x0.5 fg 520,900 | hero rank 0; "
         "side rank 1; layer; layer; camera 520,900 x0.5 fg 520,900"},
        {"FlipObject",
         "taken E | asks 4 | hero flipped rank 0; side rank 1; layer; layer; camera 0,0 x1 fg 0,0 | hero flipped rank "
         "0; side rank 1; layer; layer; camera 0,0 x1 fg 0,0"},
        {"FollowObject",
         "taken L1 | asks 4 | hero at 75,225 x0.0625 rank 0; side rank 1; layer; layer; camera 0,0 x1 fg 0,0 | hero at "
         "78.75,236.25 x0.015625 rank 0; side rank 1; layer; layer; camera 0,0 x1 fg 0,0"},
        {"MoveCameraID",
         "taken L16 e | asks 4 | hero rank 0; side rank 1; layer; layer; camera 304.1,526.33 x0.7076 fg 304.1,526.33 | "
         "hero rank 0; side rank 1; layer; layer; camera 520,900 x0.5 fg 520,900"},
        {"MoveCameraIDS",
         "taken L16 e | asks 4 | hero rank 0; side rank 1; layer; layer; camera 304.1,526.33 x0.7076 fg 304.1,526.33 | "
         "hero rank 0; side rank 1; layer; layer; camera 520,900 x0.5 fg 520,900"},
        {"MoveCameraXY",
         "taken L0 e | asks 4 | hero rank 0; side rank 1; layer; layer; camera -247.94,-429.76 x1.4132 fg "
         "-247.94,-429.76 | hero rank 0; side rank 1; layer; layer; camera -599.17,-1038.6 x1.9986 fg -599.17,-1038.6"},
        {"MoveObjectID",
         "taken L0 e | asks 4 | hero at 19.96,59.88 x0.7505 rank 0; side rank 1; layer; layer; camera 0,0 x1 fg 0,0 | "
         "hero at 49.93,149.79 x0.37587 rank 0; side rank 1; layer; layer; camera 0,0 x1 fg 0,0"},
        {"MoveObjectXY",
         "taken L0 e | asks 4 | hero at 14.97,19.96 x1.499 rank 0; side rank 1; layer; layer; camera 0,0 x1 fg 0,0 | "
         "hero at 29.97,39.96 x1.999 rank 0; side rank 1; layer; layer; camera 0,0 x1 fg 0,0"},
        {"ObjectTransition",
         "taken E L0 E | asks 4 | hero hidden imposter rank 0 -leaf -leaf; side rank 1; layer; layer; camera 0,0 x1 fg "
         "0,0 | hero rank 0; side rank 1; layer; layer; camera 0,0 x1 fg 0,0"},
        {"Particles",
         "taken E | asks 4 fx@fx.atlas | hero rank 0; side rank 1; particle rank 2; layer; layer; camera 0,0 x1 fg 0,0 "
         "| hero rank 0; side rank 1; particle rank 2; layer; layer; camera 0,0 x1 fg 0,0"},
        {"PushObjectFront",
         "taken E | asks 4 | hero rank 1; side rank 0; layer; layer; camera 0,0 x1 fg 0,0 | hero rank 1; side rank 0; "
         "layer; layer; camera 0,0 x1 fg 0,0"},
        {"RemoveObject",
         "taken E | asks 4 | hero hidden rank 0 -leaf -leaf; side rank 1; layer; layer; camera 0,0 x1 fg 0,0 | hero "
         "hidden rank 0 -leaf -leaf; side rank 1; layer; layer; camera 0,0 x1 fg 0,0"},
        {"SetObjectClickable",
         "taken E | asks 4 | hero tap next rank 0; side rank 1; layer; layer; camera 0,0 x1 fg 0,0 | hero tap next "
         "rank 0; side rank 1; layer; layer; camera 0,0 x1 fg 0,0"},
        {"SetObjectColor",
         "taken L0 e | asks 4 | hero tint 0.7505,0.62575,0.56337 sat 0.7505 rank 0; side rank 1; layer; layer; camera "
         "0,0 x1 fg 0,0 | hero tint 0.5005,0.25075,0.12587 sat 0.5005 rank 0; side rank 1; layer; layer; camera 0,0 x1 "
         "fg 0,0"},
        {"SetObjectVars",
         "taken E | asks 6 | hero rank 0 look=red; side rank 1; layer; layer; camera 0,0 x1 fg 0,0 | hero rank 0 "
         "look=red; side rank 1; layer; layer; camera 0,0 x1 fg 0,0"},
        {"ShakeCamera",
         "taken L17 | asks 4 | hero rank 0; side rank 1; layer; layer; camera 0,0 x1 fg 1.1196,-0.26702 | hero rank 0; "
         "side rank 1; layer; layer; camera 0,0 x1 fg 0.00038493,-0.0028333"},
        {"Video",
         "taken E | asks 4 fx | hero rank 0; side rank 1; video rank 2; layer; layer; camera 0,0 x1 fg 0,0 | hero rank "
         "0; side rank 1; video rank 2; layer; layer; camera 0,0 x1 fg 0,0"}};
    // The whole maps are compared, so a command class that has no row here, or a row whose class
    // is gone, fails the test just like a changed digest.
    EXPECT_EQ(Testing::WhatEachCommandClassDoes(fields, run), expected);
}

}  // namespace
}  // namespace Taleweave::Player
