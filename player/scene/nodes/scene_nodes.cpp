/*
 * Registers the node descriptions for reflection and puts the image, image scroll and text
 * components on one object, handing back plain pointers that do not own them.
 */
#include "player/scene/nodes/scene_nodes.h"

#include "platform/core/object.h"
#include "player/scene/nodes/image_node.h"
#include "player/scene/nodes/image_scroll_node.h"
#include "player/scene/nodes/text_node.h"
#include "player/scene/scene2d_data.h"

namespace Taleweave::Player::Scene2DNodes {

void RegisterSceneNodeTypes() {
    RegisterScene2DTypes();
    Common::Register<ImageNode::Description, ImageScrollNode::Description, TextNode::Description>();
}

SceneNodeTypes AddSceneNodeTypes(Platform::Object& object) {
    SceneNodeTypes types;
    types.image = &object.AddComponent<ImageNode>();
    types.imageScroll = &object.AddComponent<ImageScrollNode>();
    // The scroll node works through the image node, so the image node has to be added first.
    types.imageScroll->_imageNode = types.image;
    types.text = &object.AddComponent<TextNode>();
    return types;
}

}  // namespace Taleweave::Player::Scene2DNodes
