#include "platform/render/camera.h"

#include <atomic>

#include "platform/render/render_device.h"

namespace Taleweave::Platform {

namespace {
std::atomic<uint64_t> g_cameraSerial{1};
}

Camera::Camera() : serial_(g_cameraSerial++) {
    if (RenderDevice* device = RenderDevice::Current()) device->Register(*this);
}

Camera::~Camera() {
    if (device_ != nullptr) device_->Unregister(*this);
}

int Camera::PixelWidth() const {
    if (target_) return target_->Width();
    RenderDevice* device = device_ != nullptr ? device_ : RenderDevice::Current();
    return device != nullptr ? device->ScreenWidth() : 0;
}

int Camera::PixelHeight() const {
    if (target_) return target_->Height();
    RenderDevice* device = device_ != nullptr ? device_ : RenderDevice::Current();
    return device != nullptr ? device->ScreenHeight() : 0;
}

float Camera::Aspect() const {
    if (aspect_ > 0.0f) return aspect_;
    const int w = PixelWidth();
    const int h = PixelHeight();
    return (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
    return Matrix4x4::Translation({-position_.x, -position_.y, -position_.z});
}

Matrix4x4 Camera::ProjectionMatrix() const {
    const float h = orthographicSize_;
    const float w = orthographicSize_ * Aspect();
    return Matrix4x4::Orthographic(-w, w, -h, h, near_, far_);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const float h = orthographicSize_;
    const float w = orthographicSize_ * Aspect();
    const auto pw = static_cast<float>(PixelWidth());
    const auto ph = static_cast<float>(PixelHeight());
    const float nx = w != 0.0f ? (world.x - position_.x + w) / (2.0f * w) : 0.0f;
    const float ny = h != 0.0f ? (world.y - position_.y + h) / (2.0f * h) : 0.0f;
    return {nx * pw, ny * ph, world.z - position_.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const float h = orthographicSize_;
    const float w = orthographicSize_ * Aspect();
    const auto pw = static_cast<float>(PixelWidth());
    const auto ph = static_cast<float>(PixelHeight());
    const float nx = pw > 0.0f ? screen.x / pw : 0.0f;
    const float ny = ph > 0.0f ? screen.y / ph : 0.0f;
    return {position_.x - w + nx * 2.0f * w, position_.y - h + ny * 2.0f * h, position_.z + screen.z};
}

Bounds Camera::ViewBounds() const {
    const float h = orthographicSize_;
    const float w = orthographicSize_ * Aspect();
    return Bounds::FromMinMax({position_.x - w, position_.y - h, position_.z + near_},
                              {position_.x + w, position_.y + h, position_.z + far_});
}

bool Camera::Render() { return device_ != nullptr && device_->RenderCamera(*this); }

}  // namespace Taleweave::Platform
