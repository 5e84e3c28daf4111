/*
 * Builds small trees under a top node and checks what reaches the engine transforms and the
 * leaves. Helper nodes change the tree from inside their own Update, to pin down which changes
 * raise an error and how long a removed node lives. Random trees are then run twice, through
 * Update with its plans and through ReferenceUpdate, a plain recursive walk, and must give the
 * same log and the same errors. The last cases go through the TransformNode component and its
 * registration.
 */
#include "player/scene/transform_node.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "player/scene/testing/scene_test_support.h"

namespace Taleweave::Player {
namespace {

using Platform::Vector3;
using Scene2DNodes::TransformNode;
using Scene2DNodes::TransformNodeInstance;
using Testing::SceneWorld;
using Testing::TestLeafNode;

class TransformNodeTest : public ::testing::Test {
protected:
    // Declared before `top_`, which is built from its world and keeps a plain pointer to it, so
    // the world is also destroyed after the node.
    SceneWorld scene_;
    std::shared_ptr<TransformNodeInstance> top_ = Testing::TopNode("top", scene_.World());
};

TEST_F(TransformNodeTest, ATopNodeMakesItsLayerTransformsInTheWorldItWasGivenAndNoneWithout) {
    SceneTransform* t = top_->GetOrAdd("fg");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(&t->GetWorld(), &scene_.World());
    // Neither a parent nor a world: the child's request climbs to this node, fails there, and
    // comes back as none.
    auto lone = TransformNodeInstance::Create("lone", nullptr);
    auto child = TransformNodeInstance::Create("child", lone);
    EXPECT_EQ(child->GetOrAdd("fg"), nullptr);
    EXPECT_EQ(lone->GetOrAdd("fg"), nullptr);
}

TEST_F(TransformNodeTest, LayerTransformsAreMadeOnceAndUpTheChain) {
    auto child = TransformNodeInstance::Create("child", top_);
    auto grandchild = TransformNodeInstance::Create("grandchild", child);
    EXPECT_EQ(grandchild->GetOrAdd(""), nullptr);

    // A single request at the bottom makes three transforms, for top, child and grandchild, linked
    // in the same order as the nodes.
    SceneTransform* g = grandchild->GetOrAdd("fg");
    ASSERT_NE(g, nullptr);
    // The second request must find the stored entry; a new transform would have another address.
    EXPECT_EQ(grandchild->GetOrAdd("fg"), g);
    SceneTransform* c = child->FindLayerTransform("fg");
    SceneTransform* t = top_->FindLayerTransform("fg");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(g->Parent(), c);
    EXPECT_EQ(c->Parent(), t);
    EXPECT_EQ(t->Parent(), nullptr);
    EXPECT_EQ(child->FindLayerTransform("bg"), nullptr);  // never made by a lookup
}

TEST_F(TransformNodeTest, NewLayerTransformStartsWithTheNodesValues) {
    // No layer exists yet, so these calls only change the node's own values, which GetOrAdd must
    // then hand to the new transform.
    top_->SetX(3);
    top_->SetRotation(30);
    top_->SetScale(2);
    top_->SetFlip(true);
    top_->SetActive(false);
    SceneTransform* t = top_->GetOrAdd("fg");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->LocalPosition(), (Vector3{3, 0, 0}));
    EXPECT_EQ(t->LocalEulerAngles(), (Vector3{0, 0, 30}));
    // Scale 2 mirrored: x is negated, y keeps the size that Scale() reads, z stays 1.
    EXPECT_EQ(t->LocalScale(), (Vector3{-2, 2, 1}));
    EXPECT_FALSE(t->ActiveSelf());
    EXPECT_EQ(top_->Scale(), 2.0f);
}

TEST_F(TransformNodeTest, SettersApplyToEveryLayerTransform) {
    // Two layers made before the setters run, so the values arrive by being pushed and not as
    // starting values.
    SceneTransform* a = top_->GetOrAdd("a");
    SceneTransform* b = top_->GetOrAdd("b");
    top_->SetPosition({4, 5});
    top_->SetZ(-3);
    top_->SetScale(2);
    top_->SetFlip(true);
    for (SceneTransform* t : {a, b}) {
        EXPECT_EQ(t->LocalPosition(), (Vector3{4, 5, -3}));
        EXPECT_EQ(t->LocalScale(), (Vector3{-2, 2, 1}));
    }
    top_->ResetTransform();
    // The reset clears x and y but leaves z, so both layers end at (0, 0, -3).
    EXPECT_EQ(top_->Z(), -3.0f);
    for (SceneTransform* t : {a, b}) {
        EXPECT_EQ(t->LocalPosition(), (Vector3{0, 0, -3}));
        EXPECT_EQ(t->LocalEulerAngles(), (Vector3{0, 0, 0}));
        EXPECT_EQ(t->LocalScale(), (Vector3{1, 1, 1}));
    }
    EXPECT_FALSE(top_->Flip());
}

TEST_F(TransformNodeTest, RootIsTheNodeBelowTheTop) {
    auto child = TransformNodeInstance::Create("child", top_);
    auto grandchild = TransformNodeInstance::Create("grandchild", child);
    auto deeper = TransformNodeInstance::Create("deeper", grandchild);
    // The top has no parent and answers with itself, as does the child directly below it; the two
    // deeper nodes climb until the next parent up is the top.
    EXPECT_EQ(top_->Root(), top_);
    EXPECT_EQ(child->Root(), child);
    EXPECT_EQ(grandchild->Root(), child);
    EXPECT_EQ(deeper->Root(), child);
}

TEST_F(TransformNodeTest, FindNodeAndFindChildCompareIdNumbers) {
    auto a = TransformNodeInstance::Create("a", top_);
    auto leaf = TestLeafNode::Create("leaf", a, "fg");
    // Two nodes with one id share one id number, so the place in the tree decides which of them a
    // search finds.
    auto twin1 = TransformNodeInstance::Create("twin", a);
    auto twin2 = TransformNodeInstance::Create("twin", top_);
    ASSERT_TRUE(leaf);

    EXPECT_EQ(top_->FindNode("top"), top_);
    EXPECT_EQ(top_->FindNode("leaf"), leaf);
    EXPECT_EQ(top_->FindNode("twin"), twin1);  // depth first: a's subtree before top's later child
    EXPECT_EQ(top_->FindChild("twin"), twin2);
    EXPECT_EQ(top_->FindChild("leaf"), nullptr);  // grandchildren are not searched
    // Noted before the failing lookups, to show that asking for an unknown id does not enter it in
    // the table.
    const size_t tableSize = Scene2D::Node::RidTableSize();
    EXPECT_EQ(top_->FindNode("never"), nullptr);
    EXPECT_EQ(top_->FindChild("never"), nullptr);
    EXPECT_EQ(top_->FindNode(""), nullptr);
    EXPECT_EQ(Scene2D::Node::RidTableSize(), tableSize);
}

TEST_F(TransformNodeTest, UpdateStopsAtInactiveNodesButOtherCallsPassThrough) {
    auto group = TransformNodeInstance::Create("group", top_);
    auto leaf = TestLeafNode::Create("leaf", group, "fg");
    group->SetActive(false);
    // Makes a plan that leaves the hidden group's children out, which matters for the second
    // Update below.
    top_->Update(0.5f);
    EXPECT_EQ(leaf->updates, 0);
    // The group is still hidden here: only Update stops at it, while variables, animations and
    // colours go through to the leaf.
    Scene2D::Variables vars{{"mood", "happy"}};
    top_->SetVariables(vars);
    top_->Animate("wave", 0.25f);
    top_->SetLayerColor("fg", {0.5f, 0.5f, 0.5f, 1.0f}, 0.0f);
    EXPECT_EQ(leaf->variables, vars);
    ASSERT_EQ(leaf->animations.size(), 1u);
    EXPECT_EQ(leaf->animations[0].second, 0.25f);
    ASSERT_TRUE(leaf->color.has_value());
    EXPECT_EQ(leaf->saturationValue, 0.0f);
    // Must make the plan of the first Update stale. If it did not, the next Update would follow a
    // plan without the leaf and the count would stay at 0.
    group->SetActive(true);
    top_->Update(0.5f);
    EXPECT_EQ(leaf->updates, 1);
}

TEST_F(TransformNodeTest, BoundsAndLayersAggregateTheChildren) {
    Platform::Bounds box;
    EXPECT_FALSE(top_->GetBounds(box));
    EXPECT_FALSE(top_->GetLayers().has_value());
    auto group = TransformNodeInstance::Create("group", top_);
    EXPECT_FALSE(top_->GetBounds(box));  // a child without drawing reports nothing
    EXPECT_FALSE(top_->GetLayers().has_value());

    auto a = TestLeafNode::Create("a", top_, "a", 2, 2);
    auto b = TestLeafNode::Create("b", group, "b", 1, 1);
    auto c = TestLeafNode::Create("c", group, "c", 1, 1);
    // Moves b and c to x 10 to 11 and y 0 to 1, while a covers 0 to 2 both ways. The union
    // therefore runs from (0, 0) to (11, 2).
    group->SetX(10);
    ASSERT_TRUE(top_->GetBounds(box));
    EXPECT_EQ(box.Min(), (Vector3{0, 0, 0}));
    EXPECT_EQ(box.Max(), (Vector3{11, 2, 0}));
    // The group was added before a, so the names from inside it come first.
    EXPECT_EQ(top_->GetLayers(), (std::vector<std::string>{"b", "c", "a"}));
    // This point lies in b and c; the next one lies in no leaf.
    EXPECT_TRUE(top_->HitTest({10.5f, 0.5f}));
    EXPECT_FALSE(top_->HitTest({5, 5}));
}

TEST_F(TransformNodeTest, PruneKeepsListedNodesAndPrunesInsideThem) {
    auto keep = TransformNodeInstance::Create("keep", top_);
    auto inner = TestLeafNode::Create("inner", keep, "fg");
    auto innerGone = TestLeafNode::Create("innerGone", keep, "fg");
    auto gone = TransformNodeInstance::Create("gone", top_);
    auto goneLeaf = TestLeafNode::Create("goneLeaf", gone, "fg");

    // Both must be listed: keep so that it stays and is looked into, inner so that it survives
    // that look.
    top_->PruneChildren({keep->rid, inner->rid});
    ASSERT_EQ(top_->Children().size(), 1u);
    EXPECT_EQ(top_->Children()[0], keep);
    ASSERT_EQ(keep->Children().size(), 1u);
    EXPECT_EQ(keep->Children()[0], inner);
    EXPECT_EQ(innerGone->destroyed, 1);
    // Reached through its parent: gone is destroyed and passes the call on.
    EXPECT_EQ(goneLeaf->destroyed, 1);
    EXPECT_EQ(inner->destroyed, 0);

    // With nothing listed keep itself goes, and its Destroy reaches inner, which the first call
    // had spared.
    top_->PruneChildren({});
    EXPECT_TRUE(top_->Children().empty());
    EXPECT_EQ(inner->destroyed, 1);
}

TEST_F(TransformNodeTest, DestroyEmptiesTheTreeAndTheNodeStaysUsable) {
    auto child = TransformNodeInstance::Create("child", top_);
    auto leaf = TestLeafNode::Create("leaf", child, "fg");
    // Making the leaf had already created the layer up to the top, so a lookup is enough. The
    // handle lets the test see the transform die.
    Platform::Handle<SceneTransform> layer = top_->FindLayerTransform("fg");
    ASSERT_TRUE(layer);
    top_->Destroy();
    EXPECT_FALSE(top_->Active());
    EXPECT_FALSE(layer);
    EXPECT_TRUE(top_->Children().empty());
    EXPECT_EQ(leaf->destroyed, 1);
    EXPECT_EQ(top_->FindLayerTransform("fg"), nullptr);
    top_->Destroy();  // the second call destroys nothing more
    EXPECT_EQ(leaf->destroyed, 1);
    // The node can make layers again after Destroy, but they start hidden, because Destroy also
    // stored the hidden state.
    SceneTransform* again = top_->GetOrAdd("fg");
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->ActiveSelf());
}

TEST_F(TransformNodeTest, DuplicateChildEntriesReceiveEveryCallTwice) {
    auto leaf = TestLeafNode::Create("leaf", top_, "fg");
    // Create already put the leaf in the list, so this is its second entry.
    top_->AddChild(leaf);
    top_->Update(0.1f);
    EXPECT_EQ(leaf->updates, 2);
    // Takes out one entry of the two. The next Update adds 1 to the count of 2; a plan still
    // holding both entries would make it 4.
    top_->RemoveChild(leaf);
    ASSERT_EQ(top_->Children().size(), 1u);
    top_->Update(0.1f);
    EXPECT_EQ(leaf->updates, 3);
}

// A child that changes its parent's list while the parent walks it.
class MeddlingNode final : public Scene2D::Node {
public:
    // The base constructor does not add the node to the parent; the test does that through Attach.
    MeddlingNode(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent)
        : Scene2D::Node(id), parent_(parent) {}
    void Update(float) override {
        // A null entry is enough: it changes the version of the list without bringing in a node
        // that would be called.
        if (auto parent = parent_.lock()) parent->AddChild(nullptr);
    }

private:
    std::weak_ptr<TransformNodeInstance> parent_;
};

TEST_F(TransformNodeTest, ChangingTheChildrenDuringAWalkEndsItWithAnError) {
    auto meddler = TransformNodeInstance::Attach(std::make_shared<MeddlingNode>("m", top_), top_);
    // Needed for the error: the version is checked before a further child, so with the meddler as
    // the last child the walk would end quietly.
    auto after = TestLeafNode::Create("after", top_, "fg");
    // The meddler's change moves the epoch, Update passes to ResumeWalk, and its check throws
    // before it reaches the second child.
    EXPECT_THROW(top_->Update(0.1f), std::logic_error);
    EXPECT_EQ(after->updates, 0);
}

// A node that runs a hook in its Update and then tells whether it is still alive.
class HookNode final : public Scene2D::Node {
public:
    explicit HookNode(std::string_view id) : Scene2D::Node(id) {}
    void Update(float) override {
        if (onUpdate) onUpdate();
        ++updates;
        // Runs after the hook has given up the last owner, so it reads members of a node that is
        // kept alive only by the walk.
        if (aliveAfterItsHook != nullptr) *aliveAfterItsHook = !self.expired();
    }
    std::function<void()> onUpdate;
    std::weak_ptr<Scene2D::Node> self;
    // Points outside the node, which is gone by the time the test reads the answer.
    bool* aliveAfterItsHook = nullptr;
    int updates = 0;
};

TEST_F(TransformNodeTest, ANodeTakenOutOfTheTreeDuringAWalkLivesUntilTheWalkEnds) {
    // root > middle > node; the node's Update takes the last owner of itself away.
    enum class Takes { ItselfFromItsParent, ItsParentFromTheTop, ItsParentsWholeTree };
    for (const Takes takes : {Takes::ItselfFromItsParent, Takes::ItsParentFromTheTop, Takes::ItsParentsWholeTree}) {
        SCOPED_TRACE(static_cast<int>(takes));
        auto root = TransformNodeInstance::Create("root", nullptr);
        auto middle = TransformNodeInstance::Create("middle", root);
        auto node = TransformNodeInstance::Attach(std::make_shared<HookNode>("node"), middle);
        bool alive = false;
        node->self = node;
        node->aliveAfterItsHook = &alive;
        // Weak, because a shared pointer captured by the hook would itself keep the node alive and
        // hide what is tested.
        std::weak_ptr<Scene2D::Node> watchNode = node;
        std::weak_ptr<TransformNodeInstance> watchMiddle = middle;
        node->onUpdate = [&, takes] {
            // This owner ends with the hook, before the node checks whether it is still alive.
            auto m = watchMiddle.lock();
            switch (takes) {
                case Takes::ItselfFromItsParent: m->RemoveChild(watchNode.lock()); break;
                case Takes::ItsParentFromTheTop: root->RemoveChild(m); break;
                case Takes::ItsParentsWholeTree: m->Destroy(); break;
            }
        };
        // From here on the tree is the only owner of both nodes.
        node.reset();
        middle.reset();

        root->Update(0.1f);
        EXPECT_TRUE(alive);                // still there when its own Update went on
        EXPECT_TRUE(watchNode.expired());  // and freed once the walk was over
        // Middle is freed only in the case where the root drops it; in the other two it stays in
        // the root's list.
        EXPECT_EQ(watchMiddle.expired(), takes == Takes::ItsParentFromTheTop);
    }
}

// A group made on its own and then added joins the tree it is added to, with what is below it:
// its walk is the tree's walk, and what it drops meanwhile waits for that walk to end.
TEST_F(TransformNodeTest, AGroupMadeApartJoinsTheTreeItIsAddedTo) {
    auto root = TransformNodeInstance::Create("root", nullptr);
    auto apart = TransformNodeInstance::Create("apart", nullptr);
    auto inner = TransformNodeInstance::Create("inner", apart);
    auto node = TransformNodeInstance::Attach(std::make_shared<HookNode>("node"), inner);
    // Leaves a plan and an epoch that belong to the old tree, so joining has to deal with a group
    // already in use.
    apart->Update(0.1f);  // a plan made while it was a tree of its own
    root->AddChild(apart);
    bool alive = false;
    node->self = node;
    node->aliveAfterItsHook = &alive;
    std::weak_ptr<Scene2D::Node> watch = node;
    // The root's plan calls the node directly, without a walk of inner's own. Only the count
    // shared after joining tells inner that a walk is running; with a state of its own it would
    // free the node at once.
    node->onUpdate = [&] { inner->RemoveChild(watch.lock()); };
    node.reset();
    root->Update(0.1f);
    EXPECT_TRUE(alive);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(inner->Children().empty());
}

// A node that notes its updates in a shared log and may run a hook.
class LogNode final : public Scene2D::Node {
public:
    // The log is not owned and has to outlive the node's updates.
    LogNode(std::string_view id, std::vector<std::string>* log) : Scene2D::Node(id), name_(id), log_(log) {}
    void Update(float) override {
        // Logged before the hook runs, so the visit is on record whatever the hook changes.
        log_->push_back(name_);
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

// A grouping node of its own kind (walked as any other, but not one of the plain kinds).
class OwnGroup final : public TransformNodeInstance {
public:
    using TransformNodeInstance::TransformNodeInstance;
};

// The walk of Update as first written: every shown group visits its children in order and
// ends with an error when its list changed meanwhile.
void ReferenceUpdate(Scene2D::Node& node, float dt) {
    auto* group = dynamic_cast<TransformNodeInstance*>(&node);
    if (group == nullptr) return node.Update(dt);
    if (!group->Active()) return;
    // Copies the pointers, so the nodes stay alive during the loop without the parking that the
    // real walk uses.
    const TransformNodeInstance::ChildList snapshot = group->Children();
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        // Compared before each child and not after the last, so a change made by the last child
        // goes unnoticed, as it does in the real walk.
        if (group->Children() != snapshot) throw std::logic_error("changed");
        if (snapshot[i]) ReferenceUpdate(*snapshot[i], dt);
    }
}

// A random tree of groups (plain, hidden, of their own kind) and logging leaves whose hooks
// hide or show a group, add a leaf to one or take a child out of one, in the frames given.
struct RandomTree {
    std::shared_ptr<TransformNodeInstance> root;
    std::vector<std::shared_ptr<TransformNodeInstance>> groups;
    std::vector<std::shared_ptr<LogNode>> leaves;
    std::vector<std::string> log;
    int frame = 0;
    int added = 0;

    // The leaves point to `log` and the hooks capture `this`, so a tree has to stay where it was
    // built.
    explicit RandomTree(std::uint32_t seed) {
        std::uint32_t state = seed;
        const auto next = [&state](std::uint32_t n) {
            state = state * 1664525u + 1013904223u;
            // Drops the low 8 bits, which repeat soonest in a generator of this form. The same
            // seed gives the same draws in the same order, which is what makes two trees alike.
            return (state >> 8) % n;
        };
        root = TransformNodeInstance::Create("tree" + std::to_string(seed), nullptr);
        groups.push_back(root);
        for (int i = 0; i < 30; ++i) {
            // Drawn from the groups made so far. The root is always among them, so the range is at
            // least 1 and the remainder is defined.
            auto parent = groups[next(static_cast<std::uint32_t>(groups.size()))];
            const std::string id = "n" + std::to_string(seed) + "." + std::to_string(i);
            // 0 makes a plain group, 1 a group of its own kind, 2 and 3 a leaf, so about half of
            // the nodes are leaves.
            switch (next(4)) {
                case 0:
                    groups.push_back(TransformNodeInstance::Create(id, parent));
                    // About one plain group in four starts hidden, which lets a hook show it
                    // later.
                    if (next(4) == 0) groups.back()->SetActive(false);
                    break;
                case 1:
                    groups.push_back(TransformNodeInstance::Attach(std::make_shared<OwnGroup>(id, parent), parent));
                    break;
                default:
                    leaves.push_back(TransformNodeInstance::Attach(std::make_shared<LogNode>(id, &log), parent));
                    break;
            }
        }
        for (const auto& leaf : leaves) {
            // About one leaf in three gets a hook.
            if (next(3) != 0) continue;
            // Frames 0 to 3. The test runs six, so frames 4 and 5 show whether the plans settle
            // after the last change.
            const int when = static_cast<int>(next(4));
            const std::uint32_t what = next(3);
            const std::size_t which = next(static_cast<std::uint32_t>(groups.size()));
            // Holds the index of the group and not a reference, and `done` is the hook's own flag,
            // so a hook acts at most once.
            leaf->onUpdate = [this, when, what, which, done = false]() mutable {
                if (done || frame != when) return;
                done = true;
                TransformNodeInstance& group = *groups[which];
                if (what == 0) {
                    // This may hit the root. The frame under way still runs on, but later ones
                    // visit nothing unless another hook shows the root again in the same frame.
                    group.SetActive(!group.Active());
                } else if (what == 1) {
                    const std::string id = "added" + std::to_string(++added);
                    // Goes to the end of the group's list and has no hook of its own. If a walk is
                    // in that list and has children left, this must raise the error in both trees.
                    leaves.push_back(TransformNodeInstance::Attach(std::make_shared<LogNode>(id, &log), groups[which]));
                } else if (!group.Children().empty()) {
                    // The child stays owned by `groups` or `leaves`, so this tests the order of
                    // visits and the errors, not lifetimes. A removed group may still be changed
                    // by a later hook.
                    group.RemoveChild(group.Children().front());
                }
            };
        }
    }
};

TEST_F(TransformNodeTest, UpdateVisitsWhatTheWalkAsFirstWrittenVisits) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        RandomTree planned(seed);
        // Built from the same seed, so names, shape and hooks match, while each tree has its own
        // nodes and log.
        RandomTree reference(seed);
        for (int frame = 0; frame < 6; ++frame) {
            planned.frame = reference.frame = frame;
            bool plannedThrew = false;
            bool referenceThrew = false;
            // An error ends the frame but not the test: the next frame starts from the tree as the
            // hooks left it, and both sides have to agree on that too.
            try {
                planned.root->Update(0.1f);
            } catch (const std::logic_error&) {
                plannedThrew = true;
            }
            try {
                ReferenceUpdate(*reference.root, 0.1f);
            } catch (const std::logic_error&) {
                referenceThrew = true;
            }
            ASSERT_EQ(plannedThrew, referenceThrew) << frame;
            // The logs are not cleared between frames, so this compares the whole history. It
            // stops at the first difference, since all later frames would differ as well.
            ASSERT_EQ(planned.log, reference.log) << frame;
        }
    }
}

TEST_F(TransformNodeTest, TheFactoryBuildsFromDescriptions) {
    TransformNode& type = *scene_.TypesObject().GetComponent<TransformNode>();
    auto description = Testing::MakeTransform("t", 1, 2, 3);
    // Create needs no resource source for a grouping node, hence the null.
    auto node = std::dynamic_pointer_cast<TransformNodeInstance>(type.Create(nullptr, description, top_));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->Position(), (Platform::Vector2{1, 2}));
    EXPECT_EQ(node->Scale(), 3.0f);
    // The factory also attaches: the new node is the last child of the parent it was given.
    EXPECT_EQ(top_->Children().back(), node);
    // No list yet, so there is nothing to expand; after AddChild has made one, the same call gives
    // one entry.
    EXPECT_FALSE(type.Expand(description, nullptr).has_value());
    description->AddChild(Testing::MakeLeaf("l", "fg"));
    EXPECT_EQ(type.Expand(description, nullptr)->size(), 1u);
    // A description of another kind is declined with null, and Expand likewise gives none.
    EXPECT_EQ(type.Create(nullptr, Testing::MakeLeaf("x", "fg"), top_), nullptr);
    EXPECT_FALSE(type.Expand(Testing::MakeLeaf("x", "fg"), nullptr).has_value());
}

TEST_F(TransformNodeTest, TheFirstRegistrationOfADescriptionTypeStays) {
    TransformNode& first = *scene_.TypesObject().GetComponent<TransformNode>();
    auto& other = scene_.World().CreateObject("second");
    // A second component of the same kind, enabled while the first is registered: the lookup must
    // go on answering with the first.
    TransformNode& second = other.AddComponent<TransformNode>();
    TransformNode::Description description;
    EXPECT_EQ(Scene2D::FindNodeType(&description), &first);
    other.SetActive(false);  // the second unregisters, which leaves the first in place
    EXPECT_EQ(Scene2D::FindNodeType(&description), &first);
    (void)second;
    // The exact class is looked up: a subclass of a registered description has no type.
    struct Derived : TransformNode::Description {};
    Derived derived;
    EXPECT_EQ(Scene2D::FindNodeType(&derived), nullptr);
}

}  // namespace
}  // namespace Taleweave::Player
