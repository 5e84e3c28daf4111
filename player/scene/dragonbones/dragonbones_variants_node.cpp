/*
 * Maps the variables of a scene object to slot displays and an animation on a character.
 * SetVariables is the entry point: it finds the character, then runs the listed conditions in
 * their stored order, slots first and animations after. The instance remembers no earlier choice,
 * so each call decides anew from the variables it is given. The checks only read the variables;
 * the changes go to the character.
 */
#include "player/scene/dragonbones/dragonbones_variants_node.h"

#include <algorithm>
#include <stdexcept>

#include "player/scene/dragonbones/dragonbones_node.h"

namespace Taleweave::Player::Scene2DNodes {

void DragonbonesVariantsNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void DragonbonesVariantsNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

std::optional<Scene2D::DescriptionList> DragonbonesVariantsNode::Expand(const Scene2D::DescriptionPtr&,
                                                                        const Scene2D::Variables*) {
    return std::nullopt;
}

void DragonbonesVariantsNode::Preload(IResourcePreloader&, const Scene2D::DescriptionPtr&) {}

std::shared_ptr<Scene2D::Node> DragonbonesVariantsNode::Create(IResourceSource*,
                                                               const Scene2D::DescriptionPtr& description,
                                                               const std::shared_ptr<TransformNodeInstance>& parent) {
    auto desc = std::dynamic_pointer_cast<const Description>(description);
    if (!desc || !parent) return nullptr;
    return DragonbonesVariantsNodeInstance::Create(parent, std::move(desc));
}

// With values [red, blue], a variable set to red gives true, or false when negative. An unset
// variable, an empty value list, or a missing name or list leaves the test false, so a negative
// condition then holds.
bool DragonbonesVariantsNode::Condition::Check(const Scene2D::Variables& variables) const {
    bool test = false;
    if (name && values) {
        const auto it = variables.find(*name);
        test = it != variables.end() && std::find(values->begin(), values->end(), it->second) != values->end();
    }
    return test != negative;
}

bool DragonbonesVariantsNode::Conditions::Check(const Scene2D::Variables& variables) const {
    if (!conditions) return true;
    for (const Condition& c : *conditions) {
        if (!c.Check(variables)) return false;
    }
    return true;
}

DragonbonesVariantsNodeInstance::DragonbonesVariantsNodeInstance(
    const std::shared_ptr<TransformNodeInstance>& parent,
    std::shared_ptr<const DragonbonesVariantsNode::Description> desc)
    : Scene2D::Node(desc ? std::string_view(desc->id) : std::string_view()), desc_(std::move(desc)) {
    // A missing parent is accepted here and leaves root_ empty, while a missing description is
    // refused because FindTarget and SetVariables read desc_ without a test.
    if (!desc_) throw std::invalid_argument("a variants node needs its description");
    if (parent) root_ = parent->Root();
}

std::shared_ptr<DragonbonesVariantsNodeInstance> DragonbonesVariantsNodeInstance::Create(
    const std::shared_ptr<TransformNodeInstance>& parent,
    std::shared_ptr<const DragonbonesVariantsNode::Description> desc) {
    return TransformNodeInstance::Attach(std::make_shared<DragonbonesVariantsNodeInstance>(parent, std::move(desc)),
                                         parent);
}

std::shared_ptr<DragonbonesNodeInstance> DragonbonesVariantsNodeInstance::FindTarget() {
    return DragonbonesNodeInstance::FindLive(target_, root_.lock(), desc_->dragonbonesID);
}

void DragonbonesVariantsNodeInstance::SetVariables(const Scene2D::Variables& variables) {
    const std::shared_ptr<DragonbonesNodeInstance> target = FindTarget();
    if (!target) return;
    if (desc_->slots) {
        for (const auto& [slot, displays] : *desc_->slots) {
            // Stays empty when no display qualifies, and the slot is then set to no display
            // instead of keeping its old one. A display with an empty condition list always
            // qualifies, so placed last it serves as the default, and placed first it hides the
            // rest.
            std::optional<std::string> chosen;
            for (const auto& [display, conditions] : displays) {
                if (conditions.Check(variables)) {
                    chosen = display;
                    break;
                }
            }
            target->SetSlotDisplay(slot, std::move(chosen));
        }
    }
    if (desc_->animations) {
        // Unlike a slot, the animation is left alone when no entry qualifies. When the same entry
        // wins on two calls in a row, Animate is called both times.
        for (const auto& [animation, conditions] : *desc_->animations) {
            if (conditions.Check(variables)) {
                target->Animate(animation, -1.0f);
                break;
            }
        }
    }
}

void Describe(Common::ClassBuilder<DragonbonesVariantsNode::Condition>& b) {
    using C = DragonbonesVariantsNode::Condition;
    b.Name("Taleweave.Player.Scene2DNodes.DragonbonesVariantsNode+Condition")
        .Field("negative", &C::negative)
        .Field("name", &C::name)
        .Field("values", &C::values);
}

void Describe(Common::ClassBuilder<DragonbonesVariantsNode::Conditions>& b) {
    using C = DragonbonesVariantsNode::Conditions;
    b.Name("Taleweave.Player.Scene2DNodes.DragonbonesVariantsNode+Conditions").Field("conditions", &C::conditions);
}

void Describe(Common::ClassBuilder<DragonbonesVariantsNode::Description>& b) {
    using D = DragonbonesVariantsNode::Description;
    // Stored scenes refer to the type by name, so these strings must stay as they are when a C++
    // class or member is renamed.
    b.Name("Taleweave.Player.Scene2DNodes.DragonbonesVariantsNode+Description")
        .Alias("Taleweave.Player.DragonbonesVariantsNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("dragonbonesID", &D::dragonbonesID)
        .Field("slots", &D::slots)
        .Field("animations", &D::animations);
}

}  // namespace Taleweave::Player::Scene2DNodes
