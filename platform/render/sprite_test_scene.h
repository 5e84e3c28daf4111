#pragma once
// SpriteTestScene: the renderer's stand-in picture for the app's run command until the story
// scene draws. A background that cycles its colour, a ring of textured sprites (a
// checkerboard made in code) turning about the centre, and a row of squares in the colour
// shader that blink once a second, all through one camera, so a screenshot shows sprites,
// shapes, blending and time.
//
//   auto scene = SpriteTestScene::Create(device);   // after RenderDevice::Create
//   host.Run(world, {.draw = [&](const FrameInfo& f) { scene->Draw(f.time, f.width, f.height); }});

#include <memory>
#include <vector>

#include "platform/render/render_device.h"
#include "platform/render/sprite.h"

namespace Taleweave::Platform {

class SpriteTestScene {
public:
    // Null when the device cannot make the scene's texture.
    static std::unique_ptr<SpriteTestScene> Create(RenderDevice& device);

    // Lays the scene out for the time (seconds) and drawable size, then renders the frame.
    void Draw(double time, int width, int height);

    size_t SpriteCount() const { return sprites_.size(); }

private:
    explicit SpriteTestScene(RenderDevice& device) : device_(device) {}

    RenderDevice& device_;
    Camera camera_;
    std::shared_ptr<Sprite> checker_;
    std::shared_ptr<Sprite> square_;
    std::vector<std::unique_ptr<SpriteRenderer>> sprites_;
    std::vector<std::unique_ptr<SpriteRenderer>> squares_;
};

}  // namespace Taleweave::Platform
