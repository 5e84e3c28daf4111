#pragma once
// Easing: the 31 named (t, b, c, d) easing curves of the particle settings (elapsed time,
// start value, change, duration), in single precision with fixed constants. GetFunction never
// fails: an absent, empty or unknown name (names are case-sensitive) gives "linear".
//
// A duration of 0 or less (or not a number) gives the end value b + c for every curve, so that
// a particle with no lifetime never computes 0 / 0.

#include <optional>
#include <string_view>

namespace Taleweave::Player::Particles {

using EasingFunction = float (*)(float t, float b, float c, float d);

class Easing {
public:
    static constexpr int kCurveCount = 31;

    static EasingFunction GetFunction(std::optional<std::string_view> name);
    static float Linear(float t, float b, float c, float d);
};

}  // namespace Taleweave::Player::Particles
