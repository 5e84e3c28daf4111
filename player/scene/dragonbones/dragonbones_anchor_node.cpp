/*
 * Makes anchors whose place is asked from a character instead of being stored. Create only records
 * the character's id and the bone's name; the character is looked up when a query needs it, so it
 * need not exist yet when the anchor is made. AnchorPosition and AnchorLayer both go through
 * FindTarget, which shares one remembered target between them.
 */
#include "player/scene/dragonbones/dragonbones_anchor_node.h"

#include "player/scene/dragonbones/dragonbones_node.h"

namespace Taleweave::Player::Scene2DNodes {

void DragonbonesAnchorNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void DragonbonesAnchorNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

std::optional<Scene2D::DescriptionList> DragonbonesAnchorNode::Expand(const Scene2D::DescriptionPtr&,
                                                                      const Scene2D::Variables*) {
    return std::nullopt;
}

void DragonbonesAnchorNode::Preload(IResourcePreloader&, const Scene2D::DescriptionPtr&) {}

std::shared_ptr<Scene2D::Node> DragonbonesAnchorNode::Create(IResourceSource*,
                                                             const Scene2D::DescriptionPtr& description,
                                                             const std::shared_ptr<TransformNodeInstance>& parent) {
    const auto* desc = dynamic_cast<const Description*>(description.get());
    if (desc == nullptr) return nullptr;
    // No layer is requested here, unlike for the plain anchor, so creation does not fail over a
    // layer.
    auto node = DragonbonesAnchorNodeInstance::Create(desc->id, parent, desc->dragonbonesID, desc->bone);
    node->SetScale(desc->scale);
    return node;
}

DragonbonesAnchorNodeInstance::DragonbonesAnchorNodeInstance(std::string_view id,
                                                             const std::shared_ptr<TransformNodeInstance>& parent,
                                                             std::optional<std::string> dragonbonesID,
                                                             std::optional<std::string> bone)
    : AnchorNode::Node(id, parent, std::string()), bone_(std::move(bone)), dragonbonesId_(std::move(dragonbonesID)) {}

std::shared_ptr<DragonbonesAnchorNodeInstance> DragonbonesAnchorNodeInstance::Create(
    std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent, std::optional<std::string> dragonbonesID,
    std::optional<std::string> bone) {
    return Attach(
        std::make_shared<DragonbonesAnchorNodeInstance>(id, parent, std::move(dragonbonesID), std::move(bone)), parent);
}

std::shared_ptr<DragonbonesNodeInstance> DragonbonesAnchorNodeInstance::FindTarget() {
    // The remembered target is a weak pointer, so an anchor does not keep its character alive.
    // FindLive also gets the root of the anchor's own tree and the wanted id, which may be none.
    return DragonbonesNodeInstance::FindLive(target_, Root(), dragonbonesId_);
}

Platform::Vector2 DragonbonesAnchorNodeInstance::AnchorPosition() {
    const auto target = FindTarget();
    // Without a bone name there is nothing to ask for, even when the character is found.
    if (!target || !bone_) return {0.0f, 0.0f};
    // Read at the time of the call and not kept, so a caller that follows an animated bone has to
    // ask again.
    return target->GetBoneWorldPoint(*bone_);
}

std::string DragonbonesAnchorNodeInstance::AnchorLayer() {
    const auto target = FindTarget();
    // A character may exist without a layer name; that gives the same empty text as no character.
    if (!target || !target->LayerName()) return std::string();
    return *target->LayerName();
}

// The id and the bone are optional members, so a description that leaves them out stays distinct
// from one that gives empty text.
void Describe(Common::ClassBuilder<DragonbonesAnchorNode::Description>& b) {
    using D = DragonbonesAnchorNode::Description;
    b.Name("Taleweave.Player.Scene2DNodes.DragonbonesAnchorNode+Description")
        .Alias("Taleweave.Player.DragonbonesAnchorNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("dragonbonesID", &D::dragonbonesID)
        .Field("bone", &D::bone)
        .Field("scale", &D::scale);
}

}  // namespace Taleweave::Player::Scene2DNodes
