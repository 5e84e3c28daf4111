#pragma once
// RenderBinding: keeps a renderer in step with the engine transform of its object (its
// object-to-world matrix, its render layer, and whether the object is shown in the hierarchy)
// every frame before drawing. Drawing nodes put one on each object they draw with.

#include <memory>

#include "platform/core/component.h"

namespace Taleweave::Platform {
class Renderer;
class World;
}  // namespace Taleweave::Platform

namespace Taleweave::Player {

class RenderBinding final : public Platform::Component {
public:
    explicit RenderBinding(std::shared_ptr<Platform::Renderer> renderer) : renderer_(std::move(renderer)) {}

    const std::shared_ptr<Platform::Renderer>& Renderer() const { return renderer_; }
    // Copies the transform's values to the renderer now.
    void Sync();
    // Every binding of the world, shown or hidden; before drawing outside the frame's step
    // (a capture in the middle of a frame).
    static void SyncAll(Platform::World& world);

protected:
    void OnEnable() override { Sync(); }
    void OnDisable() override;
    void LateUpdate() override { Sync(); }
    void OnDestroy() override { renderer_.reset(); }
    // A copy draws nothing: renderers are not shared between objects.
    std::unique_ptr<Platform::Component> Clone() const override { return std::make_unique<RenderBinding>(nullptr); }

private:
    std::shared_ptr<Platform::Renderer> renderer_;
};

}  // namespace Taleweave::Player
