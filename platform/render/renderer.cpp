/*
 * Ties a renderer to the render device that is current at its construction, and computes bounds.
 * The constructor takes a process-wide serial and registers; the destructor unregisters if a
 * device is still set. World bounds are the local ones put through the local-to-world matrix,
 * starting from a default Bounds without a sprite or mesh.
 */
#include "platform/render/renderer.h"

#include <atomic>

#include "platform/render/mesh.h"
#include "platform/render/render_device.h"
#include "platform/render/sprite.h"

namespace Taleweave::Platform {

namespace {
std::atomic<uint64_t> g_rendererSerial{1};
}

Renderer::Renderer() : serial_(g_rendererSerial++) {
    if (RenderDevice* device = RenderDevice::Current()) device->Register(*this);
}

Renderer::~Renderer() {
    if (device_ != nullptr) device_->Unregister(*this);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    // Null leaves the list empty, so SharedMaterial() then gives null.
    materials_.clear();
    if (material) materials_.push_back(std::move(material));
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
}

Bounds SpriteRenderer::LocalBounds() const { return sprite_ ? sprite_->LocalBounds() : Bounds{}; }

Bounds SpriteRenderer::WorldBounds() const { return LocalBounds().Transformed(LocalToWorld()); }

Bounds MeshRenderer::LocalBounds() const { return mesh_ ? mesh_->GetBounds() : Bounds{}; }

Bounds MeshRenderer::WorldBounds() const { return LocalBounds().Transformed(LocalToWorld()); }

}  // namespace Taleweave::Platform
