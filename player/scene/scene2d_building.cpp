// Scene2D: building node trees from descriptions, depths inside an object, and the
// comparison of descriptions for live updates.

#include <exception>
#include <typeinfo>

#include "common/reflect/json_image.h"
#include "platform/core/log.h"
#include "platform/core/type_dispatch.h"
#include "player/scene/anchor_node.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/scene2d.h"
#include "player/scene/transform_node.h"
#include "player/scene/variants_node.h"

namespace Taleweave::Player {

using Scene2DNodes::AnchorNode;
using Scene2DNodes::TransformNode;
using Scene2DNodes::TransformNodeInstance;
using Scene2DNodes::VariantsNode;

// Builds or refreshes the tree under `parent`. It can be called again on the same tree, as
// SetObjectVarsStep does after a change of variables: nodes that exist are reused by id and the
// rest are created.
void Scene2D::CreateNodes(IResourceSource* resources, const DescriptionPtr& description,
                          const std::shared_ptr<TransformNodeInstance>& parent, const Variables& variables) {
    CreateNodesAt(resources, description, parent, variables, 0);
}

void Scene2D::CreateNodesAt(IResourceSource* resources, const DescriptionPtr& description,
                            const std::shared_ptr<TransformNodeInstance>& parent, const Variables& variables,
                            int depth) {
    // Bounds the recursion, so descriptions that contain one another cannot recurse without end.
    // Depth 0 is the top description and depth kMaxDescriptionDepth is still built.
    if (depth > kMaxDescriptionDepth) return;
    try {
        INodeType* type = FindNodeType(description.get());
        if (type == nullptr || !parent) return;
        std::shared_ptr<Node> node = parent->FindChild(description->id);
        if (node) {
            // A node found by id is only switched on again; its own description is not applied
            // anew. AddObjectStep therefore destroys the object first when its description has
            // changed.
            node->SetActive(true);
        } else {
            node = type->Create(resources, description, parent);
            if (!node) return;
        }
        auto group = std::dynamic_pointer_cast<TransformNodeInstance>(node);
        if (!group) return;
        // All children go off first, and the recursion below switches on those that the current
        // variables expand to. When a variable changes the choice from A to B, A stays in the tree
        // but inactive, and choosing A again reuses it. The loop walks a copy of the child list.
        for (const auto& child : TransformNodeInstance::ChildList(group->Children())) {
            if (child) child->SetActive(false);
        }
        const auto children = type->Expand(description, &variables);
        // A description without children ends here, after any old children have been switched off.
        if (!children) return;
        for (const auto& child : *children) CreateNodesAt(resources, child, group, variables, depth + 1);
    } catch (const std::exception& e) {
        // a failing description is skipped with its subtree; its siblings are still built
        Platform::ProcessLog().Debug("Scene2D: description " + (description ? description->id : std::string()) +
                                     " is not built, nor anything below it (" + e.what() + ")");
    }
}

void Scene2D::Preload(IResourcePreloader* preloader, std::set<int>* indices, const DescriptionPtr& description,
                      const Variables& variables) {
    PreloadAt(preloader, indices, description, variables, 0);
}

// Follows the same expansion as CreateNodesAt, but on descriptions alone. Either output may be
// null: without `indices` nothing is recorded, without `preloader` nothing is requested.
void Scene2D::PreloadAt(IResourcePreloader* preloader, std::set<int>* indices, const DescriptionPtr& description,
                        const Variables& variables, int depth) {
    if (depth > kMaxDescriptionDepth) return;
    INodeType* type = FindNodeType(description.get());
    if (type == nullptr) return;
    if (indices != nullptr) {
        const int rid = Node::GetRid(description->id, true);
        // Negative indices are left out, so PruneChildren receives only valid ones.
        if (rid >= 0) indices->insert(rid);
    }
    if (preloader != nullptr) type->Preload(*preloader, description);
    const auto children = type->Expand(description, &variables);
    if (!children) return;
    for (const auto& child : *children) PreloadAt(preloader, indices, child, variables, depth + 1);
}

namespace {

// Gathers the leaves of the tree depth first, in child order. Groups are entered but not listed
// themselves, since only the other nodes receive a depth.
void CollectDrawingNodes(const TransformNodeInstance& node, std::vector<std::shared_ptr<Scene2D::Node>>& out,
                         int depth) {
    if (depth > Scene2D::kMaxDescriptionDepth) return;
    for (const auto& child : node.Children()) {
        if (!child) continue;
        if (const auto* group = dynamic_cast<const TransformNodeInstance*>(child.get())) {
            CollectDrawingNodes(*group, out, depth + 1);
        } else {
            out.push_back(child);
        }
    }
}

}  // namespace

// Spreads the leaves over one object's share of depth. With spacing 1 and four leaves the step is
// -0.25 and they get z 0, -0.25, -0.5 and -0.75; the last always stops short of -spacing, so the
// share is not exceeded. It must run again whenever nodes were added, because the step depends on
// their number.
void Scene2D::UpdateZORder(const std::shared_ptr<TransformNodeInstance>& node, float spacing) {
    if (!node) return;
    std::vector<std::shared_ptr<Node>> drawing;
    CollectDrawingNodes(*node, drawing, 0);
    // Also keeps the division below from having a zero divisor.
    if (drawing.empty()) return;
    const float step = -spacing / static_cast<float>(drawing.size());
    for (size_t j = 0; j < drawing.size(); ++j) drawing[j]->SetZ(step * static_cast<float>(j));
}

bool Scene2D::IsEqual(const NodeDescription* a, const NodeDescription* b) {
    // Two nulls are equal and one null is not; past this line both pointers can be dereferenced by
    // typeid.
    if (a == nullptr || b == nullptr) return a == b;
    if (typeid(*a) != typeid(*b)) return false;
    try {
        // Compares by content through the reflected JSON, so two separately loaded descriptions
        // with the same fields are equal. The cast drops const because the reflection reference is
        // made from a mutable object.
        return Common::ObjectToJson(Common::RefOf(const_cast<NodeDescription&>(*a))) ==
               Common::ObjectToJson(Common::RefOf(const_cast<NodeDescription&>(*b)));
    } catch (const std::exception&) {
        return false;  // a class the reflection does not know: rebuild
    }
}

// Tries to carry the difference between two descriptions over to the built node. On false some
// changes may already have been applied, such as a new x set before a child was refused, so the
// tree must then be rebuilt rather than kept.
bool Scene2D::PartialUpdate(Node* node, const NodeDescription* before, const DescriptionPtr& after) {
    return PartialUpdateAt(node, before, after, 0);
}

// One description changed to another of the same class: `before` and the node built from it
// (none: nothing of it is built). A member updates the node for the new description of its
// class and says whether that was possible (false: the object is rebuilt).
struct Scene2D::PartialUpdateStep {
    // May be null; the descriptions are then still compared, but there is nothing to set.
    Node* node;
    const NodeDescription& before;
    int depth;
    // Starts as a refusal, so every early return in the members below means that a rebuild is
    // needed.
    bool inPlace = false;

    void Transform(const TransformNode::Description& after);
    void Variants(const VariantsNode::Description& after);
    void Anchor(const AnchorNode::Description& after);
};

bool Scene2D::PartialUpdateAt(Node* node, const NodeDescription* before, const DescriptionPtr& after, int depth) {
    if (depth > kMaxDescriptionDepth) return false;
    // Built nodes are looked up by id, so a changed id cannot be followed in place.
    if (!after || before == nullptr || before->id != after->id) return false;
    const NodeDescription& changed = *after;
    // The members downcast `before` with static_cast, which is valid only because the two classes
    // were found to be the same here.
    if (typeid(*before) != typeid(changed)) return false;
    using Table = Platform::TypeDispatch<PartialUpdateStep, const NodeDescription&>;
    static const Table kTable{
        Table::On<TransformNode::Description, &PartialUpdateStep::Transform>(),
        Table::On<VariantsNode::Description, &PartialUpdateStep::Variants>(),
        Table::On<AnchorNode::Description, &PartialUpdateStep::Anchor>(),
    };
    PartialUpdateStep step{node, *before, depth};
    // A class without a member in the table has no way to be changed in place, so it passes only
    // when nothing in it differs.
    if (!kTable(step, changed)) return IsEqual(before, &changed);
    return step.inPlace;
}

void Scene2D::PartialUpdateStep::Transform(const TransformNode::Description& after) {
    const auto& old = static_cast<const TransformNode::Description&>(before);
    // Once both sides are known to agree on having children, testing `after.children` alone is
    // enough before `old.children` is read.
    if (old.children.has_value() != after.children.has_value()) return;
    if (after.children && old.children->size() != after.children->size()) return;
    auto* group = dynamic_cast<TransformNodeInstance*>(node);
    if (group != nullptr) {
        if (old.x != after.x) group->SetX(after.x);
        if (old.y != after.y) group->SetY(after.y);
        if (old.scale != after.scale) group->SetScale(after.scale);
    }
    if (after.children) {
        for (size_t i = 0; i < after.children->size(); ++i) {
            const DescriptionPtr& newChild = (*after.children)[i];
            // Children are paired by position, and PartialUpdateAt then demands equal ids.
            // Swapping two children with different ids is therefore refused although the set is
            // the same.
            const DescriptionPtr& oldChild = (*old.children)[i];
            std::shared_ptr<Node> childNode;
            if (group != nullptr && newChild) childNode = group->FindChild(newChild->id);
            if (!PartialUpdateAt(childNode.get(), oldChild.get(), newChild, depth + 1)) return;
        }
    }
    inPlace = true;
}

void Scene2D::PartialUpdateStep::Variants(const VariantsNode::Description& after) {
    const auto& old = static_cast<const VariantsNode::Description&>(before);
    if (old.name != after.name) return;
    if (old.values.has_value() != after.values.has_value()) return;
    if (after.values) {
        // Equal sizes, together with the lookup of each new key below, prove that both key sets
        // are the same. Going from {a, b} to {a, c} passes the size test and fails on c.
        if (old.values->size() != after.values->size()) return;
        auto* group = dynamic_cast<TransformNodeInstance*>(node);
        for (const auto& [key, newEntry] : *after.values) {
            auto oldEntry = old.values->find(key);
            if (oldEntry == old.values->end()) return;
            std::shared_ptr<Node> childNode;
            // Stays null for a variant that was never built; its descriptions are still compared,
            // so an unsupported change there also forces a rebuild.
            if (group != nullptr && newEntry) childNode = group->FindChild(newEntry->id);
            if (!PartialUpdateAt(childNode.get(), oldEntry->second.get(), newEntry, depth + 1)) return;
        }
    }
    inPlace = true;
}

void Scene2D::PartialUpdateStep::Anchor(const AnchorNode::Description& after) {
    const auto& old = static_cast<const AnchorNode::Description&>(before);
    // Position and scale have setters to carry them over below; a change of layer is answered with
    // a rebuild.
    if (old.layer != after.layer) return;
    if (auto* anchor = dynamic_cast<AnchorNode::Node*>(node)) {
        if (old.x != after.x) anchor->SetX(after.x);
        if (old.y != after.y) anchor->SetY(after.y);
        if (old.scale != after.scale) anchor->SetScale(after.scale);
    }
    inPlace = true;
}

}  // namespace Taleweave::Player
