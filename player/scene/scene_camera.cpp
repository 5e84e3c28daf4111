/*
 * Maps points between screen pixels and world space for a camera looking straight along z. Each
 * axis goes through a 0 to 1 fraction of the view, and z is only shifted by the camera's own z.
 * The two conversions undo each other, up to float rounding, while both pixel sizes are positive
 * and the orthographic size is not 0.
 */
#include "player/scene/scene_camera.h"

namespace Taleweave::Player {

// The view is 2 x size high and 2 x size x aspect wide, centred on the camera's x and y.
Platform::Vector3 OrthographicSceneCamera::ScreenToWorldPoint(Platform::Vector3 screen) const {
    if (pixelWidth_ <= 0 || pixelHeight_ <= 0) return {position_.x, position_.y, position_.z + screen.z};
    const float aspect = static_cast<float>(pixelWidth_) / static_cast<float>(pixelHeight_);
    const float halfHeight = orthographicSize_;
    const float halfWidth = orthographicSize_ * aspect;
    const float u = screen.x / static_cast<float>(pixelWidth_);
    const float v = screen.y / static_cast<float>(pixelHeight_);
    // With 1080 x 1920 pixels, size 9.6 and the camera at x 0, halfWidth is 5.4; pixel x 270 gives
    // u 0.25 and world x -2.7.
    return {position_.x - halfWidth + u * 2.0f * halfWidth, position_.y - halfHeight + v * 2.0f * halfHeight,
            position_.z + screen.z};
}

Platform::Vector3 OrthographicSceneCamera::WorldToScreenPoint(Platform::Vector3 world) const {
    // A size of 0 is tested here only, because this direction divides by the view size.
    if (pixelWidth_ <= 0 || pixelHeight_ <= 0 || orthographicSize_ == 0.0f) return {0.0f, 0.0f, world.z - position_.z};
    const float aspect = static_cast<float>(pixelWidth_) / static_cast<float>(pixelHeight_);
    const float halfHeight = orthographicSize_;
    const float halfWidth = orthographicSize_ * aspect;
    const float u = (world.x - (position_.x - halfWidth)) / (2.0f * halfWidth);
    const float v = (world.y - (position_.y - halfHeight)) / (2.0f * halfHeight);
    return {u * static_cast<float>(pixelWidth_), v * static_cast<float>(pixelHeight_), world.z - position_.z};
}

bool OrthographicSceneCamera::RenderInto(Platform::RenderTexture*) { return false; }

}  // namespace Taleweave::Player
