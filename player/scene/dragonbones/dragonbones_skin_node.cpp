/*
 * Fetches a second DragonBones data file and passes it to an existing character as a replacement
 * skin. Preload requests the data, Create looks it up by the same path list and builds an instance
 * that shares ownership of it. The instance keeps a weak link to its parent's root and searches
 * for the character by id when it turns visible, so no character is bound at construction.
 */
#include "player/scene/dragonbones/dragonbones_skin_node.h"

#include <stdexcept>

#include "player/scene/dragonbones/dragonbones_node.h"

namespace Taleweave::Player::Scene2DNodes {

void DragonbonesSkinNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void DragonbonesSkinNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

std::vector<std::string> DragonbonesSkinNode::Description::ResourcePaths() const {
    // Preload and Create both take their paths from here, so the data asked for is the data looked
    // up later. A list built differently in one of them could miss the loaded entry.
    return CharacterPaths(path, atlasPaths);
}

std::optional<Scene2D::DescriptionList> DragonbonesSkinNode::Expand(const Scene2D::DescriptionPtr&,
                                                                    const Scene2D::Variables*) {
    return std::nullopt;
}

void DragonbonesSkinNode::Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) {
    const auto* desc = dynamic_cast<const Description*>(description.get());
    if (desc == nullptr || !desc->path || desc->path->empty()) return;
    preloader.Request<DragonbonesLoader>(desc->ResourcePaths());
}

std::shared_ptr<Scene2D::Node> DragonbonesSkinNode::Create(IResourceSource* resources,
                                                           const Scene2D::DescriptionPtr& description,
                                                           const std::shared_ptr<TransformNodeInstance>& parent) {
    auto desc = std::dynamic_pointer_cast<const Description>(description);
    if (!desc || !parent || resources == nullptr || !desc->path) return nullptr;
    std::shared_ptr<DragonBonesData> data = resources->Get<DragonBonesData>(desc->ResourcePaths());
    if (!data) return nullptr;
    return DragonbonesSkinNodeInstance::Create(std::move(desc), std::move(data), parent);
}

// The base reads desc->id before desc is moved into desc_, because a base is initialised ahead of
// the members. Its null test lets a missing description reach the throw below instead of being
// dereferenced.
DragonbonesSkinNodeInstance::DragonbonesSkinNodeInstance(std::shared_ptr<const DragonbonesSkinNode::Description> desc,
                                                         std::shared_ptr<DragonBonesData> data,
                                                         const std::shared_ptr<TransformNodeInstance>& parent)
    : Scene2D::Node(desc ? std::string_view(desc->id) : std::string_view()),
      desc_(std::move(desc)),
      data_(std::move(data)) {
    if (!desc_ || !parent) throw std::invalid_argument("a skin node needs its description and a parent");
    root_ = parent->Root();
}

std::shared_ptr<DragonbonesSkinNodeInstance> DragonbonesSkinNodeInstance::Create(
    std::shared_ptr<const DragonbonesSkinNode::Description> desc, std::shared_ptr<DragonBonesData> data,
    const std::shared_ptr<TransformNodeInstance>& parent) {
    return TransformNodeInstance::Attach(
        std::make_shared<DragonbonesSkinNodeInstance>(std::move(desc), std::move(data), parent), parent);
}

void DragonbonesSkinNodeInstance::OnAttached() { SetActive(true); }

// Null when the root is gone, no id is given, or the id leads to no node or to one of another
// kind.
std::shared_ptr<DragonbonesNodeInstance> DragonbonesSkinNodeInstance::FindTarget() const {
    const std::shared_ptr<TransformNodeInstance> root = root_.lock();
    if (!root || !desc_->dragonbonesID) return nullptr;
    return std::dynamic_pointer_cast<DragonbonesNodeInstance>(root->FindNode(*desc_->dragonbonesID));
}

void DragonbonesSkinNodeInstance::SetActive(bool active) {
    // A call that repeats the current state stops here: show, show, hide, show replaces the skin
    // twice. The flag starts false, which lets the first show from OnAttached through. It is set
    // before the search, so a show that finds no character still counts and a later try needs a
    // hide first.
    if (active == visible_) return;
    visible_ = active;
    if (!active) return;
    if (const std::shared_ptr<DragonbonesNodeInstance> target = FindTarget()) target->ReplaceSkin(data_);
}

void Describe(Common::ClassBuilder<DragonbonesSkinNode::Description>& b) {
    using D = DragonbonesSkinNode::Description;
    b.Name("Taleweave.Player.Scene2DNodes.DragonbonesSkinNode+Description")
        .Alias("Taleweave.Player.DragonbonesSkinNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("dragonbonesID", &D::dragonbonesID)
        .Field("path", &D::path)
        .Field("atlasPaths", &D::atlasPaths);
}

}  // namespace Taleweave::Player::Scene2DNodes
