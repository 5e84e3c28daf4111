/*
 * Forwards the scene's camera calls to a platform camera and, for captures, draws that camera once
 * into a given texture. Without a camera the getters give zeros, the setters do nothing, the point
 * conversions return their input and RenderInto returns false.
 */
#include "player/scene/renderer_scene_camera.h"

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "player/scene/render_binding.h"

namespace Taleweave::Player {

RendererSceneCamera::RendererSceneCamera(Platform::World& world, std::shared_ptr<Platform::Camera> camera,
                                         int renderLayer)
    : world_(world), camera_(std::move(camera)), renderLayer_(renderLayer) {}

float RendererSceneCamera::OrthographicSize() const { return camera_ ? camera_->OrthographicSize() : 0.0f; }

void RendererSceneCamera::SetOrthographicSize(float size) {
    if (camera_) camera_->SetOrthographicSize(size);
}

Platform::Vector3 RendererSceneCamera::Position() const { return camera_ ? camera_->Position() : Platform::Vector3{}; }

void RendererSceneCamera::SetPosition(Platform::Vector3 position) {
    if (camera_) camera_->SetPosition(position);
}

float RendererSceneCamera::Depth() const { return camera_ ? camera_->Depth() : 0.0f; }
int RendererSceneCamera::PixelWidth() const { return camera_ ? camera_->PixelWidth() : 0; }
int RendererSceneCamera::PixelHeight() const { return camera_ ? camera_->PixelHeight() : 0; }

Platform::Vector3 RendererSceneCamera::ScreenToWorldPoint(Platform::Vector3 screen) const {
    return camera_ ? camera_->ScreenToWorldPoint(screen) : screen;
}

Platform::Vector3 RendererSceneCamera::WorldToScreenPoint(Platform::Vector3 world) const {
    return camera_ ? camera_->WorldToScreenPoint(world) : world;
}

bool RendererSceneCamera::RenderInto(Platform::RenderTexture* target) {
    if (!camera_) return false;
    // Bindings otherwise copy their values when enabled and in LateUpdate, so without this a node
    // moved since then would be drawn at its old place.
    RenderBinding::SyncAll(world_);
    // The camera only borrows the target for this one drawing: a pointer that owns nothing.
    std::shared_ptr<Platform::RenderTexture> borrowed(std::shared_ptr<Platform::RenderTexture>(), target);
    camera_->SetTargetTexture(target != nullptr ? borrowed : nullptr);
    const bool drawn = camera_->Render();
    // The borrowed pointer keeps nothing alive, so a target left on the camera would dangle once
    // the caller frees the texture.
    camera_->SetTargetTexture(nullptr);
    return drawn;
}

}  // namespace Taleweave::Player
