#pragma once
// Renderers: things a camera draws. A renderer has a local-to-world matrix (set by its owner,
// e.g. a transform component), a render layer (0 to 31, matched against camera culling
// masks), a sorting order, shared materials and an optional property block. Renderers made
// while a render device exists are drawn by its cameras until destroyed or disabled.
//   SpriteRenderer: one sprite, tinted by a colour (the vertex colour), one material; sprites
//                   of one material and texture are batched into one draw.
//   MeshRenderer:   a mesh, one material per sub-mesh (the last one repeats).
// Draw order within a camera: render queue of the material, then sorting order, then depth
// (farther first), then material, then creation order.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/vector_math.h"

namespace Taleweave::Platform {

class Mesh;
class RenderDevice;
class Sprite;

class Renderer {
public:
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    const Matrix4x4& LocalToWorld() const { return localToWorld_; }
    void SetLocalToWorld(const Matrix4x4& matrix) { localToWorld_ = matrix; }

    // World-space bounds of what it draws.
    virtual Bounds WorldBounds() const = 0;
    virtual Bounds LocalBounds() const = 0;

    std::shared_ptr<Material> SharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    uint64_t Serial() const { return serial_; }

protected:
    Renderer();

private:
    friend class RenderDevice;
    RenderDevice* device_ = nullptr;
    bool enabled_ = true;
    int layer_ = 0;
    int sortingOrder_ = 0;
    Matrix4x4 localToWorld_;
    std::vector<std::shared_ptr<Material>> materials_;
    uint64_t serial_;
};

class SpriteRenderer final : public Renderer {
public:
    SpriteRenderer() = default;

    const std::shared_ptr<Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    bool FlipX() const { return flipX_; }
    void SetFlipX(bool flip) { flipX_ = flip; }
    bool FlipY() const { return flipY_; }

    Bounds WorldBounds() const override;
    Bounds LocalBounds() const override;

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::White();
    bool flipX_ = false;
    bool flipY_ = false;
};

class MeshRenderer final : public Renderer {
public:
    MeshRenderer() = default;

    const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

    Bounds WorldBounds() const override;
    Bounds LocalBounds() const override;

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace Taleweave::Platform
