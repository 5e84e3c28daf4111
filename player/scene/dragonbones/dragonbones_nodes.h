#pragma once
// The DragonBones node kinds in one place: the reflection of their descriptions, and the node
// components that a scene set-up puts on one object.

namespace Taleweave::Platform {
class Object;
}

namespace Taleweave::Player::Scene2DNodes {

class DragonbonesNode;
class DragonbonesAnchorNode;
class DragonbonesVariantsNode;
class DragonbonesSkinNode;
namespace Legacy {
class DragonbonesTagsNode;
}

// Registers the description classes of the character, anchor, tags, variants and skin nodes.
void RegisterDragonbonesNodeTypes();

struct DragonbonesNodeTypes {
    DragonbonesNode* character = nullptr;
    DragonbonesAnchorNode* anchor = nullptr;
    Legacy::DragonbonesTagsNode* tags = nullptr;
    DragonbonesVariantsNode* variants = nullptr;
    DragonbonesSkinNode* skin = nullptr;
};

// Adds the five node components to `object`; they register while `object` is active.
DragonbonesNodeTypes AddDragonbonesNodeTypes(Platform::Object& object);

}  // namespace Taleweave::Player::Scene2DNodes
