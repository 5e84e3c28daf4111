/*
 * Checks how id texts are numbered, what a node without overrides answers, which defaults the
 * description records start with, and how scene data is stored and read back. The tests that make
 * nodes or numbers open a SceneServices scope first, because numbers come from the table of the
 * current services. The tests that look up stored type names call RegisterScene2DTypes before the
 * lookup.
 */
#include "player/scene/scene_node.h"

#include <gtest/gtest.h>

#include "common/binary_serializer.h"
#include "common/reflect/json_image.h"
#include "player/scene/anchor_node.h"
#include "player/scene/node_description.h"
#include "player/scene/scene2d_data.h"
#include "player/scene/scene_services.h"
#include "player/scene/sequence_node.h"
#include "player/scene/transform_node.h"
#include "player/scene/variants_node.h"

namespace Taleweave::Player {
namespace {

using Scene2DNodes::TransformNode;

// GoogleTest builds a new fixture for each test, so numbering starts at 0 every time and the tests
// can expect exact numbers.
class RidTableTest : public ::testing::Test {
protected:
    SceneServices::Scope story_;  // the table is this test's
};

TEST_F(RidTableTest, NumbersTextsInOrderOfFirstRegistration) {
    EXPECT_EQ(Scene2D::Node::GetRid("a", true), 0);
    EXPECT_EQ(Scene2D::Node::GetRid("b", true), 1);
    // A repeated text gets its earlier number back and adds no entry, which is why the size is 2
    // after three calls.
    EXPECT_EQ(Scene2D::Node::GetRid("a", true), 0);
    EXPECT_EQ(Scene2D::Node::RidTableSize(), 2u);

    // Empty text never registers; an unknown text without create stays unknown.
    EXPECT_EQ(Scene2D::Node::GetRid("", true), -1);
    // A lookup without create must not use up a number: the size stays 2, so the registration that
    // follows receives 2.
    EXPECT_EQ(Scene2D::Node::GetRid("c", false), -1);
    EXPECT_EQ(Scene2D::Node::RidTableSize(), 2u);
    EXPECT_EQ(Scene2D::Node::GetRid("c", true), 2);
    // Comparison is exact.
    EXPECT_EQ(Scene2D::Node::GetRid("A", false), -1);
}

TEST_F(RidTableTest, ClearingStartsAgainAtZeroWhileOldNodesKeepTheirNumbers) {
    // Making a node registers its id text. Both nodes named "x" therefore share number 0, and a
    // rid identifies the text, not one particular node.
    auto first = TransformNode::Instance::Create("x", nullptr);
    auto twin = TransformNode::Instance::Create("x", nullptr);
    auto unnamed = TransformNode::Instance::Create("", nullptr);
    EXPECT_EQ(first->rid, 0);
    EXPECT_EQ(twin->rid, first->rid);
    EXPECT_EQ(unnamed->rid, -1);
    Scene2D::Node::GetRid("y", true);
    Scene2D::Node::ClearRidTable();
    // "z" now receives 0, the number that first still carries. A rid kept across a clearing can
    // thus equal the rid of a different text.
    EXPECT_EQ(Scene2D::Node::GetRid("z", true), 0);
    EXPECT_EQ(first->rid, 0);
}

// A node kind that overrides nothing.
class BareNode final : public Scene2D::Node {
public:
    using Scene2D::Node::Node;
};

TEST(SceneNodeTest, BaseOperationsDoNothing) {
    // The node's constructor registers "bare" in the current services, so the scope has to exist
    // before the node does.
    SceneServices::Scope story;
    BareNode node("bare");
    Platform::Bounds box;
    // The box starts with a non-zero centre, so the comparison below shows that GetBounds really
    // resets it.
    box.center = {1, 2, 3};
    EXPECT_FALSE(node.GetBounds(box));
    EXPECT_EQ(box, Platform::Bounds{});
    EXPECT_FALSE(node.HitTest({0, 0}));
    EXPECT_FALSE(node.GetLayers().has_value());
    // These calls return nothing to compare; the test only shows that they can be made on a node
    // that has no parent.
    node.SetZ(1);
    node.SetActive(false);
    node.Update(1);
    node.Destroy();
}

TEST(NodeDescriptionTest, NewDescriptionsHaveDistinctGuidIds) {
    Scene2D::NodeDescription a;
    Scene2D::NodeDescription b;
    EXPECT_NE(a.id, b.id);
    // The text form of a GUID is 32 hex digits in groups of 8, 4, 4, 4 and 12. With four dashes
    // that makes 36 characters, and the dashes fall at 8, 13, 18 and 23.
    ASSERT_EQ(a.id.size(), 36u);
    for (size_t at : {8u, 13u, 18u, 23u}) EXPECT_EQ(a.id[at], '-') << at;
    for (char c : a.id) EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << a.id;
}

TEST(NodeDescriptionTest, DefaultsOfTheSmallRecords) {
    // A given id is kept as it is, even an empty one; no new GUID takes its place.
    EXPECT_EQ(Scene2D::PlaceholderDescription("q").id, "q");
    EXPECT_EQ(Scene2D::PlaceholderDescription("").id, "");
    Scene2D::LayerDescription layer;
    EXPECT_EQ(layer.influence, 1.0f);
    EXPECT_TRUE(layer.name.empty());
    TransformNode::Description transform;
    EXPECT_EQ(transform.scale, 1.0f);
    // The child list is absent at first, not empty. The first AddChild creates it, and a null
    // child still counts as an entry.
    EXPECT_FALSE(transform.children.has_value());
    transform.AddChild(nullptr);
    ASSERT_TRUE(transform.children.has_value());
    EXPECT_EQ(transform.children->size(), 1u);
    Scene2DNodes::VariantsNode::Description variants;
    // Unlike the child list above, these collections exist from the start, so code may insert into
    // values without creating the map first.
    ASSERT_TRUE(variants.values.has_value());
    EXPECT_TRUE(variants.values->empty());
    Scene2DNodes::SequenceNode::Description sequence;
    EXPECT_TRUE(sequence.loop);
    ASSERT_TRUE(sequence.frames.has_value());
    EXPECT_TRUE(sequence.frames->empty());
    EXPECT_EQ(Scene2DNodes::AnchorNode::Description().scale, 1.0f);
}

// Every stored class of the scene data is found under its nested and its top-level name.
TEST(SceneTypesTest, StoredNamesResolveInBothForms) {
    RegisterScene2DTypes();
    const std::pair<const char*, const std::type_info*> names[] = {
        {"Taleweave.Player.Scene2DData", &typeid(Scene2DData)},
        {"Taleweave.Player.Scene2D+NodeDescription", &typeid(Scene2D::NodeDescription)},
        {"Taleweave.Player.NodeDescription", &typeid(Scene2D::NodeDescription)},
        {"Taleweave.Player.Scene2D+LayerDescription", &typeid(Scene2D::LayerDescription)},
        {"Taleweave.Player.LayerDescription", &typeid(Scene2D::LayerDescription)},
        {"Taleweave.Player.Scene2D+PlaceholderDescription", &typeid(Scene2D::PlaceholderDescription)},
        {"Taleweave.Player.Scene2DNodes.TransformNode+Description", &typeid(TransformNode::Description)},
        {"Taleweave.Player.TransformNode+Description", &typeid(TransformNode::Description)},
        {"Taleweave.Player.Scene2DNodes.VariantsNode+Description", &typeid(Scene2DNodes::VariantsNode::Description)},
        {"Taleweave.Player.VariantsNode+Description", &typeid(Scene2DNodes::VariantsNode::Description)},
        {"Taleweave.Player.Scene2DNodes.AnchorNode+Description", &typeid(Scene2DNodes::AnchorNode::Description)},
        {"Taleweave.Player.Scene2DNodes.SequenceNode+Description", &typeid(Scene2DNodes::SequenceNode::Description)},
        {"Taleweave.Player.SequenceNode+Frame", &typeid(Scene2DNodes::SequenceNode::Frame)},
    };
    for (const auto& [name, type] : names) {
        const Common::ClassInfo* found = Common::FindClass(name);
        // A missing name ends the whole test, so the names after it go unchecked; the comparison
        // below is not reached with a null pointer.
        ASSERT_NE(found, nullptr) << name;
        // Compares addresses: both spellings must lead to the one class record that the C++ type
        // itself leads to.
        EXPECT_EQ(found, Common::FindClass(*type)) << name;
    }
}

// Scene data survives the stored object image with its polymorphic descriptions, and a
// field left out of the data keeps its constructor default.
TEST(SceneTypesTest, SceneDataRoundTripsThroughTheObjectImage) {
    RegisterScene2DTypes();
    Scene2DData data;
    data.width = 1080;
    data.height = 1920;
    auto layer = std::make_shared<Scene2D::LayerDescription>();
    layer->name = "bg";
    layer->influence = 0.5f;
    data.layers = std::vector<std::shared_ptr<Scene2D::LayerDescription>>{layer};
    // The scale is left alone here, so that the default of 1 can be checked after reading.
    auto root = std::make_shared<TransformNode::Description>();
    root->id = "root";
    root->x = 10;
    auto variants = std::make_shared<Scene2DNodes::VariantsNode::Description>();
    variants->id = "face";
    variants->name = "mood";
    variants->values->insert_or_assign("happy", std::make_shared<TransformNode::Description>());
    root->AddChild(variants);
    auto sequence = std::make_shared<Scene2DNodes::SequenceNode::Description>();
    sequence->id = "blink";
    sequence->AddFrame(std::make_shared<TransformNode::Description>(), 0.25f);
    sequence->loop = false;
    // The list holds two kinds of description through base pointers, and a third kind sits below
    // root, so reading has to restore the derived types.
    data.descriptions = Scene2D::DescriptionList{root, sequence};

    auto bytes = Common::BinarySerializer::Serialize(data);
    ASSERT_TRUE(bytes.has_value());
    auto back = Common::BinarySerializer::Deserialize<Scene2DData>(*bytes).value();
    ASSERT_TRUE(back);
    // Comparing the JSON images covers the whole tree in one step, without an equality operator on
    // every record.
    EXPECT_EQ(Common::ToJson(*back), Common::ToJson(data));
    // The casts succeed only if the objects came back as their derived types, at the top level and
    // one level down.
    auto readRoot = std::dynamic_pointer_cast<TransformNode::Description>(back->descriptions->at(0));
    ASSERT_TRUE(readRoot);
    EXPECT_EQ(readRoot->scale, 1.0f);
    ASSERT_TRUE(std::dynamic_pointer_cast<Scene2DNodes::VariantsNode::Description>(readRoot->children->at(0)));
}

// Scene data stored under its older name reads as today's record.
TEST(SceneTypesTest, TheOlderStoredNameOfTheSceneDataMakesTodaysRecord) {
    const Common::ContentLoader loader(SceneContentTypes());
    // Asks the resolver directly, without reading any stored data. The second check shows that it
    // does not accept just any name.
    const auto made = loader.SceneDataOptions().typeResolver(Common::ContentLoader::kOldScene2DDataName);
    EXPECT_TRUE(made.As<Scene2DData>());
    EXPECT_FALSE(loader.SceneDataOptions().typeResolver("Taleweave.Player.DramaApp.Other"));
}

}  // namespace
}  // namespace Taleweave::Player
