#pragma once
// Clipper: cuts triangles down to the part that lies inside a polygon, as a clipping
// attachment asks of the slots in its range. The polygon (either winding, convex or not) is
// split once into convex pieces: itself when convex, else the triangles of ear clipping
// merged while they stay convex. Each triangle is then clipped against every piece it
// overlaps (Sutherland–Hodgman) and the pieces of the result fanned into triangles. A
// clipped point carries the weights of the source triangle's corners, so that the caller
// can carry texture coordinates (or anything else) across.

#include <cstddef>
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

    // The convex pieces of the polygon, counter-clockwise (x, y pairs).
    int PieceCount() const { return static_cast<int>(pieceCount_); }
    const std::vector<float>& Piece(int i) const { return pieces_[static_cast<size_t>(i)]; }

private:
    struct Box {
        float minX, minY, maxX, maxY;
    };

    // Every buffer is kept from one polygon to the next, so that clipping again allocates
    // nothing once they have grown; only the first pieceCount_ entries are in use.
    std::vector<std::vector<float>> pieces_;
    std::vector<Box> boxes_;
    std::size_t pieceCount_ = 0;
    std::vector<std::vector<int>> indexPieces_;
    std::size_t indexPieceCount_ = 0;
    std::vector<int> left_;
    std::vector<int> joined_;
    // The cleaned polygon the pieces were made from: the same polygon again keeps them.
    std::vector<float> made_;
    bool madeValid_ = false;
    std::vector<ClippedPoint> work_;
    std::vector<ClippedPoint> next_;
    std::vector<float> polygon_;
    bool active_ = false;
};

}  // namespace Taleweave::Player::Spine
