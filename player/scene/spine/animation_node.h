#pragma once
// AnimationNode: the node component for AnimationNode::Description, a node that draws
// nothing and starts an animation on one track of a Spine character of its own scene object
// each time it turns visible, with the description's speed, mix and loop. Hiding it leaves
// the animation playing.

#include <cstdint>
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

class AnimationNodeInstance;

class AnimationNode final : public Platform::Cloneable<AnimationNode>, public Scene2D::INodeType {
public:
    class Description;
    using Instance = AnimationNodeInstance;

    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // An animation node needs no resources.
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // Always a new node under `parent` (none only for another kind of description or no parent).
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class AnimationNode::Description : public Scene2D::NodeDescription {
public:
    std::optional<std::string> targetID;  // the target Spine node, in the same scene object
    std::optional<std::string> animation;
    std::int32_t track = 0;
    float weight = 1.0f;  // handed on; the Spine node does not use it
    float speed = 1.0f;   // the track entry's time scale
    float mix = 0.0f;     // seconds of cross-fade from what the track played
    bool loop = true;
};

class AnimationNodeInstance : public SpineModifierInstance {
public:
    AnimationNodeInstance(std::shared_ptr<const AnimationNode::Description> desc,
                          const std::shared_ptr<TransformNodeInstance>& parent);
    // Makes the node, appends it to `parent`, then shows it (which starts the animation when
    // the target exists).
    static std::shared_ptr<AnimationNodeInstance> Create(std::shared_ptr<const AnimationNode::Description> desc,
                                                         const std::shared_ptr<TransformNodeInstance>& parent);

    // The node with the description's `targetID` below the root, searched anew.
    std::shared_ptr<Scene2D::Node> FindTarget() const { return FindBelowRoot(desc_->targetID); }

protected:
    // The track form of the target's Animate, when the target is a Spine node.
    void OnShown() override;

private:
    std::shared_ptr<const AnimationNode::Description> desc_;
};

void Describe(Common::ClassBuilder<AnimationNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes
