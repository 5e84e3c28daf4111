#pragma once
// DragonbonesTagsNode (a legacy node kind): chooses by short text tags which display each
// slot of a DragonBones character shows. Tags fall into groups named by the start of the slot
// names they govern ("tag" unless a piece names another group); each governed slot shows its
// first display whose name contains one of its group's tags, or none. The tags apply each
// time the node is shown, at creation included.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/reflect/ordered_map.h"
#include "common/reflect/reflect.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Scene2DNodes {

class DragonbonesNodeInstance;

namespace Legacy {

class DragonbonesTagsNodeInstance;

class DragonbonesTagsNode final : public Platform::Cloneable<DragonbonesTagsNode>, public Scene2D::INodeType {
public:
    class Description;
    using Instance = DragonbonesTagsNodeInstance;
    // Group name to its tags, in the order the groups were first named.
    using Groups = Common::OrderedMap<std::string, std::vector<std::string>>;

    // The groups of a tag list: pieces between commas, nothing trimmed; "group:tag" names a
    // group (and starts it when new), a plain piece joins the current group.
    static Groups ParseTags(std::string_view tags);

    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class DragonbonesTagsNode::Description : public Scene2D::NodeDescription {
public:
    std::optional<std::string> dragonbonesID;
    std::optional<std::string> tags;  // a missing list applies nothing
    std::optional<std::vector<std::string>> ignoreSlots;
};

class DragonbonesTagsNodeInstance : public Scene2D::Node {
public:
    DragonbonesTagsNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                std::shared_ptr<const DragonbonesTagsNode::Description> desc);
    static std::shared_ptr<DragonbonesTagsNodeInstance> Create(
        const std::shared_ptr<TransformNodeInstance>& parent,
        std::shared_ptr<const DragonbonesTagsNode::Description> desc);

    // Showing applies the tags; hiding changes nothing.
    void SetActive(bool active) override;
    void OnAttached() override;

    std::shared_ptr<DragonbonesNodeInstance> FindTarget();
    // The first character below `node` in depth-first order (`node` itself excluded).
    static std::shared_ptr<DragonbonesNodeInstance> FindAnyDB(const TransformNodeInstance& node);

private:
    std::weak_ptr<DragonbonesNodeInstance> target_;
    std::shared_ptr<const DragonbonesTagsNode::Description> desc_;
    std::weak_ptr<TransformNodeInstance> root_;
};

void Describe(Common::ClassBuilder<DragonbonesTagsNode::Description>& b);

}  // namespace Legacy

}  // namespace Taleweave::Player::Scene2DNodes
