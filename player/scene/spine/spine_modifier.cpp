/*
 * Remembers whether a node is shown, runs its action on the change to visible, and finds targets
 * through a weak reference to the root, so a search after the root is gone finds nothing.
 */
#include "player/scene/spine/spine_modifier.h"

#include <stdexcept>

namespace Taleweave::Player::Scene2DNodes {

SpineModifierInstance::SpineModifierInstance(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent)
    : Scene2D::Node(id) {
    if (!parent) throw std::invalid_argument("a node acting on a Spine node needs a parent");
    root_ = parent->Root();
}

void SpineModifierInstance::SetActive(bool active) {
    if (active == visible_) return;
    // Stored before OnShown runs, so Visible() already answers true inside it.
    visible_ = active;
    if (active) OnShown();
}

std::shared_ptr<Scene2D::Node> SpineModifierInstance::FindBelowRoot(const std::optional<std::string>& id) const {
    const std::shared_ptr<TransformNodeInstance> root = root_.lock();
    if (!root || !id) return nullptr;
    return root->FindNode(*id);
}

}  // namespace Taleweave::Player::Scene2DNodes
