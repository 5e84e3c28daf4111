#pragma once
// Camera: an orthographic camera looking along +z (larger z is farther) from its position.
// It sees orthographicSize units above and below its position and orthographicSize x aspect
// to each side, from nearClip to farClip in front of it; it draws the renderers whose layer
// is in its culling mask, into its target texture or the screen, after clearing as its clear
// flags say. Cameras made while a render device exists are rendered by RenderFrame in depth
// order (lower first; equal depths in creation order) while enabled; Render draws one now.
// Screen points are pixels of the target from its lower-left corner.

#include <cstdint>
#include <memory>

#include "platform/render/vector_math.h"

namespace Taleweave::Platform {

class RenderDevice;
class RenderTexture;

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera {
public:
    Camera();
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    Vector3 Position() const { return position_; }
    void SetPosition(Vector3 position) { position_ = position; }
    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    // Width / height; from the target's pixel size unless set (a value <= 0 resets that).
    float Aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect; }
    void SetClipPlanes(float nearClip, float farClip) {
        near_ = nearClip;
        far_ = farClip;
    }

    float Depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
    bool Sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask_ >> layer & 1u) != 0; }

    CameraClearFlags ClearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    Color BackgroundColor() const { return background_; }
    void SetBackgroundColor(Color color) { background_ = color; }

    // The texture it draws into; none: the screen.
    const std::shared_ptr<RenderTexture>& TargetTexture() const { return target_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { target_ = std::move(texture); }

    // Size in pixels of what it draws into (the target, else the device's screen size).
    int PixelWidth() const;
    int PixelHeight() const;

    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 ProjectionMatrix() const;
    // World point -> screen pixel (x, y) with z the world distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // Screen pixel (x, y) and distance z in front of the camera -> world point.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // The world box it sees.
    Bounds ViewBounds() const;

    // Draws now, once; false without a render device or with a destroyed target.
    bool Render();

    uint64_t Serial() const { return serial_; }

private:
    friend class RenderDevice;
    RenderDevice* device_ = nullptr;
    bool enabled_ = true;
    Vector3 position_{0.0f, 0.0f, -10.0f};
    float orthographicSize_ = 5.0f;
    float aspect_ = 0.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    float depth_ = 0.0f;
    uint32_t cullingMask_ = 0xFFFFFFFFu;
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    Color background_{0.0f, 0.0f, 0.0f, 1.0f};
    std::shared_ptr<RenderTexture> target_;
    uint64_t serial_;
};

}  // namespace Taleweave::Platform
