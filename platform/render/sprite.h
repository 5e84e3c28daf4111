#pragma once
// Sprite: a rectangle of a texture shown as a quad. The rectangle is in texture pixels from
// the lower-left corner; the pivot (fractions of the rectangle, (0, 0) the lower-left corner)
// lies at the local origin; `pixelsPerUnit` texture pixels make one local unit.

#include <array>
#include <memory>

#include "platform/render/vector_math.h"

namespace Taleweave::Platform {

class Texture;

class Sprite {
public:
    // Null for a missing texture or a rectangle without area; pixelsPerUnit <= 0 counts as 1.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100.0f);
    // The whole texture, pivot at the lower-left corner, one pixel per unit.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture);

    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    Rect TextureRect() const { return rect_; }

    // Corners in local units: lower left, lower right, upper left, upper right.
    const std::array<Vector3, 4>& Corners() const { return corners_; }
    // Texture coordinates of the corners, same order.
    const std::array<Vector2, 4>& UVs() const { return uvs_; }
    // Local bounds (z extent 0).
    Bounds LocalBounds() const;
    // Size in local units.
    Vector2 Size() const;

private:
    Sprite() = default;
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    std::array<Vector3, 4> corners_{};
    std::array<Vector2, 4> uvs_{};
};

}  // namespace Taleweave::Platform
