#pragma once
// Scene2D::INodeType: the interface of the node components, one per description class.
// The scene walks description trees through it (Expand, Preload) before a batch's resources
// load, builds nodes with it (Create) once they are loaded, and asks it what its descriptions
// need of the frame they are drawn into (NeedsUnclampedBlend). A component registers itself
// for its description class while it is enabled (Scene2D::RegisterNodeType).

#include <memory>
#include <optional>

#include "player/scene/scene2d.h"

namespace Taleweave::Player {

class IResourcePreloader;
class IResourceSource;

class Scene2D::INodeType {
public:
    virtual ~INodeType() = default;

    // The child descriptions to build below the node of `description` for these variables
    // (which may be missing), or none for no children.
    virtual std::optional<DescriptionList> Expand(const DescriptionPtr& description, const Variables* variables) = 0;
    // Asks for the resources the description's node will need.
    virtual void Preload(IResourcePreloader& preloader, const DescriptionPtr& description) = 0;
    // The new node, appended to `parent`'s children, or none when it cannot be built.
    // `resources` may be none.
    virtual std::shared_ptr<Node> Create(IResourceSource* resources, const DescriptionPtr& description,
                                         const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& parent) = 0;
    // Whether the node of `description` draws with a blend whose shader hands the blend stage
    // values outside 0 to 1, so that the frame needs a target that keeps them; a grouping kind
    // answers for every description below its own, whatever the variables, through
    // Scene2D::NeedsUnclampedBlend. None by default.
    virtual bool NeedsUnclampedBlend(const NodeDescription& description) {
        (void)description;
        return false;
    }
};

}  // namespace Taleweave::Player
