#pragma once
// VariantsNode: the node component for VariantsNode::Description. A variants description
// names an object variable and maps each value of it to a description; only the one that the
// variable's current value selects is built and shown below a plain grouping node
// (TransformNode::Instance). The scene selects again each time it builds the object's nodes.

#include <memory>
#include <optional>
#include <string>

#include "common/reflect/ordered_map.h"
#include "common/reflect/reflect.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Scene2DNodes {

class VariantsNode final : public Platform::Cloneable<VariantsNode>, public Scene2D::INodeType {
public:
    class Description;

    // A list of the one description selected by the variable's value (exact text), or none
    // when the variables lack the variable, it is empty, or no value entry matches.
    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // The selected variant's resources are asked for when the scene walks into it.
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // A plain grouping node with the description's id under `parent`.
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
    // Whether any variant needs it, whichever the variables select.
    bool NeedsUnclampedBlend(const Scene2D::NodeDescription& description) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class VariantsNode::Description : public Scene2D::NodeDescription {
public:
    using ValueMap = Common::OrderedMap<std::string, Scene2D::DescriptionPtr>;

    std::string name;
    std::optional<ValueMap> values = ValueMap{};
};

void Describe(Common::ClassBuilder<VariantsNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes
