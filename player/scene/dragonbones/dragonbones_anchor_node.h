#pragma once
// DragonbonesAnchorNode: an anchor that follows one bone of a DragonBones character of its
// own scene object, so that camera and object moves can aim at the bone as it animates. It
// draws nothing; its point is the bone's origin in world space and its layer the character's.

#include <memory>
#include <optional>
#include <string>

#include "common/reflect/reflect.h"
#include "player/scene/anchor_node.h"

namespace Taleweave::Player::Scene2DNodes {

class DragonbonesNodeInstance;
class DragonbonesAnchorNodeInstance;

class DragonbonesAnchorNode final : public Platform::Cloneable<DragonbonesAnchorNode>, public Scene2D::INodeType {
public:
    class Description;
    using Instance = DragonbonesAnchorNodeInstance;

    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // The anchor under `parent`, at the description's scale; none for another description.
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class DragonbonesAnchorNode::Description : public Scene2D::NodeDescription {
public:
    std::optional<std::string> dragonbonesID;
    std::optional<std::string> bone;
    float scale = 1.0f;
};

class DragonbonesAnchorNodeInstance : public AnchorNode::Node {
public:
    DragonbonesAnchorNodeInstance(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent,
                                  std::optional<std::string> dragonbonesID, std::optional<std::string> bone);
    static std::shared_ptr<DragonbonesAnchorNodeInstance> Create(std::string_view id,
                                                                 const std::shared_ptr<TransformNodeInstance>& parent,
                                                                 std::optional<std::string> dragonbonesID,
                                                                 std::optional<std::string> bone);

    // The bone's origin in world space now; (0, 0) without a target or such a bone.
    Platform::Vector2 AnchorPosition() override;
    // The target's layer; empty without a target.
    std::string AnchorLayer() override;

    // The character, searched in the anchor's scene object until found. A target that has
    // since been destroyed is let go and searched for again.
    std::shared_ptr<DragonbonesNodeInstance> FindTarget();

private:
    std::weak_ptr<DragonbonesNodeInstance> target_;
    std::optional<std::string> bone_;
    std::optional<std::string> dragonbonesId_;
};

void Describe(Common::ClassBuilder<DragonbonesAnchorNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes
