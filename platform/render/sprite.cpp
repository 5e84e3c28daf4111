/*
 * Turns a pixel rectangle of a texture into a ready quad: four corner positions and four texture
 * coordinates, worked out once in Create and only read afterwards. The whole-texture Create hands
 * over to the other one, and LocalBounds and Size derive their results from the stored corners.
 */
#include "platform/render/sprite.h"

#include "platform/render/texture.h"

namespace Taleweave::Platform {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    // The negated comparisons also turn away NaN, which a plain <= 0 test would let through.
    if (!texture || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return nullptr;
    if (!(pixelsPerUnit > 0.0f)) pixelsPerUnit = 1.0f;
    std::shared_ptr<Sprite> sprite(new Sprite());
    sprite->texture_ = std::move(texture);
    sprite->rect_ = rect;
    // A 200 x 100 pixel rectangle at 100 pixels per unit with pivot (0.5, 0.5) becomes 2 x 1
    // units, with corners from (-1, -0.5) to (1, 0.5).
    const float w = rect.width / pixelsPerUnit;
    const float h = rect.height / pixelsPerUnit;
    const float x0 = -pivot.x * w;
    const float y0 = -pivot.y * h;
    sprite->corners_ = {Vector3{x0, y0, 0.0f}, Vector3{x0 + w, y0, 0.0f}, Vector3{x0, y0 + h, 0.0f},
                        Vector3{x0 + w, y0 + h, 0.0f}};
    const auto tw = static_cast<float>(sprite->texture_->Width());
    const auto th = static_cast<float>(sprite->texture_->Height());
    const float u0 = tw > 0.0f ? rect.x / tw : 0.0f;
    const float v0 = th > 0.0f ? rect.y / th : 0.0f;
    const float u1 = tw > 0.0f ? (rect.x + rect.width) / tw : 1.0f;
    const float v1 = th > 0.0f ? (rect.y + rect.height) / th : 1.0f;
    sprite->uvs_ = {Vector2{u0, v0}, Vector2{u1, v0}, Vector2{u0, v1}, Vector2{u1, v1}};
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture) {
    if (!texture) return nullptr;
    // The size has to be read before the move in the next statement empties `texture`.
    const Rect rect{0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    return Create(std::move(texture), rect, {0.0f, 0.0f}, 1.0f);
}

Bounds Sprite::LocalBounds() const { return Bounds::FromMinMax(corners_[0], corners_[3]); }

Vector2 Sprite::Size() const { return {corners_[3].x - corners_[0].x, corners_[3].y - corners_[0].y}; }

}  // namespace Taleweave::Platform
