#include "player/scene/dragonbones/dragonbones_nodes.h"

#include "platform/core/object.h"
#include "player/scene/dragonbones/dragonbones_anchor_node.h"
#include "player/scene/dragonbones/dragonbones_node.h"
#include "player/scene/dragonbones/dragonbones_skin_node.h"
#include "player/scene/dragonbones/dragonbones_tags_node.h"
#include "player/scene/dragonbones/dragonbones_variants_node.h"

namespace Taleweave::Player::Scene2DNodes {

void RegisterDragonbonesNodeTypes() {
    // The records held by value inside the descriptions too: a stored scene names their types,
    // and the reader drops a record whose type it cannot find.
    Common::Register<DragonbonesNode::Description, DragonbonesNode::Description::Interaction,
                     DragonbonesNode::Description::Area, DragonbonesAnchorNode::Description,
                     Legacy::DragonbonesTagsNode::Description, DragonbonesVariantsNode::Description,
                     DragonbonesVariantsNode::Conditions, DragonbonesVariantsNode::Condition,
                     DragonbonesSkinNode::Description>();
}

DragonbonesNodeTypes AddDragonbonesNodeTypes(Platform::Object& object) {
    DragonbonesNodeTypes types;
    types.character = &object.AddComponent<DragonbonesNode>();
    types.anchor = &object.AddComponent<DragonbonesAnchorNode>();
    types.tags = &object.AddComponent<Legacy::DragonbonesTagsNode>();
    types.variants = &object.AddComponent<DragonbonesVariantsNode>();
    types.skin = &object.AddComponent<DragonbonesSkinNode>();
    return types;
}

}  // namespace Taleweave::Player::Scene2DNodes
