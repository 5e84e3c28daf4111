/*
 * Starts a Spine animation on another node whenever its own node is shown. The node type turns a
 * description into an AnimationNodeInstance, and the instance's OnShown hook looks up the target
 * and passes the description's settings to its Animate. The instance keeps the description by
 * shared pointer and reads it afresh at each showing.
 */
#include "player/scene/spine/animation_node.h"

#include <stdexcept>

#include "player/scene/spine/spine_node.h"

namespace Taleweave::Player::Scene2DNodes {

void AnimationNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void AnimationNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

std::optional<Scene2D::DescriptionList> AnimationNode::Expand(const Scene2D::DescriptionPtr&,
                                                              const Scene2D::Variables*) {
    // The node has no child descriptions to offer, whatever it is given.
    return std::nullopt;
}

void AnimationNode::Preload(IResourcePreloader&, const Scene2D::DescriptionPtr&) {}

std::shared_ptr<Scene2D::Node> AnimationNode::Create(IResourceSource*, const Scene2D::DescriptionPtr& description,
                                                     const std::shared_ptr<TransformNodeInstance>& parent) {
    auto desc = std::dynamic_pointer_cast<const Description>(description);
    // Both checks come before the instance is made, so its constructor does not throw for a
    // description of another kind.
    if (!desc || !parent) return nullptr;
    return AnimationNodeInstance::Create(std::move(desc), parent);
}

// The base is built before the body can test desc, so a null one is given an empty id here and
// rejected below. The id is read before desc is moved, because bases are initialized ahead of
// members.
AnimationNodeInstance::AnimationNodeInstance(std::shared_ptr<const AnimationNode::Description> desc,
                                             const std::shared_ptr<TransformNodeInstance>& parent)
    : SpineModifierInstance(desc ? std::string_view(desc->id) : std::string_view(), parent), desc_(std::move(desc)) {
    if (!desc_) throw std::invalid_argument("an animation node needs its description");
}

std::shared_ptr<AnimationNodeInstance> AnimationNodeInstance::Create(
    std::shared_ptr<const AnimationNode::Description> desc, const std::shared_ptr<TransformNodeInstance>& parent) {
    return AttachAndShow(std::make_shared<AnimationNodeInstance>(std::move(desc), parent), parent);
}

void AnimationNodeInstance::OnShown() {
    // The cast gives null both when no node has the id and when the node found is not a Spine
    // node. Nothing is queued in that case; the next showing searches again.
    const auto target = std::dynamic_pointer_cast<SpineNodeInstance>(FindTarget());
    if (!target) return;
    target->Animate(desc_->animation, desc_->track, desc_->weight, desc_->speed, desc_->mix, desc_->loop);
}

void Describe(Common::ClassBuilder<AnimationNode::Description>& b) {
    using D = AnimationNode::Description;
    b.Name("Taleweave.Player.Scene2DNodes.AnimationNode+Description")
        .Alias("Taleweave.Player.AnimationNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("targetID", &D::targetID)
        .Field("animation", &D::animation)
        .Field("track", &D::track)
        .Field("weight", &D::weight)
        .Field("speed", &D::speed)
        .Field("mix", &D::mix)
        .Field("loop", &D::loop);
}

}  // namespace Taleweave::Player::Scene2DNodes
