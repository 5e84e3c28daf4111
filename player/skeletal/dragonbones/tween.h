#pragma once
// The easing between the keys of an animation: held, linear, a quadratic ease or a chain of
// cubic bezier segments.

#include <cstdint>
#include <vector>

namespace Taleweave::Player::DragonBones {

// How a keyed value moves to the next key.
struct Tween {
    enum class Kind : std::uint8_t { None, Linear, QuadIn, QuadOut, QuadInOut, Curve };
    Kind kind = Kind::None;
    float easing = 0.0f;  // strength of a quadratic ease
    // Cubic bezier segments from (0, 0) to (1, 1): the two control points of the first, then
    // per further segment its start point and two control points (4 + 6n values).
    std::vector<float> curve;
    // The eased progress for a linear progress in 0..1 (None gives 0: the key holds).
    float Apply(float progress) const;
};

}  // namespace Taleweave::Player::DragonBones
