#pragma once
// The drawing and legacy node kinds of the 2D scene in one place: the reflection of their
// descriptions (each under its nested and its top-level stored name), and the node components
// that a scene set-up puts on one object.

namespace Taleweave::Platform {
class Object;
}

namespace Taleweave::Player::Scene2DNodes {

class ImageNode;
class ImageScrollNode;
class TextNode;
namespace Legacy {
class BreathNode;
class CameraAlphaNode;
}  // namespace Legacy

// Registers the description classes of the image, image scroll, text, breath and camera alpha
// nodes (and the scene's own, RegisterScene2DTypes) with the reflection registry.
void RegisterSceneNodeTypes();

struct SceneNodeTypes {
    ImageNode* image = nullptr;
    ImageScrollNode* imageScroll = nullptr;
    TextNode* text = nullptr;
    Legacy::BreathNode* breath = nullptr;
    Legacy::CameraAlphaNode* cameraAlpha = nullptr;
};

// Adds the five node components to `object` with the built-in shaders, the image scroll node
// building through the image node; they register while `object` is active.
SceneNodeTypes AddSceneNodeTypes(Platform::Object& object);

}  // namespace Taleweave::Player::Scene2DNodes
