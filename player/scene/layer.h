#pragma once
// Scene2D::Layer: one drawing layer of the scene. It owns an engine root object, named
// "layer<" + name + ">", whose scale and position map the scene's coordinates ((0, 0) at the
// lower left, the scene size at the upper right) onto the main camera's view, so that the
// scene's height fills the view; and a colour and saturation that tint all it draws.

#include <memory>
#include <string>

#include "platform/core/handle.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene_camera.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player {

class Scene2D::Layer {
public:
    // Makes the root object under `sceneRoot` (keeping its place in the world, on the scene
    // root's render layer) and fits it to `camera`.
    Layer(std::string name, std::shared_ptr<SceneCamera> camera, SceneTransform* sceneRoot);
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // The root object's transform; none once destroyed.
    SceneTransform* Root() const { return root_.Get(); }
    const std::shared_ptr<SceneCamera>& Camera() const { return camera_; }
    void SetCamera(std::shared_ptr<SceneCamera> camera) { camera_ = std::move(camera); }

    float Z() const;
    void SetZ(float z);
    // With s = 2 x the camera's orthographic size / the scene height: scale (s, s, 1) and
    // position (-s x width / 2, -s x height / 2, z kept). Nothing without a camera or height.
    void FitToCamera();
    // Destroys the root object (and everything below it).
    void Destroy();

    Platform::Color color = Platform::Color::White();
    Platform::Color fromColor = Platform::Color::White();
    float saturation = 1.0f;
    float fromSaturation = 1.0f;

private:
    std::string name_;
    Platform::Handle<SceneTransform> root_;
    std::shared_ptr<SceneCamera> camera_;
};

}  // namespace Taleweave::Player
