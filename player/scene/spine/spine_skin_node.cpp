/*
 * Puts a skin on a Spine character elsewhere in the scene whenever the node is shown. The
 * component handles its description type while it is enabled, and Create turns such a description
 * into an instance that is attached under the parent and shown. Showing looks the target up by ID
 * and hands it the skin; there is nothing to preload or expand.
 */
#include "player/scene/spine/spine_skin_node.h"

#include <stdexcept>

#include "player/scene/spine/spine_node.h"

namespace Taleweave::Player::Scene2DNodes {

void SpineSkinNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void SpineSkinNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

std::optional<Scene2D::DescriptionList> SpineSkinNode::Expand(const Scene2D::DescriptionPtr&,
                                                              const Scene2D::Variables*) {
    return std::nullopt;
}

void SpineSkinNode::Preload(IResourcePreloader&, const Scene2D::DescriptionPtr&) {}

std::shared_ptr<Scene2D::Node> SpineSkinNode::Create(IResourceSource*, const Scene2D::DescriptionPtr& description,
                                                     const std::shared_ptr<TransformNodeInstance>& parent) {
    auto desc = std::dynamic_pointer_cast<const Description>(description);
    if (!desc || !parent) return nullptr;
    return SpineSkinNodeInstance::Create(std::move(desc), parent);
}

SpineSkinNodeInstance::SpineSkinNodeInstance(std::shared_ptr<const SpineSkinNode::Description> desc,
                                             const std::shared_ptr<TransformNodeInstance>& parent)
    : SpineModifierInstance(desc ? std::string_view(desc->id) : std::string_view(), parent), desc_(std::move(desc)) {
    // The member is tested because the parameter has been moved from by now. The base class is
    // initialised before the member, so it still reads the id from the parameter.
    if (!desc_) throw std::invalid_argument("a Spine skin node needs its description");
}

std::shared_ptr<SpineSkinNodeInstance> SpineSkinNodeInstance::Create(
    std::shared_ptr<const SpineSkinNode::Description> desc, const std::shared_ptr<TransformNodeInstance>& parent) {
    return AttachAndShow(std::make_shared<SpineSkinNodeInstance>(std::move(desc), parent), parent);
}

std::shared_ptr<SpineNodeInstance> SpineSkinNodeInstance::FindTarget() const {
    // The cast gives null both when no node has the ID and when the node is of another kind, so
    // one check covers both.
    return std::dynamic_pointer_cast<SpineNodeInstance>(FindBelowRoot(desc_->spineID));
}

// The target is looked up at each showing rather than stored, so a character created after this
// node is found the next time the node is shown.
void SpineSkinNodeInstance::OnShown() {
    if (const std::shared_ptr<SpineNodeInstance> target = FindTarget()) target->SetSkin(desc_->skin);
}

void Describe(Common::ClassBuilder<SpineSkinNode::Description>& b) {
    using D = SpineSkinNode::Description;
    b.Name("Taleweave.Player.Scene2DNodes.SpineSkinNode+Description")
        .Alias("Taleweave.Player.SpineSkinNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("spineID", &D::spineID)
        .Field("skin", &D::skin);
}

}  // namespace Taleweave::Player::Scene2DNodes
