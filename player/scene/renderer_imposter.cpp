/*
 * Gives imposters their material copies, pooled textures and textured rectangles. A texture from
 * TakeTexture goes back through ReturnTexture. A rectangle becomes a mesh renderer held by a
 * RenderBinding on the owner's object, which copies the owner's matrix and layer to it each frame.
 */
#include "player/scene/renderer_imposter.h"

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_device.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "player/engine/modules/transitions/render_texture_util.h"
#include "player/scene/render_binding.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player {

std::shared_ptr<Platform::Material> RendererImposterRenderer::CopyMaterial(
    const std::shared_ptr<Platform::Material>& material) {
    // A null material gives a null copy, which SetFloat and SetMainTexture then pass over.
    return material ? std::make_shared<Platform::Material>(*material) : nullptr;
}

int RendererImposterRenderer::PropertyId(std::string_view name) { return Platform::ShaderPropertyId(name); }

void RendererImposterRenderer::SetFloat(const std::shared_ptr<Platform::Material>& material, int propertyId,
                                        float value) {
    if (material) material->SetFloat(propertyId, value);
}

void RendererImposterRenderer::SetMainTexture(const std::shared_ptr<Platform::Material>& material,
                                              const std::shared_ptr<Platform::RenderTexture>& texture) {
    if (material) material->SetMainTexture(texture);
}

std::shared_ptr<Platform::RenderTexture> RendererImposterRenderer::TakeTexture(int width, int height) {
    // Within the device's limits, with alpha, at the device's usual precision.
    return RenderTextureUtil::Create(width, height, false, false, true);
}

void RendererImposterRenderer::ReturnTexture(const std::shared_ptr<Platform::RenderTexture>& texture) {
    RenderTextureUtil::Release(texture);
}

void RendererImposterRenderer::AddRectangle(SceneTransform& owner, Platform::Vector2 low, Platform::Vector2 high,
                                            const std::shared_ptr<Platform::Material>& material) {
    auto mesh = std::make_shared<Platform::Mesh>();
    // Corners run low-left, low-right, high-left, high-right, and the texture coordinates below
    // must keep that order.
    mesh->SetVertices({{low.x, low.y, 0.0f}, {high.x, low.y, 0.0f}, {low.x, high.y, 0.0f}, {high.x, high.y, 0.0f}});
    mesh->SetUVs({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}});
    // Both triangles turn the same way: for a rectangle from (0, 0) to (2, 1) each runs clockwise
    // with x to the right and y up, so culling treats the two halves alike.
    mesh->SetIndices({0, 2, 1, 2, 3, 1});
    auto renderer = std::make_shared<Platform::MeshRenderer>();
    renderer->SetMesh(std::move(mesh));
    renderer->SetSharedMaterial(material);
    owner.GetObject().AddComponent<RenderBinding>(std::move(renderer));
}

}  // namespace Taleweave::Player
