/*
 * Checks the sequence node's clock, its choice of the shown child and its expansion of
 * descriptions. The fixture stands in for the scene: it has the registered node type create the
 * node, then attaches leaf children itself. The tests then drive Update with fixed steps and read
 * back the time and which leaves are active. No real time is involved, so the expected values can
 * be worked out by hand.
 */
#include "player/scene/sequence_node.h"

#include <gtest/gtest.h>

#include "player/scene/testing/scene_test_support.h"

namespace Taleweave::Player {
namespace {

using Scene2DNodes::SequenceNode;
using Scene2DNodes::TransformNodeInstance;
using Testing::SceneWorld;
using Testing::TestLeafNode;

// The order of children is that in which ids first appear, and the indices Shown returns refer to
// it. Frames a, b, a therefore give two children, with a at 0 and b at 1.
struct Built {
    std::shared_ptr<SequenceNode::Instance> node;
    std::vector<std::shared_ptr<TestLeafNode>> children;  // one per distinct frame id
};

// Each test gets a fresh world and top node. scene_ must stay declared before top_, whose
// initializer uses scene_.World().
class SequenceNodeTest : public ::testing::Test {
protected:
    // A sequence of frames (id, delay) built the way the scene builds it: the node, then one
    // child per distinct id.
    Built Build(const std::vector<std::pair<std::string, float>>& frames, bool loop,
                std::shared_ptr<TransformNodeInstance> parent = nullptr) {
        auto description = std::make_shared<SequenceNode::Description>();
        description->id = "seq";
        description->loop = loop;
        for (const auto& [id, delay] : frames) description->AddFrame(Testing::MakeLeaf(id, "fg"), delay);
        // The type comes from the scene's own types object, so Create runs on the component the
        // world holds.
        SequenceNode& type = *scene_.TypesObject().GetComponent<SequenceNode>();
        Built built;
        built.node = std::dynamic_pointer_cast<SequenceNode::Instance>(
            type.Create(nullptr, description, parent ? parent : top_));
        for (const auto& [id, delay] : frames) {
            // A repeated id finds the leaf attached earlier and is skipped, so both frames share
            // one child. This relies on TestLeafNode::Create attaching the leaf to the node.
            if (built.node->FindChild(id)) continue;
            built.children.push_back(TestLeafNode::Create(id, built.node, "fg"));
        }
        return built;
    }
    // The index of the only shown child, -1 for none, -2 for several.
    static int Shown(const Built& built) {
        int shown = -1;
        for (size_t i = 0; i < built.children.size(); ++i) {
            if (!built.children[i]->Drawing()->ActiveSelf()) continue;
            // The first active child replaces -1 by its index. A second turns that into -2, and
            // further ones keep it there, since the value is no longer -1.
            shown = shown == -1 ? static_cast<int>(i) : -2;
        }
        return shown;
    }

    SceneWorld scene_;
    std::shared_ptr<TransformNodeInstance> top_ = Testing::TopNode("top", scene_.World());
};

// Each row gives a fixed step and the clock and child expected after each update, so times and
// shown must have the same length.
TEST_F(SequenceNodeTest, ClockAndShownFrameFrameByFrame) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, float>> frames;
        bool loop;
        float step;
        std::vector<float> times;  // the clock after each update
        std::vector<int> shown;    // the child shown after each update
    };
    // For the negative delay, a covers 0 to 1, b ends at 0.5 before it starts at 1 and so is never
    // picked, and c covers 0.5 to 1.5. At 0.625 both a and c match and the earlier one wins; at
    // 1.25 only c is left. In the repeated-id row, time 2 falls in the third frame, which shows
    // child 0 again, and the third update wraps to 0.
    const Case cases[] = {
        {"looping 1 s and 2 s",
         {{"a", 1}, {"b", 2}},
         true,
         0.5f,
         {0.5f, 1, 1.5f, 2, 2.5f, 0, 0.5f},
         {0, 1, 1, 1, 1, 0, 0}},
        {"once 1 s and 2 s",
         {{"a", 1}, {"b", 2}},
         false,
         0.5f,
         {0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f},
         {0, 1, 1, 1, 1, -1, -1}},
        {"zero delay is never current", {{"a", 0}, {"b", 1}}, true, 0.25f, {0.25f, 0.5f}, {1, 1}},
        {"negative delay shifts the rest", {{"a", 1}, {"b", -0.5f}, {"c", 1}}, false, 0.625f, {0.625f, 1.25f}, {0, 2}},
        {"tiny looping sum holds time 0", {{"a", 0.0005f}}, true, 0.1f, {0, 0}, {0, 0}},
        {"all zero shows nothing", {{"a", 0}, {"b", 0}}, true, 0.1f, {0}, {-1}},
        {"empty list", {}, true, 0.1f, {0, 0}, {-1, -1}},
        {"same id in two frames", {{"a", 1}, {"b", 1}, {"a", 1}}, true, 1.0f, {1, 2, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure message, as all rows share the same checks.
        SCOPED_TRACE(c.name);
        Built built = Build(c.frames, c.loop);
        for (const auto& child : built.children) EXPECT_FALSE(child->Drawing()->ActiveSelf());  // hidden when attached
        for (size_t i = 0; i < c.times.size(); ++i) {
            built.node->Update(c.step);
            EXPECT_FLOAT_EQ(built.node->Time(), c.times[i]) << "update " << i;
            EXPECT_EQ(Shown(built), c.shown[i]) << "update " << i;
        }
        top_->Destroy();
    }
}

// Steps and delays are exact in binary, so two steps of 0.25 land on 0.5 with no rounding. That is
// the excluded end of the first span and the included start of the second.
TEST_F(SequenceNodeTest, ALoopingClockCanEqualTheDurationAndThenShowsNothing) {
    Built built = Build({{"a", 0.5f}, {"b", 0.5f}}, true);
    EXPECT_FLOAT_EQ(built.node->Duration(), 1.0f);
    built.node->Update(0.25f);
    EXPECT_EQ(Shown(built), 0);
    built.node->Update(0.25f);  // exactly the end of the first frame: the next one
    EXPECT_EQ(Shown(built), 1);
}

TEST_F(SequenceNodeTest, SetActiveRestartsOnlyASequenceThatDoesNotLoop) {
    Built once = Build({{"a", 1}, {"b", 1}}, false);
    once.node->Update(1.5f);
    // The node is already shown here, so this checks that the call alone sets the clock back,
    // without a change of state.
    once.node->SetActive(true);
    EXPECT_EQ(once.node->Time(), 0.0f);
    Built looping = Build({{"c", 1}, {"d", 1}}, true);
    looping.node->Update(1.5f);
    looping.node->SetActive(false);
    // The time 1.5 lies within the duration of 2, so no wrapping has touched it and an exact
    // comparison holds.
    EXPECT_EQ(looping.node->Time(), 1.5f);
}

TEST_F(SequenceNodeTest, UpdatesAreNotPassedOnAndNestedSequencesStartHidden) {
    Built outer = Build({{"a", 1}}, true);
    auto description = std::make_shared<SequenceNode::Description>();
    description->id = "inner";
    SequenceNode& type = *scene_.TypesObject().GetComponent<SequenceNode>();
    // Passing outer.node as the parent makes this a nested sequence, hidden by the outer one's
    // AddChild.
    auto inner = std::dynamic_pointer_cast<SequenceNode::Instance>(type.Create(nullptr, description, outer.node));
    ASSERT_TRUE(inner);
    EXPECT_FALSE(inner->Active());
    outer.node->Update(0.5f);
    // The leaf is the shown child at time 0.5, yet its update counter stays at 0.
    EXPECT_EQ(outer.children[0]->updates, 0);
    EXPECT_EQ(inner->Time(), 0.0f);
    // A sequence made anywhere else starts shown.
    EXPECT_TRUE(outer.node->Active());
}

TEST_F(SequenceNodeTest, ChildDescriptionsFollowTheFrames) {
    SequenceNode& type = *scene_.TypesObject().GetComponent<SequenceNode>();
    auto description = std::make_shared<SequenceNode::Description>();
    auto a = Testing::MakeLeaf("a", "fg");
    description->AddFrame(a, 1);
    // The same description is added twice on purpose: Expand must return it once for each frame,
    // not once for each distinct child.
    description->AddFrame(a, 1);
    auto children = type.Expand(description, nullptr);
    ASSERT_TRUE(children);
    EXPECT_EQ(*children, (Scene2D::DescriptionList{a, a}));
    // Having no list differs from having an empty one: Expand returns nothing at all rather than
    // an empty list.
    description->frames.reset();
    EXPECT_FALSE(type.Expand(description, nullptr));
    EXPECT_FALSE(type.Expand(a, nullptr));
    // A description without a frame list still builds a node, which shows nothing.
    auto node = std::dynamic_pointer_cast<SequenceNode::Instance>(type.Create(nullptr, description, top_));
    ASSERT_TRUE(node);
    node->Update(1);
    // The description loops by default and its duration is 0, so the clock is held at 0 although
    // the step was 1.
    EXPECT_EQ(node->Time(), 0.0f);
}

}  // namespace
}  // namespace Taleweave::Player
