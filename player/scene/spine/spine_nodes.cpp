/*
 * Holds two set-up steps that do not call each other: one gives reflection the description
 * classes, the other puts the node components on an object and returns plain pointers, usable
 * while those components live.
 */
#include "player/scene/spine/spine_nodes.h"

#include "platform/core/object.h"
#include "player/scene/spine/animation_node.h"
#include "player/scene/spine/spine_node.h"
#include "player/scene/spine/spine_skin_node.h"

namespace Taleweave::Player::Scene2DNodes {

void RegisterSpineNodeTypes() {
    Common::Register<SpineNode::Description, SpineSkinNode::Description, AnimationNode::Description>();
}

SpineNodeTypes AddSpineNodeTypes(Platform::Object& object) {
    SpineNodeTypes types;
    types.spine = &object.AddComponent<SpineNode>();
    types.skin = &object.AddComponent<SpineSkinNode>();
    types.animation = &object.AddComponent<AnimationNode>();
    return types;
}

}  // namespace Taleweave::Player::Scene2DNodes
