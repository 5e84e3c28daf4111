/*
 * Checks how a variants description picks its one child and how an anchor reports where it stands
 * in the world. The node types are components of the scene's types object, and the tests call
 * their Expand and Create directly, with null resources, so no scene walk is involved. Nodes are
 * built under a top node tied to a SceneWorld, which each test gets anew.
 */
#include "player/scene/variants_node.h"

#include <gtest/gtest.h>

#include "player/scene/anchor_node.h"
#include "player/scene/testing/scene_test_support.h"

namespace Taleweave::Player {
namespace {

using Scene2DNodes::AnchorNode;
using Scene2DNodes::TransformNodeInstance;
using Scene2DNodes::VariantsNode;
using Testing::SceneWorld;

TEST(VariantsNodeTest, ExpandSelectsTheVariantOfTheExactValue) {
    SceneWorld scene;
    VariantsNode& type = *scene.TypesObject().GetComponent<VariantsNode>();
    auto description = std::make_shared<VariantsNode::Description>();
    description->name = "mood";
    auto happy = Testing::MakeLeaf("happy", "fg");
    auto sad = Testing::MakeLeaf("sad", "fg");
    description->values->insert_or_assign("happy", happy);
    description->values->insert_or_assign("sad", sad);

    // A case without `variables` passes a null pointer to Expand, and a null `selected` means that
    // no result is expected.
    struct Case {
        const char* name;
        std::optional<Scene2D::Variables> variables;
        Scene2D::DescriptionPtr selected;
    };
    const Case cases[] = {
        {"no variables", std::nullopt, nullptr},
        {"variable missing", Scene2D::Variables{{"other", "happy"}}, nullptr},
        {"empty value", Scene2D::Variables{{"mood", ""}}, nullptr},
        {"unknown value", Scene2D::Variables{{"mood", "angry"}}, nullptr},
        {"other letter case", Scene2D::Variables{{"mood", "Happy"}}, nullptr},
        {"happy", Scene2D::Variables{{"mood", "happy"}}, happy},
        {"sad", Scene2D::Variables{{"mood", "sad"}, {"other", "x"}}, sad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = type.Expand(description, c.variables ? &*c.variables : nullptr);
        if (!c.selected) {
            EXPECT_FALSE(result.has_value());
        } else {
            ASSERT_TRUE(result.has_value());
            // The list holds pointers, so this asks for the very description put into the map, not
            // for an equal copy.
            EXPECT_EQ(*result, Scene2D::DescriptionList{c.selected});
        }
    }
    // With the map itself absent, even the value that matched above selects nothing.
    description->values.reset();
    Scene2D::Variables happyVars{{"mood", "happy"}};
    EXPECT_FALSE(type.Expand(description, &happyVars).has_value());
    // A leaf is a description of another type, and Expand must answer none instead of reading it
    // as variants.
    EXPECT_FALSE(type.Expand(happy, &happyVars).has_value());
}

TEST(VariantsNodeTest, CreateMakesAPlainGroupNode) {
    SceneWorld scene;
    VariantsNode& type = *scene.TypesObject().GetComponent<VariantsNode>();
    auto top = Testing::TopNode("top", scene.World());
    auto description = std::make_shared<VariantsNode::Description>();
    description->id = "face";
    auto node = type.Create(nullptr, description, top);
    ASSERT_TRUE(node);
    // typeid on a reference gives the node's dynamic type, which must match exactly: a class
    // derived from TransformNodeInstance would fail here, while a dynamic cast would let it pass.
    const Scene2D::Node& made = *node;
    EXPECT_EQ(typeid(made), typeid(TransformNodeInstance));
    EXPECT_EQ(node->rid, Scene2D::Node::GetRid("face", false));
    EXPECT_EQ(top->Children().back(), node);
}

class AnchorNodeTest : public ::testing::Test {
protected:
    // Must stay the first member: type_ and top_ are initialized from it, in declaration order.
    SceneWorld scene_;
    AnchorNode& type_ = *scene_.TypesObject().GetComponent<AnchorNode>();
    std::shared_ptr<TransformNodeInstance> top_ = Testing::TopNode("top", scene_.World());
};

TEST_F(AnchorNodeTest, ReportsItsWorldPositionAndScaleUnderAMovedParent) {
    auto parent = TransformNodeInstance::Create("parent", top_);
    parent->SetPosition({100, 50});
    parent->SetScale(2);
    parent->SetFlip(true);
    auto description = std::make_shared<AnchorNode::Description>();
    description->id = "hand";
    description->layer = "fg";
    description->x = 10;
    description->y = 5;
    description->scale = 1.5f;
    auto anchor = std::dynamic_pointer_cast<AnchorNode::Node>(type_.Create(nullptr, description, parent));
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->AnchorLayer(), "fg");
    // y is not mirrored: 50 + 2 x 5 = 60.
    EXPECT_EQ(anchor->AnchorPosition(), (Platform::Vector2{80, 60}));  // mirrored x: 100 - 2 x 10
    // Parent scale 2 times own scale 1.5; the flip does not turn the sign.
    EXPECT_FLOAT_EQ(anchor->AnchorScale(), 3.0f);
    EXPECT_EQ(anchor->Scale(), 1.5f);
    EXPECT_FALSE(type_.Expand(description, nullptr).has_value());
}

// A top node that answers only for the layer "fg", like the scene's camera node.
class OneLayerTop final : public TransformNodeInstance {
public:
    OneLayerTop() : TransformNodeInstance("top2", nullptr) {}
    SceneTransform* GetOrAdd(const std::string& layer) override {
        return layer == "fg" ? TransformNodeInstance::GetOrAdd(layer) : nullptr;
    }
};

TEST_F(AnchorNodeTest, AnUnreachableLayerGivesNoNodeButLeavesTheChild) {
    // Built by hand and then attached, because TransformNodeInstance::Create takes only a name and
    // a parent and could not supply the overriding class.
    auto limited = TransformNodeInstance::Attach(std::make_shared<OneLayerTop>(), nullptr);
    limited->SetTopWorld(&scene_.World());
    auto description = std::make_shared<AnchorNode::Description>();
    description->id = "lost";
    description->layer = "nowhere";
    EXPECT_EQ(type_.Create(nullptr, description, limited), nullptr);
    // Create answered null after the node had been attached; this check also guards the index
    // below.
    ASSERT_EQ(limited->Children().size(), 1u);
    auto orphan = std::dynamic_pointer_cast<AnchorNode::Node>(limited->Children()[0]);
    ASSERT_TRUE(orphan);
    // Without a transform for its layer the anchor reports the origin and scale 1.
    EXPECT_EQ(orphan->AnchorPosition(), (Platform::Vector2{0, 0}));
    EXPECT_EQ(orphan->AnchorScale(), 1.0f);
    EXPECT_EQ(type_.Create(nullptr, Testing::MakeLeaf("x", "fg"), limited), nullptr);
}

}  // namespace
}  // namespace Taleweave::Player
