#pragma once
// Clipper: cuts triangles down to the part that lies inside a polygon, as a clipping
// attachment asks of the slots in its range. The polygon (either winding, convex or not) is
// split once into convex pieces: itself when convex, else the triangles of ear clipping
// merged while they stay convex. Each triangle is then clipped against every piece it
// overlaps (Sutherland–Hodgman) and the pieces of the result fanned into triangles. A
// clipped point carries the weights of the source triangle's corners, so that the caller
// can carry texture coordinates (or anything else) across.

#include <cstdint>
#include <vector>

namespace Taleweave::Player::Spine {

struct ClippedPoint {
    float x = 0.0f;
    float y = 0.0f;
    float w[3] = {};  // weights of the source corners a, b, c; they add up to 1
};

class Clipper {
public:
    // Starts clipping by the polygon of `pointCount` x, y pairs. False, and nothing clips, for
    // a polygon without area (fewer than three distinct points, all on one line) or one that
    // crosses itself so that it cannot be split.
    bool Begin(const float* polygon, int pointCount);
    void End() { active_ = false; }
    bool Active() const { return active_; }

    // Appends the part of triangle (a, b, c) inside the polygon: its points to `points` and
    // its triangles, as indices into `points`, to `triangles`. Nothing for a triangle
    // outside. Needs Active().
    void ClipTriangle(const float* a, const float* b, const float* c, std::vector<ClippedPoint>& points,
                      std::vector<int>& triangles);

    // The convex pieces of the polygon, counter-clockwise (x, y pairs), for tests.
    const std::vector<std::vector<float>>& Pieces() const { return pieces_; }

private:
    struct Box {
        float minX, minY, maxX, maxY;
    };

    std::vector<std::vector<float>> pieces_;
    std::vector<Box> boxes_;
    std::vector<ClippedPoint> work_;
    std::vector<ClippedPoint> next_;
    std::vector<float> polygon_;
    bool active_ = false;
};

}  // namespace Taleweave::Player::Spine
