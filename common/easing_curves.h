#pragma once
// What the easing curves of the story timeline and of the particle settings share, in single
// precision: the overshoot constants of the back curves and the piecewise bounce.

namespace Taleweave::Common {

// The back curves' overshoot 1.70158 and its in-out form 1.70158 * 1.525, each also with 1
// added, as the nearest floats (not summed in float).
inline constexpr float kBackOvershoot = 1.70158f;
inline constexpr float kBackOvershootPlusOne = 2.70158f;
inline constexpr float kBackInOutOvershoot = 2.5949094f;
inline constexpr float kBackInOutOvershootPlusOne = 3.5949094f;

// The bounce of a fraction u in 0..1 that the bounce curves are built from: four parabolas,
// the thresholds and offsets being n / 2.75 as floats. A threshold itself takes the next piece.
inline float EaseOutBounce(float u) {
    if (u < 0.36363637f) return 7.5625f * u * u;
    if (u < 0.72727275f) {
        const float w = u - 0.54545456f;
        return 7.5625f * w * w + 0.75f;
    }
    if (u < 0.90909094f) {
        const float w = u - 0.8181818f;
        return 7.5625f * w * w + 0.9375f;
    }
    const float w = u - 0.95454544f;
    return 7.5625f * w * w + 0.984375f;
}

}  // namespace Taleweave::Common
