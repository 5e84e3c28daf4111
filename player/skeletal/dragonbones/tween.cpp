/*
 * Maps linear progress between two keys to eased progress, by formula for the simple kinds and by
 * a search along x for bezier chains.
 */
#include "player/skeletal/dragonbones/tween.h"

#include <cmath>
#include <cstddef>

namespace Taleweave::Player::DragonBones {

float Tween::Apply(float p) const {
    switch (kind) {
        case Kind::None: return 0.0f;
        case Kind::Linear: return p;
        // Easing blends from linear (0) to the full quadratic (1): at p = 0.5, easing 1 gives
        // 0.25.
        case Kind::QuadIn: return (p * p - p) * easing + p;
        case Kind::QuadOut: return ((1.0f - (1.0f - p) * (1.0f - p)) - p) * easing + p;
        case Kind::QuadInOut: return ((0.5f * (1.0f - std::cos(p * 3.14159265358979f))) - p) * easing + p;
        case Kind::Curve: {
            // The segment holding x = p, then its parameter for x = p (x grows along it),
            // then y there.
            const std::vector<float>& c = curve;
            std::size_t at = 0;  // the segment's first control point
            float x0 = 0.0f, y0 = 0.0f;
            // Values at + 4 and at + 5 are the segment's end and the next one's start; the last
            // segment has none and ends at (1, 1).
            while (at + 4 < c.size() && c[at + 4] < p) {
                x0 = c[at + 4];
                y0 = c[at + 5];
                at += 6;
            }
            // Needs at least four values in the curve.
            const float x1 = c[at], y1 = c[at + 1], x2 = c[at + 2], y2 = c[at + 3];
            const float x3 = at + 4 < c.size() ? c[at + 4] : 1.0f;
            const float y3 = at + 4 < c.size() ? c[at + 5] : 1.0f;
            auto bez = [](float s, float a, float b, float cc, float d) {
                const float u = 1.0f - s;
                return u * u * u * a + 3.0f * u * u * s * b + 3.0f * u * s * s * cc + s * s * s * d;
            };
            float lo = 0.0f, hi = 1.0f, s = p;
            // Thirty halvings narrow s to about one part in a billion, with no division.
            for (int i = 0; i < 30; ++i) {
                s = 0.5f * (lo + hi);
                if (bez(s, x0, x1, x2, x3) < p) lo = s;
                else hi = s;
            }
            return bez(s, y0, y1, y2, y3);
        }
    }
    return p;
}

}  // namespace Taleweave::Player::DragonBones
