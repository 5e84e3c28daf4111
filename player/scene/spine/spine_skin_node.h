#pragma once
// SpineSkinNode: the node component for SpineSkinNode::Description, a node that draws
// nothing and gives a Spine character of its own scene object one of its skeleton's skins
// each time it turns visible. Hiding it leaves the skin as it is.

#include <memory>
#include <optional>
#include <string>

#include "common/reflect/reflect.h"
#include "platform/core/component.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/spine/spine_modifier.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Scene2DNodes {

class SpineNodeInstance;
class SpineSkinNodeInstance;

class SpineSkinNode final : public Platform::Cloneable<SpineSkinNode>, public Scene2D::INodeType {
public:
    class Description;
    using Instance = SpineSkinNodeInstance;

    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // A skin node needs no resources.
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // Always a new node under `parent` (none only for another kind of description or no parent).
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class SpineSkinNode::Description : public Scene2D::NodeDescription {
public:
    std::optional<std::string> spineID;  // the target Spine node, in the same scene object
    std::optional<std::string> skin;
};

class SpineSkinNodeInstance : public SpineModifierInstance {
public:
    SpineSkinNodeInstance(std::shared_ptr<const SpineSkinNode::Description> desc,
                          const std::shared_ptr<TransformNodeInstance>& parent);
    // Makes the node, appends it to `parent`, then shows it (which sets the skin when the
    // target exists).
    static std::shared_ptr<SpineSkinNodeInstance> Create(std::shared_ptr<const SpineSkinNode::Description> desc,
                                                         const std::shared_ptr<TransformNodeInstance>& parent);

    // The Spine node with the description's `spineID` below the root, searched anew; none
    // when missing or of another kind.
    std::shared_ptr<SpineNodeInstance> FindTarget() const;

protected:
    // The target's SetSkin with the description's skin.
    void OnShown() override;

private:
    std::shared_ptr<const SpineSkinNode::Description> desc_;
};

void Describe(Common::ClassBuilder<SpineSkinNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes
