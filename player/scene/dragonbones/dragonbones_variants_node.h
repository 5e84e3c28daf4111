#pragma once
// DragonbonesVariantsNode: lets a scene object's variables decide, for each slot it lists,
// which display a DragonBones character of the same object shows, and which listed animation
// it plays: the first display (or animation) whose conditions all hold wins. It acts each time
// the scene hands it the object's variables.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/reflect/ordered_map.h"
#include "common/reflect/reflect.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Scene2DNodes {

class DragonbonesNodeInstance;
class DragonbonesVariantsNodeInstance;

class DragonbonesVariantsNode final : public Platform::Cloneable<DragonbonesVariantsNode>, public Scene2D::INodeType {
public:
    class Description;
    class Conditions;
    class Condition;
    using Instance = DragonbonesVariantsNodeInstance;

    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class DragonbonesVariantsNode::Condition {
public:
    bool negative = false;
    std::optional<std::string> name;
    std::optional<std::vector<std::string>> values;
    // Whether the variable is set to one of `values`, turned round when `negative`. A
    // condition without a name or values tests false.
    bool Check(const Scene2D::Variables& variables) const;
};

class DragonbonesVariantsNode::Conditions {
public:
    std::optional<std::vector<Condition>> conditions;
    // All hold (an empty or missing list always holds); stops at the first that fails.
    bool Check(const Scene2D::Variables& variables) const;
};

class DragonbonesVariantsNode::Description : public Scene2D::NodeDescription {
public:
    std::optional<std::string> dragonbonesID;
    std::optional<Common::OrderedMap<std::string, Common::OrderedMap<std::string, Conditions>>> slots;
    std::optional<Common::OrderedMap<std::string, Conditions>> animations;
};

class DragonbonesVariantsNodeInstance : public Scene2D::Node {
public:
    DragonbonesVariantsNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                    std::shared_ptr<const DragonbonesVariantsNode::Description> desc);
    static std::shared_ptr<DragonbonesVariantsNodeInstance> Create(
        const std::shared_ptr<TransformNodeInstance>& parent,
        std::shared_ptr<const DragonbonesVariantsNode::Description> desc);

    void SetVariables(const Scene2D::Variables& variables) override;
    std::shared_ptr<DragonbonesNodeInstance> FindTarget();

private:
    std::weak_ptr<DragonbonesNodeInstance> target_;
    std::shared_ptr<const DragonbonesVariantsNode::Description> desc_;
    std::weak_ptr<TransformNodeInstance> root_;
};

void Describe(Common::ClassBuilder<DragonbonesVariantsNode::Condition>& b);
void Describe(Common::ClassBuilder<DragonbonesVariantsNode::Conditions>& b);
void Describe(Common::ClassBuilder<DragonbonesVariantsNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes
