#pragma once
// PathGeometry: the curves of a path attachment in skeleton space, measured so that a point
// can be found by its distance along the path. With constant speed, distances follow the
// curves' own lengths, measured anew from the vertices each time; otherwise the lengths the
// document gives pick the curve and the distance into it is taken as the curve's parameter,
// which is quicker and less even. An open path goes on straight past its ends, along the
// direction it has there; a closed one wraps round.

#include <vector>

namespace Taleweave::Player::Spine {

struct PathPoint {
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;  // the path's direction there, radians
};

class PathGeometry {
public:
    // `world` holds x, y for each of `vertexCount` vertices (three per point of the path, see
    // PathAttachment); `lengths` the exported length up to the end of each curve (used without
    // constant speed when it holds one entry per curve).
    void Set(const float* world, int vertexCount, bool closed, bool constantSpeed, const std::vector<float>& lengths);

    int CurveCount() const { return static_cast<int>(curves_.size()); }
    float Length() const { return length_; }
    // The point at `distance` along the path from its start; a path without curves gives its
    // first vertex (or the origin).
    PathPoint At(float distance) const;

private:
    static constexpr int kSegments = 32;  // measured pieces per curve at constant speed

    struct Curve {
        float p[8] = {};     // start, first handle, second handle, end (x, y each)
        float start = 0.0f;  // distance along the path where it begins and ends
        float end = 0.0f;
        int firstSample = 0;  // into samples_ (kSegments + 1 lengths from `start`)
    };

    // The point at parameter t, with the direction there when `withAngle`.
    PathPoint Evaluate(const Curve& curve, float t, bool withAngle = true) const;
    // The point and direction `beyond` past an end of an open path (negative: before the start).
    PathPoint Extend(bool atEnd, float beyond) const;

    std::vector<Curve> curves_;
    std::vector<float> samples_;
    bool closed_ = false;
    bool constantSpeed_ = true;
    float length_ = 0.0f;
    float firstX_ = 0.0f;
    float firstY_ = 0.0f;
};

}  // namespace Taleweave::Player::Spine
