// Scene2D: building node trees from descriptions, depths inside an object, and the
// comparison of descriptions for live updates.

#include <exception>

#include "common/reflect/json_image.h"
#include "platform/core/log.h"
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

void Scene2D::CreateNodes(IResourceSource* resources, const DescriptionPtr& description,
                          const std::shared_ptr<TransformNodeInstance>& parent, const Variables& variables) {
    CreateNodesAt(resources, description, parent, variables, 0);
}

void Scene2D::CreateNodesAt(IResourceSource* resources, const DescriptionPtr& description,
                            const std::shared_ptr<TransformNodeInstance>& parent, const Variables& variables,
                            int depth) {
    if (depth > kMaxDescriptionDepth) return;
    try {
        INodeType* type = FindNodeType(description.get());
        if (type == nullptr || !parent) return;
        std::shared_ptr<Node> node = parent->FindChild(description->id);
        if (node) {
            node->SetActive(true);
        } else {
            node = type->Create(resources, description, parent);
            if (!node) return;
        }
        auto group = std::dynamic_pointer_cast<TransformNodeInstance>(node);
        if (!group) return;
        for (const auto& child : TransformNodeInstance::ChildList(group->Children())) {
            if (child) child->SetActive(false);
        }
        const auto children = type->Expand(description, &variables);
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

void Scene2D::PreloadAt(IResourcePreloader* preloader, std::set<int>* indices, const DescriptionPtr& description,
                        const Variables& variables, int depth) {
    if (depth > kMaxDescriptionDepth) return;
    INodeType* type = FindNodeType(description.get());
    if (type == nullptr) return;
    if (indices != nullptr) {
        const int rid = Node::GetRid(description->id, true);
        if (rid >= 0) indices->insert(rid);
    }
    if (preloader != nullptr) type->Preload(*preloader, description);
    const auto children = type->Expand(description, &variables);
    if (!children) return;
    for (const auto& child : *children) PreloadAt(preloader, indices, child, variables, depth + 1);
}

namespace {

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

void Scene2D::UpdateZORder(const std::shared_ptr<TransformNodeInstance>& node, float spacing) {
    if (!node) return;
    std::vector<std::shared_ptr<Node>> drawing;
    CollectDrawingNodes(*node, drawing, 0);
    if (drawing.empty()) return;
    const float step = -spacing / static_cast<float>(drawing.size());
    for (size_t j = 0; j < drawing.size(); ++j) drawing[j]->SetZ(step * static_cast<float>(j));
}

bool Scene2D::IsEqual(const NodeDescription* a, const NodeDescription* b) {
    if (a == nullptr || b == nullptr) return a == b;
    if (typeid(*a) != typeid(*b)) return false;
    try {
        return Common::ObjectToJson(Common::RefOf(const_cast<NodeDescription&>(*a))) ==
               Common::ObjectToJson(Common::RefOf(const_cast<NodeDescription&>(*b)));
    } catch (const std::exception&) {
        return false;  // a class the reflection does not know: rebuild
    }
}

bool Scene2D::PartialUpdate(Node* node, const NodeDescription* before, const DescriptionPtr& after) {
    return PartialUpdateAt(node, before, after, 0);
}

bool Scene2D::PartialUpdateAt(Node* node, const NodeDescription* before, const DescriptionPtr& after, int depth) {
    if (depth > kMaxDescriptionDepth) return false;
    if (!after || before == nullptr || before->id != after->id) return false;

    const auto* oldTransform = dynamic_cast<const TransformNode::Description*>(before);
    const auto* newTransform = dynamic_cast<const TransformNode::Description*>(after.get());
    if (oldTransform != nullptr && newTransform != nullptr) {
        if (oldTransform->children.has_value() != newTransform->children.has_value()) return false;
        if (newTransform->children && oldTransform->children->size() != newTransform->children->size()) return false;
        auto* group = dynamic_cast<TransformNodeInstance*>(node);
        if (group != nullptr) {
            if (oldTransform->x != newTransform->x) group->SetX(newTransform->x);
            if (oldTransform->y != newTransform->y) group->SetY(newTransform->y);
            if (oldTransform->scale != newTransform->scale) group->SetScale(newTransform->scale);
        }
        if (!newTransform->children) return true;
        for (size_t i = 0; i < newTransform->children->size(); ++i) {
            const DescriptionPtr& newChild = (*newTransform->children)[i];
            const DescriptionPtr& oldChild = (*oldTransform->children)[i];
            std::shared_ptr<Node> childNode;
            if (group != nullptr && newChild) childNode = group->FindChild(newChild->id);
            if (!PartialUpdateAt(childNode.get(), oldChild.get(), newChild, depth + 1)) return false;
        }
        return true;
    }

    const auto* oldVariants = dynamic_cast<const VariantsNode::Description*>(before);
    const auto* newVariants = dynamic_cast<const VariantsNode::Description*>(after.get());
    if (oldVariants != nullptr && newVariants != nullptr) {
        if (oldVariants->name != newVariants->name) return false;
        if (oldVariants->values.has_value() != newVariants->values.has_value()) return false;
        if (!newVariants->values) return true;
        if (oldVariants->values->size() != newVariants->values->size()) return false;
        auto* group = dynamic_cast<TransformNodeInstance*>(node);
        for (const auto& [key, newEntry] : *newVariants->values) {
            auto oldEntry = oldVariants->values->find(key);
            if (oldEntry == oldVariants->values->end()) return false;
            std::shared_ptr<Node> childNode;
            if (group != nullptr && newEntry) childNode = group->FindChild(newEntry->id);
            if (!PartialUpdateAt(childNode.get(), oldEntry->second.get(), newEntry, depth + 1)) return false;
        }
        return true;
    }

    const auto* oldAnchor = dynamic_cast<const AnchorNode::Description*>(before);
    const auto* newAnchor = dynamic_cast<const AnchorNode::Description*>(after.get());
    if (oldAnchor != nullptr && newAnchor != nullptr) {
        if (oldAnchor->layer != newAnchor->layer) return false;
        if (auto* anchor = dynamic_cast<AnchorNode::Node*>(node)) {
            if (oldAnchor->x != newAnchor->x) anchor->SetX(newAnchor->x);
            if (oldAnchor->y != newAnchor->y) anchor->SetY(newAnchor->y);
            if (oldAnchor->scale != newAnchor->scale) anchor->SetScale(newAnchor->scale);
        }
        return true;
    }

    return IsEqual(before, after.get());
}

}  // namespace Taleweave::Player
