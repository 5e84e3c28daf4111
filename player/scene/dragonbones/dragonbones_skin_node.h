#pragma once
// DragonbonesSkinNode: gives a DragonBones character of its own scene object the default skin
// of another DragonBones data file, each time the node turns from hidden to shown (at
// creation included). Hiding it leaves the character as it is.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/reflect/reflect.h"
#include "player/scene/dragonbones/dragonbones_loader.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Scene2DNodes {

class DragonbonesNodeInstance;
class DragonbonesSkinNodeInstance;

class DragonbonesSkinNode final : public Platform::Cloneable<DragonbonesSkinNode>, public Scene2D::INodeType {
public:
    class Description;
    using Instance = DragonbonesSkinNodeInstance;

    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // Asks for `path` with its `atlasPaths`, the same entry a character with them uses.
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // None while the skin data is not loaded.
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class DragonbonesSkinNode::Description : public Scene2D::NodeDescription {
public:
    std::optional<std::string> dragonbonesID;
    std::optional<std::string> path;
    std::optional<std::vector<std::string>> atlasPaths;
    std::vector<std::string> ResourcePaths() const;
};

class DragonbonesSkinNodeInstance : public Scene2D::Node {
public:
    DragonbonesSkinNodeInstance(std::shared_ptr<const DragonbonesSkinNode::Description> desc,
                                std::shared_ptr<DragonBonesData> data,
                                const std::shared_ptr<TransformNodeInstance>& parent);
    static std::shared_ptr<DragonbonesSkinNodeInstance> Create(
        std::shared_ptr<const DragonbonesSkinNode::Description> desc, std::shared_ptr<DragonBonesData> data,
        const std::shared_ptr<TransformNodeInstance>& parent);

    void SetActive(bool active) override;
    void OnAttached() override;
    bool Visible() const { return visible_; }
    std::shared_ptr<DragonbonesNodeInstance> FindTarget() const;

private:
    std::shared_ptr<const DragonbonesSkinNode::Description> desc_;
    std::shared_ptr<DragonBonesData> data_;
    std::weak_ptr<TransformNodeInstance> root_;
    bool visible_ = false;
};

void Describe(Common::ClassBuilder<DragonbonesSkinNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes
