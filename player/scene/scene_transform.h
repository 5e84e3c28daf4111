#pragma once
// SceneTransform: the engine transform of the 2D scene, a component on a Platform::Object.
// It holds a local position, a rotation (Euler angles in degrees, of which the scene only
// ever turns the third, about the view axis), a local scale and the render-layer number
// (0 to 31) that cameras cull by. The object gives the name, the parent, the shown state and
// destruction. World values are the parents' transforms composed down to this one.
//
// Drawing components placed on these objects read LocalToWorld() and RenderLayer().

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/vector_math.h"

namespace Taleweave::Platform {
class World;
}

namespace Taleweave::Player {

class SceneTransform final : public Platform::Cloneable<SceneTransform> {
public:
    SceneTransform() = default;

    // A new active object named `name` with a transform, last under `parent` (none: a root
    // of `world`), at the parent's origin with no rotation and unit scale.
    static SceneTransform& Create(Platform::World& world, std::string name, SceneTransform* parent);

    // The transform of the parent object, or none (a root, or a parent without one).
    SceneTransform* Parent() const;
    // Moves the object under `parent` (none: a root). With `worldPositionStays` the local
    // values are changed so that the world position, rotation and scale stay as they were;
    // otherwise the local values are kept. False when the engine refuses the move.
    bool SetParent(SceneTransform* parent, bool worldPositionStays = false);

    Platform::Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Platform::Vector3 position) { localPosition_ = position; }
    Platform::Vector3 LocalEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Platform::Vector3 degrees) { localEuler_ = degrees; }
    Platform::Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Platform::Vector3 scale) { localScale_ = scale; }

    int RenderLayer() const { return renderLayer_; }
    void SetRenderLayer(int layer) { renderLayer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }
    // This object and every object below it that has a transform.
    void SetRenderLayerRecursively(int layer);

    // Object to world: the parents' matrices times this one's (translation, rotation about
    // the view axis, scale).
    Platform::Matrix4x4 LocalToWorld() const;
    Platform::Vector3 Position() const;  // world position
    // World scale as the product of the local scales up the chain (rotation ignored).
    Platform::Vector3 LossyScale() const;
    // World rotation about the view axis, degrees: the sum of the local ones.
    float WorldRotationZ() const;
    Platform::Vector3 TransformPoint(Platform::Vector3 local) const;
    Platform::Vector3 InverseTransformPoint(Platform::Vector3 world) const;

    const std::string& Name() const;
    void SetName(std::string name);
    bool ActiveSelf() const;
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    // Destroys the object and everything below it (at the end of the frame; handles read
    // empty at once).
    void DestroyObject();

private:
    Platform::Vector3 localPosition_{};
    Platform::Vector3 localEuler_{};
    Platform::Vector3 localScale_{1.0f, 1.0f, 1.0f};
    int renderLayer_ = 0;
};

}  // namespace Taleweave::Player
