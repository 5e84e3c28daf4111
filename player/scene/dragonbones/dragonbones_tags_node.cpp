/*
 * Turns a comma-separated tag list into display choices for the slots of a character. Showing the
 * node finds the character, parses the list afresh into groups, then walks the character's slots
 * and matches each against the group names. The instance holds weak links to the scene root and
 * the character, so it keeps neither alive. A show that finds no character, or has no list,
 * changes nothing.
 */
#include "player/scene/dragonbones/dragonbones_tags_node.h"

#include <algorithm>
#include <stdexcept>

#include "player/scene/dragonbones/dragonbones_node.h"

namespace Taleweave::Player::Scene2DNodes {
namespace Legacy {

void DragonbonesTagsNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void DragonbonesTagsNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

std::optional<Scene2D::DescriptionList> DragonbonesTagsNode::Expand(const Scene2D::DescriptionPtr&,
                                                                    const Scene2D::Variables*) {
    return std::nullopt;
}

void DragonbonesTagsNode::Preload(IResourcePreloader&, const Scene2D::DescriptionPtr&) {}

std::shared_ptr<Scene2D::Node> DragonbonesTagsNode::Create(IResourceSource*, const Scene2D::DescriptionPtr& description,
                                                           const std::shared_ptr<TransformNodeInstance>& parent) {
    auto desc = std::dynamic_pointer_cast<const Description>(description);
    if (!desc || !parent) return nullptr;
    return DragonbonesTagsNodeInstance::Create(parent, std::move(desc));
}

// For "a,hair:long,short,eye:" the result is tag: [a], hair: [long, short], eye: []. Empty pieces
// are skipped, so an empty list gives no groups. The first colon alone splits a piece: "x:y:z"
// puts "y:z" into group x. After the last comma the end is clamped to the size, and start then
// steps one past it, which ends the loop.
DragonbonesTagsNode::Groups DragonbonesTagsNode::ParseTags(std::string_view tags) {
    Groups groups;
    std::string current = "tag";
    std::size_t start = 0;
    while (start <= tags.size()) {
        const std::size_t comma = std::min(tags.find(',', start), tags.size());
        const std::string_view piece = tags.substr(start, comma - start);
        start = comma + 1;
        if (piece.empty()) continue;
        const std::size_t colon = piece.find(':');
        if (colon == std::string_view::npos) {
            groups[current].emplace_back(piece);
            continue;
        }
        // A piece such as ":long" is dropped and the current group stays. An empty group name
        // would be a prefix of every slot name and so would govern them all.
        if (colon == 0) continue;
        current = std::string(piece.substr(0, colon));
        std::vector<std::string>& group = groups[current];
        const std::string_view tag = piece.substr(colon + 1);
        if (!tag.empty()) group.emplace_back(tag);
    }
    return groups;
}

DragonbonesTagsNodeInstance::DragonbonesTagsNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                                         std::shared_ptr<const DragonbonesTagsNode::Description> desc)
    : Scene2D::Node(desc ? std::string_view(desc->id) : std::string_view()), desc_(std::move(desc)) {
    if (!desc_) throw std::invalid_argument("a tags node needs its description");
    if (parent) root_ = parent->Root();
}

std::shared_ptr<DragonbonesTagsNodeInstance> DragonbonesTagsNodeInstance::Create(
    const std::shared_ptr<TransformNodeInstance>& parent,
    std::shared_ptr<const DragonbonesTagsNode::Description> desc) {
    return TransformNodeInstance::Attach(std::make_shared<DragonbonesTagsNodeInstance>(parent, std::move(desc)),
                                         parent);
}

void DragonbonesTagsNodeInstance::OnAttached() { SetActive(true); }

// Each child is tested as a character before its own children are searched, and a branch without
// one falls through to the next sibling. With children [group holding B, A] the result is B,
// although A sits higher in the tree.
std::shared_ptr<DragonbonesNodeInstance> DragonbonesTagsNodeInstance::FindAnyDB(const TransformNodeInstance& node) {
    for (const auto& child : node.Children()) {
        if (auto db = std::dynamic_pointer_cast<DragonbonesNodeInstance>(child)) return db;
        if (const auto* group = dynamic_cast<const TransformNodeInstance*>(child.get())) {
            if (auto found = FindAnyDB(*group)) return found;
        }
    }
    return nullptr;
}

std::shared_ptr<DragonbonesNodeInstance> DragonbonesTagsNodeInstance::FindTarget() {
    const std::shared_ptr<TransformNodeInstance> root = root_.lock();
    // Without an id the first character of the object is taken, searched anew each time.
    if (!desc_->dragonbonesID) return root ? FindAnyDB(*root) : nullptr;
    return DragonbonesNodeInstance::FindLive(target_, root, desc_->dragonbonesID);
}

// No visible state is kept, so a repeated show applies the tags again and overrides slot displays
// set in between.
void DragonbonesTagsNodeInstance::SetActive(bool active) {
    if (!active) return;
    const std::shared_ptr<DragonbonesNodeInstance> target = FindTarget();
    if (!target || !desc_->tags) return;
    const DragonbonesTagsNode::Groups groups = DragonbonesTagsNode::ParseTags(*desc_->tags);
    const DragonbonesNodeInstance::SlotDisplayMap* slots = target->GetSlotDisplays();
    if (slots == nullptr) return;
    for (const auto& [slot, displays] : *slots) {
        if (desc_->ignoreSlots &&
            std::find(desc_->ignoreSlots->begin(), desc_->ignoreSlots->end(), slot) != desc_->ignoreSlots->end()) {
            continue;
        }
        // A slot can match several groups. With groups "hair" then "hair_back", the slot
        // "hair_back_1" matches both, and the later one wins because each match first clears the
        // slot. A group without tags stops after that clearing, so "eye:" empties the slots whose
        // names start with "eye". Slots that match no group keep their display.
        for (const auto& [group, tags] : groups) {
            if (slot.compare(0, group.size(), group) != 0) continue;
            target->SetSlotDisplay(slot, std::nullopt);
            if (tags.empty()) continue;
            bool chosen = false;
            // Displays form the outer loop, so their order decides and not the order of the tags:
            // displays [hat_red, hat_blue] with tags [blue, red] give hat_red. The inner break
            // leaves just the tag loop, hence the flag to end the outer one.
            for (const std::string& display : displays) {
                for (const std::string& tag : tags) {
                    if (display.find(tag) != std::string::npos) {
                        target->SetSlotDisplay(slot, display);
                        chosen = true;
                        break;
                    }
                }
                if (chosen) break;
            }
        }
    }
}

void Describe(Common::ClassBuilder<DragonbonesTagsNode::Description>& b) {
    using D = DragonbonesTagsNode::Description;
    b.Name("Taleweave.Player.Scene2DNodes.Legacy.DragonbonesTagsNode+Description")
        .Alias("Taleweave.Player.DragonbonesTagsNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("dragonbonesID", &D::dragonbonesID)
        .Field("tags", &D::tags)
        .Field("ignoreSlots", &D::ignoreSlots);
}

}  // namespace Legacy

}  // namespace Taleweave::Player::Scene2DNodes
