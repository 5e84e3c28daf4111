/*
 * Turns a size, a pivot and a texture range into a new four-vertex mesh at depth 0, with its edges
 * placed around the local origin.
 */
#include "player/scene/video/quad_mesh_builder.h"

#include "platform/render/mesh.h"

namespace Taleweave::Player::Scene2DNodes {

std::shared_ptr<Platform::Mesh> QuadMeshBuilder::CreateQuad(float width, float height, Platform::Vector2 pivot,
                                                            Platform::Vector2 uvMin, Platform::Vector2 uvMax) {
    // Width 4 with pivot.x 0.25 gives left -1 and right 3: the origin lies a quarter of the way
    // across.
    const float left = -pivot.x * width;
    const float right = (1.0f - pivot.x) * width;
    const float bottom = -pivot.y * height;
    const float top = (1.0f - pivot.y) * height;
    auto mesh = std::make_shared<Platform::Mesh>();
    mesh->SetVertices({{left, bottom, 0.0f}, {right, bottom, 0.0f}, {left, top, 0.0f}, {right, top, 0.0f}});
    mesh->SetUVs({{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}});
    mesh->SetIndices({0, 2, 1, 2, 3, 1});
    return mesh;
}

}  // namespace Taleweave::Player::Scene2DNodes
