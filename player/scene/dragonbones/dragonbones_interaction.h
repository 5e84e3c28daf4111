#pragma once
// DragonbonesInteraction: the reader dragging chosen bones of a DragonBones character (the
// description's `interaction` entries). A press (a touch, or the mouse button on screen)
// inside a free bone's area or radius claims that bone; moving the pointer then pushes the
// bone's offset within the entry's limits (translation along its parent's axes, rotation
// about its origin), weighted; let go, the offset springs back at a fixed step with the
// entry's wobble factor and speed. Pointer input comes from the `pointerSource` of the type that
// made the character and reaches the armature's space through its `screenToWorld`.

#include <cstdint>
#include <vector>

#include "platform/render/vector_math.h"
#include "player/scene/dragonbones/dragonbones_node.h"

namespace Taleweave::Player::Scene2DNodes {

class DragonbonesInteraction {
public:
    using State = DragonbonesNode::InteractionState;

    // The states of `entries` whose bones `armature` has, each bone's offset made additive;
    // the last entry first, so that it claims a press before the entries listed above it.
    static std::vector<State> MakeStates(DragonBones::Armature& armature,
                                         const std::vector<DragonbonesNode::Description::Interaction>& entries);
    // One step of `dt` seconds for the character drawn under `armatureObject` and made by
    // `type` (none: the platform's pointer through the scene's camera). With `pointer`, the
    // pointer input of its world claims, drags and lets go of bones first (a hit test's own
    // step passes false, so that one press claims one bone per frame).
    static void Step(std::vector<State>& states, SceneTransform* armatureObject, const DragonbonesNode* type, float dt,
                     bool pointer);

    // An angle in radians brought into [-pi, pi).
    static float NormalizeAngle(float a);
    // `v` turned by the angle whose sine and cosine are `sa` and `ca`.
    static Platform::Vector2 Rotate(Platform::Vector2 v, float sa, float ca);

private:
    static void TouchStart(std::vector<State>& states, const SceneTransform* armatureObject,
                           const DragonbonesNode* type, std::int32_t pointerId, Platform::Vector2 pointerPos);
    static void TouchMove(State& state, const SceneTransform* armatureObject, const DragonbonesNode* type,
                          Platform::Vector2 pointerPos);
    static Platform::Vector2 ToArmatureSpace(const SceneTransform* armatureObject, const DragonbonesNode* type,
                                             Platform::Vector2 screen);
};

}  // namespace Taleweave::Player::Scene2DNodes
