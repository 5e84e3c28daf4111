/*
 * Turns an anchor description into a live node and answers where that node is, in which layer and
 * at what scale. Create builds the node, makes sure it has a transform in its layer and then
 * places it. The Anchor queries look that transform up again on each call, so they give its
 * present state and fall back to neutral values when there is none.
 */
#include "player/scene/anchor_node.h"

#include <cmath>

namespace Taleweave::Player::Scene2DNodes {

std::optional<Scene2D::DescriptionList> AnchorNode::Expand(const Scene2D::DescriptionPtr&, const Scene2D::Variables*) {
    return std::nullopt;
}

void AnchorNode::Preload(IResourcePreloader&, const Scene2D::DescriptionPtr&) {}

std::shared_ptr<Scene2D::Node> AnchorNode::Create(IResourceSource*, const Scene2D::DescriptionPtr& description,
                                                  const std::shared_ptr<TransformNodeInstance>& parent) {
    // The cast also gives null for a null description, so both cases end in the same empty result.
    const auto* anchor = dynamic_cast<const Description*>(description.get());
    if (anchor == nullptr) return nullptr;
    auto node = Node::Create(anchor->id, parent, anchor->layer);
    if (node->GetOrAdd(anchor->layer) == nullptr) return nullptr;
    node->SetX(anchor->x);
    node->SetY(anchor->y);
    node->SetScale(anchor->scale);
    return node;
}

// Enabling and disabling must name the same description type, so that the second undoes the first.
void AnchorNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void AnchorNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

AnchorNode::Node::Node(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent,
                       std::string anchorLayer)
    : TransformNodeInstance(id, parent), layer(std::move(anchorLayer)) {}

// Nodes are made through here because the constructor by itself does not call Attach.
std::shared_ptr<AnchorNode::Node> AnchorNode::Node::Create(std::string_view id,
                                                           const std::shared_ptr<TransformNodeInstance>& parent,
                                                           std::string anchorLayer) {
    return Attach(std::make_shared<Node>(id, parent, std::move(anchorLayer)), parent);
}

Platform::Vector2 AnchorNode::Node::AnchorPosition() {
    const SceneTransform* t = FindLayerTransform(layer);
    if (t == nullptr) return {0.0f, 0.0f};
    const Platform::Vector3 p = t->Position();
    return {p.x, p.y};
}

std::string AnchorNode::Node::AnchorLayer() { return layer; }

float AnchorNode::Node::AnchorScale() {
    const SceneTransform* t = FindLayerTransform(layer);
    if (t == nullptr) return 1.0f;
    // A mirrored transform has a negative x scale, and callers want a size: -2 gives 2. The y
    // scale plays no part.
    return std::fabs(t->LossyScale().x);
}

// The quoted names are independent of the C++ members, so renaming a member leaves its described
// name as it was.
void Describe(Common::ClassBuilder<AnchorNode::Description>& b) {
    b.Name("Taleweave.Player.Scene2DNodes.AnchorNode+Description")
        .Alias("Taleweave.Player.AnchorNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("layer", &AnchorNode::Description::layer)
        .Field("x", &AnchorNode::Description::x)
        .Field("y", &AnchorNode::Description::y)
        .Field("scale", &AnchorNode::Description::scale);
}

}  // namespace Taleweave::Player::Scene2DNodes
