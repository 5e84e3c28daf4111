#pragma once
// The Spine node kinds in one place: the reflection of their descriptions and the node
// components a scene set-up puts on one object.

namespace Taleweave::Platform {
class Object;
}

namespace Taleweave::Player::Scene2DNodes {

class AnimationNode;
class SpineNode;
class SpineSkinNode;

// Registers the description classes of the Spine, Spine skin and animation nodes with the
// reflection registry.
void RegisterSpineNodeTypes();

struct SpineNodeTypes {
    SpineNode* spine = nullptr;
    SpineSkinNode* skin = nullptr;
    AnimationNode* animation = nullptr;
};

// Adds the three node components to `object`; they register while `object` is active.
SpineNodeTypes AddSpineNodeTypes(Platform::Object& object);

}  // namespace Taleweave::Player::Scene2DNodes
