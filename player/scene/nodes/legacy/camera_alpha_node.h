#pragma once
// CameraAlphaNode: the node component of a legacy node that fades chosen images with the
// camera's zoom. Its live node, CameraAlphaNode::Instance (CameraAlphaNodeInstance), draws
// nothing: on every update it maps the scale of the scene's camera node linearly, clamped,
// from [scaleFrom, scaleTo] onto [scaleAlphaFrom, scaleAlphaTo] and writes that alpha into
// every material of its target images, leaving their red, green and blue alone. Targets are
// node ids in the node's scene object; an id of a grouping node stands for the images
// directly below it. They are looked up again whenever the node is shown, hidden or given
// variables.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/reflect/reflect.h"
#include "platform/core/component.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/nodes/image_node.h"
#include "player/scene/scene_node.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Scene2DNodes::Legacy {

class CameraAlphaNodeInstance;

class CameraAlphaNode final : public Platform::Cloneable<CameraAlphaNode>, public Scene2D::INodeType {
public:
    class Description;
    using Instance = CameraAlphaNodeInstance;

    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // The node under `parent` (the targets resolved and the alpha applied at once); none for
    // another kind of description or without a parent.
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

    // The alpha for camera scale `scale`. Ends that are equal give scaleAlphaFrom below them
    // and scaleAlphaTo at and above them; a scale that is no number gives scaleAlphaFrom.
    static float MapAlpha(const Description& description, float scale);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class CameraAlphaNode::Description : public Scene2D::NodeDescription {
public:
    // None (absent in the data) counts as an empty list.
    std::optional<std::vector<std::string>> targets;
    float scaleFrom = 0.0f;
    float scaleAlphaFrom = 0.0f;
    float scaleTo = 0.0f;
    float scaleAlphaTo = 0.0f;
};

class CameraAlphaNodeInstance : public Scene2D::Node {
public:
    CameraAlphaNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                            std::shared_ptr<const CameraAlphaNode::Description> desc);
    static std::shared_ptr<CameraAlphaNodeInstance> Create(const std::shared_ptr<TransformNodeInstance>& parent,
                                                           std::shared_ptr<const CameraAlphaNode::Description> desc);

    // Both drop the resolved targets and apply the alpha at once (the flag and the variables
    // are not used).
    void SetActive(bool active) override;
    void SetVariables(const Scene2D::Variables& variables) override;
    // Applies the alpha for the camera node's scale now.
    void Update(float dt) override;
    void OnAttached() override;

    // The resolved targets, in order (duplicates kept); resolves them when needed.
    std::vector<std::shared_ptr<ImageNodeInstance>> Targets();

private:
    const std::vector<std::weak_ptr<ImageNodeInstance>>& ResolvedTargets();

    std::optional<std::vector<std::weak_ptr<ImageNodeInstance>>> targetImages_;
    std::shared_ptr<const CameraAlphaNode::Description> desc_;
    std::weak_ptr<TransformNodeInstance> root_;
};

void Describe(Common::ClassBuilder<CameraAlphaNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes::Legacy
