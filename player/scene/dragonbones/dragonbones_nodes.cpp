#include "player/scene/dragonbones/dragonbones_nodes.h"

#include "platform/core/object.h"
#include "player/scene/dragonbones/dragonbones_anchor_node.h"
#include "player/scene/dragonbones/dragonbones_node.h"
#include "player/scene/dragonbones/dragonbones_skin_node.h"
#include "player/scene/dragonbones/dragonbones_tags_node.h"
#include "player/scene/dragonbones/dragonbones_variants_node.h"

namespace Taleweave::Player::Scene2DNodes {

void RegisterDragonbonesNodeTypes() {
    Common::Register<DragonbonesNode::Description, DragonbonesAnchorNode::Description,
                     Legacy::DragonbonesTagsNode::Description, DragonbonesVariantsNode::Description,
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
