#pragma once
// SceneCamera: what the scene asks of an orthographic camera looking along +z: its view
// height (the orthographic size, half the view height in world units), its place, its depth
// among cameras, the pixel size of what it draws into (the screen unless it has a target),
// the render layer its captures draw, the conversions between screen pixels (origin at the
// lower-left corner) and world points, and one rendering into a target. The app gives the
// scene cameras of the renderer; tests give plain ones.

#include <memory>

#include "platform/render/vector_math.h"

namespace Taleweave::Platform {
class RenderTexture;
}

namespace Taleweave::Player {

class SceneCamera {
public:
    virtual ~SceneCamera() = default;

    virtual float OrthographicSize() const = 0;
    virtual void SetOrthographicSize(float size) = 0;
    virtual Platform::Vector3 Position() const = 0;
    virtual void SetPosition(Platform::Vector3 position) = 0;
    virtual float Depth() const = 0;
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
    // The render layer whose objects the camera draws when it captures (0 to 31).
    virtual int RenderLayer() const = 0;
    // Screen pixel (x, y) and distance z in front of the camera to a world point, and back.
    virtual Platform::Vector3 ScreenToWorldPoint(Platform::Vector3 screen) const = 0;
    virtual Platform::Vector3 WorldToScreenPoint(Platform::Vector3 world) const = 0;
    // Draws once into `target` (none: the screen); false when nothing could be drawn.
    virtual bool RenderInto(Platform::RenderTexture* target) = 0;
};

// An orthographic camera kept as plain numbers: the conversions, without drawing (RenderInto
// draws nothing and answers false). The pixel size is what it is given.
class OrthographicSceneCamera : public SceneCamera {
public:
    float OrthographicSize() const override { return orthographicSize_; }
    void SetOrthographicSize(float size) override { orthographicSize_ = size; }
    Platform::Vector3 Position() const override { return position_; }
    void SetPosition(Platform::Vector3 position) override { position_ = position; }
    float Depth() const override { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    int PixelWidth() const override { return pixelWidth_; }
    int PixelHeight() const override { return pixelHeight_; }
    void SetPixelSize(int width, int height) {
        pixelWidth_ = width;
        pixelHeight_ = height;
    }
    int RenderLayer() const override { return renderLayer_; }
    void SetRenderLayer(int layer) { renderLayer_ = layer; }
    Platform::Vector3 ScreenToWorldPoint(Platform::Vector3 screen) const override;
    Platform::Vector3 WorldToScreenPoint(Platform::Vector3 world) const override;
    bool RenderInto(Platform::RenderTexture* target) override;

private:
    float orthographicSize_ = 5.0f;
    Platform::Vector3 position_{0.0f, 0.0f, -10.0f};
    float depth_ = 0.0f;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    int renderLayer_ = 0;
};

}  // namespace Taleweave::Player
