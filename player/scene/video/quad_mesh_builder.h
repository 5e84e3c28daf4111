#pragma once
// QuadMeshBuilder: the flat rectangle a video is drawn on: four vertices in the local x-y
// plane, two triangles, texture coordinates spanning a sub-rectangle of the texture.

#include <memory>

#include "platform/render/vector_math.h"

namespace Taleweave::Platform {
class Mesh;
}

namespace Taleweave::Player::Scene2DNodes {

struct QuadMeshBuilder {
    // `pivot` is the point of the rectangle (as fractions of its size) at the local origin;
    // `uvMin` and `uvMax` are the texture coordinates of the lower-left and upper-right corners.
    // Vertices run lower left, lower right, upper left, upper right; indices 0 2 1, 2 3 1.
    static std::shared_ptr<Platform::Mesh> CreateQuad(float width, float height, Platform::Vector2 pivot,
                                                      Platform::Vector2 uvMin, Platform::Vector2 uvMax);
};

}  // namespace Taleweave::Player::Scene2DNodes
