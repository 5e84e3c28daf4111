#pragma once
// SpineModifierInstance: the base of the live nodes that draw nothing and act on a Spine
// node of their own scene object each time they turn from hidden to visible (the skin and
// track animation nodes). The root of the scene object is taken once, when the node is made;
// the target is searched below it anew every time.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "player/scene/scene_node.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Scene2DNodes {

class SpineModifierInstance : public Scene2D::Node {
public:
    // `parent` must be present (std::invalid_argument otherwise).
    SpineModifierInstance(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent);

    // Only a change does something; a change to visible runs OnShown.
    void SetActive(bool active) final;
    bool Visible() const { return visible_; }

protected:
    // Appends the finished node to `parent`, then shows it.
    template <class T>
    static std::shared_ptr<T> AttachAndShow(std::shared_ptr<T> node,
                                            const std::shared_ptr<TransformNodeInstance>& parent) {
        TransformNodeInstance::Attach(node, parent);
        node->SetActive(true);
        return node;
    }
    // The first node with that id below the root (pre-order); none for a missing id.
    std::shared_ptr<Scene2D::Node> FindBelowRoot(const std::optional<std::string>& id) const;
    virtual void OnShown() = 0;

private:
    std::weak_ptr<TransformNodeInstance> root_;
    bool visible_ = false;
};

}  // namespace Taleweave::Player::Scene2DNodes
