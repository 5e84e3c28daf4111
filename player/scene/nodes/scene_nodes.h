#pragma once
// The drawing node kinds of the 2D scene in one place: the reflection of their descriptions
// (each under its nested and its top-level stored name), and the node components that a scene
// set-up puts on one object. The legacy kinds built on them are legacy/legacy_nodes.h's.

namespace Taleweave::Platform {
class Object;
}

namespace Taleweave::Player::Scene2DNodes {

class ImageNode;
class ImageScrollNode;
class TextNode;

// Registers the description classes of the image, image scroll and text nodes (and the
// scene's own, RegisterScene2DTypes) with the reflection registry.
void RegisterSceneNodeTypes();

struct SceneNodeTypes {
    ImageNode* image = nullptr;
    ImageScrollNode* imageScroll = nullptr;
    TextNode* text = nullptr;
};

// Adds the three node components to `object` with the built-in shaders, the image scroll node
// building through the image node; they register while `object` is active.
SceneNodeTypes AddSceneNodeTypes(Platform::Object& object);

}  // namespace Taleweave::Player::Scene2DNodes
