/*
 * Registers the two legacy description classes for reflection and adds one factory component of
 * each kind to an object, returning plain pointers to those components for callers to build nodes
 * with.
 */
#include "player/scene/nodes/legacy/legacy_nodes.h"

#include "platform/core/object.h"
#include "player/scene/nodes/legacy/breath_node.h"
#include "player/scene/nodes/legacy/camera_alpha_node.h"

namespace Taleweave::Player::Scene2DNodes::Legacy {

void RegisterLegacyNodeTypes() { Common::Register<BreathNode::Description, CameraAlphaNode::Description>(); }

LegacyNodeTypes AddLegacyNodeTypes(Platform::Object& object) {
    LegacyNodeTypes types;
    types.breath = &object.AddComponent<BreathNode>();
    types.cameraAlpha = &object.AddComponent<CameraAlphaNode>();
    return types;
}

}  // namespace Taleweave::Player::Scene2DNodes::Legacy
