#pragma once
// AnchorNode: the node component for AnchorNode::Description. An anchor marks a named point
// inside a scene object's node tree, in one layer, so that move and camera commands can aim at
// that point instead of the object's origin. Its live node AnchorNode::Node is a grouping node
// that knows its layer; the skeletal anchor derives from it and follows a bone.

#include <memory>
#include <optional>
#include <string>

#include "common/reflect/reflect.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Scene2DNodes {

class AnchorNode final : public Platform::Cloneable<AnchorNode>, public Scene2D::INodeType {
public:
    class Description;
    class Node;

    // An anchor has no child descriptions.
    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // An anchor needs no resources.
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // The anchor node at `x`, `y` and `scale`; none when its layer cannot be reached (the node
    // made stays a child of `parent`) or for another kind of description.
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class AnchorNode::Description : public Scene2D::NodeDescription {
public:
    std::string layer;
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
};

class AnchorNode::Node : public TransformNodeInstance {
public:
    Node(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent, std::string anchorLayer);
    static std::shared_ptr<Node> Create(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent,
                                        std::string anchorLayer);

    // The world x and y of the node's own transform in its layer; (0, 0) when it has none.
    virtual Platform::Vector2 AnchorPosition();
    virtual std::string AnchorLayer();
    // The absolute world x scale of that transform; 1 when it has none.
    virtual float AnchorScale();

    std::string layer;
};

void Describe(Common::ClassBuilder<AnchorNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes
