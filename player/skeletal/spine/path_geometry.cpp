/*
 * Measures the cubic curves of a path and finds points on them by distance. Set copies the
 * vertices into curves whose start and end distances join up; At searches those ends for the right
 * curve, turns the remaining distance into a curve parameter and passes it to Evaluate, or goes to
 * Extend beyond an open path. Whether Set stored samples decides how At converts the distance, and
 * Set has to run again whenever the vertices move.
 */
#include "player/skeletal/spine/path_geometry.h"

#include <algorithm>
#include <cmath>

namespace Taleweave::Player::Spine {

namespace {

// The direction of a curve at an end: towards the nearest handle or point that is not on top.
float EndAngle(const float* p, bool atEnd) {
    // A handle lying on its own point gives no direction, so the next point along is tried. With
    // the end and its handle both at (10, 0) and the other handle at (4, 0), dx is 6 and the angle
    // 0.
    const int from = atEnd ? 3 : 0;
    const int order[3] = {atEnd ? 2 : 1, atEnd ? 1 : 2, atEnd ? 0 : 3};
    for (int other : order) {
        float dx = p[2 * from] - p[2 * other];
        float dy = p[2 * from + 1] - p[2 * other + 1];
        if (!atEnd) {
            dx = -dx;
            dy = -dy;
        }
        if (dx != 0.0f || dy != 0.0f) return std::atan2(dy, dx);
    }
    return 0.0f;
}

}  // namespace

void PathGeometry::Set(const float* world, int vertexCount, bool closed, bool constantSpeed,
                       const std::vector<float>& lengths) {
    curves_.clear();
    samples_.clear();
    closed_ = closed;
    constantSpeed_ = constantSpeed;
    length_ = 0.0f;
    // Vertex 0 is the before-handle of the first point, so the point itself is vertex 1.
    firstX_ = vertexCount > 1 ? world[2] : (vertexCount > 0 ? world[0] : 0.0f);
    firstY_ = vertexCount > 1 ? world[3] : (vertexCount > 0 ? world[1] : 0.0f);
    const int points = vertexCount / 3;
    // A closed path has one more curve, from the last point back to the first: 9 vertices make 3
    // points, hence 3 curves closed or 2 open.
    const int curveCount = closed ? points : points - 1;
    if (points < 1 || curveCount < 1) return;
    const int vertices = points * 3;
    curves_.resize(static_cast<size_t>(curveCount));
    for (int i = 0; i < curveCount; ++i) {
        Curve& curve = curves_[static_cast<size_t>(i)];
        // Point i, its after-handle, the next point's before-handle, the next point.
        for (int k = 0; k < 4; ++k) {
            // The remainder matters only for the closing curve: with 9 vertices, curve 2 reads 7,
            // 8, 0 and 1.
            const int v = (3 * i + 1 + k) % vertices;
            curve.p[2 * k] = world[2 * v];
            curve.p[2 * k + 1] = world[2 * v + 1];
        }
    }
    const bool exported = !constantSpeed && lengths.size() == curves_.size();
    float at = 0.0f;
    for (size_t i = 0; i < curves_.size(); ++i) {
        Curve& curve = curves_[i];
        curve.start = at;
        if (exported) {
            // The ends must not fall, because At runs a binary search over them; lengths of 50 and
            // 40 give the second curve an empty span at 50.
            curve.end = std::max(at, lengths[i]);
        } else {
            curve.firstSample = static_cast<int>(samples_.size());
            float length = 0.0f;
            PathPoint previous = Evaluate(curve, 0.0f, false);
            samples_.push_back(0.0f);
            for (int s = 1; s <= kSegments; ++s) {
                const PathPoint p = Evaluate(curve, static_cast<float>(s) / kSegments, false);
                const float dx = p.x - previous.x;
                const float dy = p.y - previous.y;
                length += std::sqrt(dx * dx + dy * dy);
                samples_.push_back(length);
                previous = p;
            }
            curve.end = at + length;
        }
        at = curve.end;
    }
    length_ = at;
}

PathPoint PathGeometry::Evaluate(const Curve& curve, float t, bool withAngle) const {
    const float* p = curve.p;
    const float u = 1.0f - t;
    const float w0 = u * u * u;
    const float w1 = 3.0f * u * u * t;
    const float w2 = 3.0f * u * t * t;
    const float w3 = t * t * t;
    PathPoint out;
    out.x = w0 * p[0] + w1 * p[2] + w2 * p[4] + w3 * p[6];
    out.y = w0 * p[1] + w1 * p[3] + w2 * p[5] + w3 * p[7];
    if (!withAngle) return out;
    // The derivative, over 3.
    const float d0 = u * u;
    const float d1 = 2.0f * u * t;
    const float d2 = t * t;
    const float dx = d0 * (p[2] - p[0]) + d1 * (p[4] - p[2]) + d2 * (p[6] - p[4]);
    const float dy = d0 * (p[3] - p[1]) + d1 * (p[5] - p[3]) + d2 * (p[7] - p[5]);
    if (dx != 0.0f || dy != 0.0f) {
        out.angle = std::atan2(dy, dx);
    } else {
        // A handle on top of its point makes the derivative zero there, so the direction comes
        // from the other points, seen from the nearer end.
        out.angle = EndAngle(p, t >= 0.5f);
    }
    return out;
}

PathPoint PathGeometry::Extend(bool atEnd, float beyond) const {
    const Curve& curve = atEnd ? curves_.back() : curves_.front();
    const float angle = EndAngle(curve.p, atEnd);
    const float x = atEnd ? curve.p[6] : curve.p[0];
    const float y = atEnd ? curve.p[7] : curve.p[1];
    return {x + std::cos(angle) * beyond, y + std::sin(angle) * beyond, angle};
}

PathPoint PathGeometry::At(float distance) const {
    if (curves_.empty()) return {firstX_, firstY_, 0.0f};
    if (!std::isfinite(distance)) distance = 0.0f;
    if (closed_) {
        if (length_ <= 0.0f) return Evaluate(curves_.front(), 0.0f);
        // fmod keeps the sign of the distance: on a length of 100, -30 stays -30 and then becomes
        // 70.
        distance = std::fmod(distance, length_);
        if (distance < 0.0f) distance += length_;
    } else {
        if (distance < 0.0f) return Extend(false, distance);
        if (distance > length_) return Extend(true, distance - length_);
    }
    // The first curve that reaches the distance.
    const auto it =
        std::lower_bound(curves_.begin(), curves_.end(), distance, [](const Curve& c, float d) { return c.end < d; });
    const Curve& curve = it == curves_.end() ? curves_.back() : *it;
    const float into = distance - curve.start;
    const float span = curve.end - curve.start;
    if (span <= 0.0f) return Evaluate(curve, 0.0f);
    if (samples_.empty()) return Evaluate(curve, std::clamp(into / span, 0.0f, 1.0f));
    // The measured piece the distance falls in, and the parameter along it.
    const float* lengths = samples_.data() + curve.firstSample;
    const float* piece = std::lower_bound(lengths, lengths + kSegments + 1, into);
    // A distance of 0 finds entry 0, and rounding can run past the last entry, so s is held to
    // 1..kSegments and s - 1 stays a valid index. With 10 at entry 8 and 14 at entry 9, a distance
    // of 12 gives s = 9, fraction 0.5 and parameter 8.5 / 32.
    const int s = std::clamp(static_cast<int>(piece - lengths), 1, kSegments);
    const float l0 = lengths[s - 1];
    const float l1 = lengths[s];
    const float fraction = l1 > l0 ? (into - l0) / (l1 - l0) : 0.0f;
    return Evaluate(curve, (static_cast<float>(s - 1) + std::clamp(fraction, 0.0f, 1.0f)) / kSegments);
}

}  // namespace Taleweave::Player::Spine
