/*
 * Hands an object's matrix, layer and visibility to its renderer; an object without a
 * SceneTransform keeps the renderer's last matrix and layer but still switches it on or off, and
 * without a renderer nothing happens.
 */
#include "player/scene/render_binding.h"

#include "platform/core/world.h"
#include "platform/render/renderer.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player {

void RenderBinding::Sync() {
    if (!renderer_) return;
    if (const auto* transform = GetComponent<SceneTransform>()) {
        renderer_->SetLocalToWorld(transform->LocalToWorld());
        renderer_->SetLayer(transform->RenderLayer());
    }
    renderer_->SetEnabled(IsActiveAndEnabled());
}

void RenderBinding::OnDisable() {
    if (renderer_) renderer_->SetEnabled(false);
}

void RenderBinding::SyncAll(Platform::World& world) {
    for (RenderBinding* binding : world.FindComponents<RenderBinding>(true)) binding->Sync();
}

}  // namespace Taleweave::Player
