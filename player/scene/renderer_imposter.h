#pragma once
// RendererImposterRenderer: what imposters ask of the renderer, done with its materials,
// pooled render textures (RenderTextureUtil: within the current device's limits) and mesh
// renderers bound to the imposter's layer objects.

#include "player/scene/imposter.h"

namespace Taleweave::Player {

class RendererImposterRenderer final : public Scene2D::ImposterRenderer {
public:
    std::shared_ptr<Platform::Material> CopyMaterial(const std::shared_ptr<Platform::Material>& material) override;
    int PropertyId(std::string_view name) override;
    void SetFloat(const std::shared_ptr<Platform::Material>& material, int propertyId, float value) override;
    void SetMainTexture(const std::shared_ptr<Platform::Material>& material,
                        const std::shared_ptr<Platform::RenderTexture>& texture) override;
    std::shared_ptr<Platform::RenderTexture> TakeTexture(int width, int height) override;
    void ReturnTexture(const std::shared_ptr<Platform::RenderTexture>& texture) override;
    void AddRectangle(SceneTransform& owner, Platform::Vector2 low, Platform::Vector2 high,
                      const std::shared_ptr<Platform::Material>& material) override;
};

}  // namespace Taleweave::Player
