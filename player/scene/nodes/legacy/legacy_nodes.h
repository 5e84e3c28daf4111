#pragma once
// The legacy node kinds of the 2D scene, which act on the images of their scene object: the
// reflection of their descriptions (each under its nested and its top-level stored name), and
// their node components on one object.

namespace Taleweave::Platform {
class Object;
}

namespace Taleweave::Player::Scene2DNodes::Legacy {

class BreathNode;
class CameraAlphaNode;

// Registers the description classes of the breath and camera alpha nodes with the reflection
// registry.
void RegisterLegacyNodeTypes();

struct LegacyNodeTypes {
    BreathNode* breath = nullptr;
    CameraAlphaNode* cameraAlpha = nullptr;
};

// Adds the two node components to `object` with the built-in shaders; they register while
// `object` is active.
LegacyNodeTypes AddLegacyNodeTypes(Platform::Object& object);

}  // namespace Taleweave::Player::Scene2DNodes::Legacy
