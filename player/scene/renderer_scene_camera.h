#pragma once
// RendererSceneCamera: the scene's camera on one of the renderer's cameras. Its captures draw
// the render layer it is given (the camera's culling mask is its own to set), after bringing
// the renderers of the scene's world up to date.

#include <memory>

#include "player/scene/scene_camera.h"

namespace Taleweave::Platform {
class Camera;
class World;
}  // namespace Taleweave::Platform

namespace Taleweave::Player {

class RendererSceneCamera final : public SceneCamera {
public:
    // `world` (the scene's) outlives the camera.
    RendererSceneCamera(Platform::World& world, std::shared_ptr<Platform::Camera> camera, int renderLayer = 0);

    const std::shared_ptr<Platform::Camera>& Camera() const { return camera_; }

    float OrthographicSize() const override;
    void SetOrthographicSize(float size) override;
    Platform::Vector3 Position() const override;
    void SetPosition(Platform::Vector3 position) override;
    float Depth() const override;
    int PixelWidth() const override;
    int PixelHeight() const override;
    int RenderLayer() const override { return renderLayer_; }
    Platform::Vector3 ScreenToWorldPoint(Platform::Vector3 screen) const override;
    Platform::Vector3 WorldToScreenPoint(Platform::Vector3 world) const override;
    // Brings every renderer of the scene up to date, draws once into `target` (none: the
    // screen) and leaves the camera drawing to the screen.
    bool RenderInto(Platform::RenderTexture* target) override;

private:
    Platform::World& world_;
    std::shared_ptr<Platform::Camera> camera_;
    int renderLayer_;
};

}  // namespace Taleweave::Player
