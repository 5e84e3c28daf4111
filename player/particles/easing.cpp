/*
 * Computes the easing curves and finds them by name. Each raw curve takes elapsed time, start,
 * change and duration, scales the time to a fraction of the duration and keeps no state. The raw
 * curves divide by the duration unchecked, so the table and the public methods expose them only
 * through Guarded, which deals with a bad duration first. GetFunction searches the table and
 * returns a plain function pointer that the caller can keep and call repeatedly without another
 * search.
 */
#include "player/particles/easing.h"

#include <array>
#include <cmath>
#include <utility>

#include "common/easing_curves.h"
#include "platform/render/vector_math.h"

namespace Taleweave::Player::Particles {

namespace {

using Common::kBackInOutOvershoot;
using Common::kBackInOutOvershootPlusOne;
using Common::kBackOvershoot;
using Common::kBackOvershootPlusOne;
using Platform::kHalfPiF;
using Platform::kPiF;
using Platform::kTwoPiF;

// 0.3 * 1.5 in single precision: one unit in the last place above the float nearest 0.45.
constexpr float kInOutElasticPeriod = 0.45000002f;

float Pow2(float x) { return std::exp2(x); }

// With t 5, b 2, c 10 and d 10 this gives 5 * 10 / 10 + 2 = 7.
float Linear(float t, float b, float c, float d) { return t * c / d + b; }

float InQuad(float t, float b, float c, float d) {
    const float u = t / d;
    return c * u * u + b;
}
float OutQuad(float t, float b, float c, float d) {
    const float u = t / d;
    return b - c * u * (u - 2.0f);
}
// v runs from 0 to 2, so each half of the duration covers one unit. At t / d = 0.75, v is 1.5 and
// w 0.5, and the result is -0.5 * (0.5 * -1.5 - 1) = 0.875 of the change. Both branches give half
// the change at v = 1, so the curve has no jump there.
float InOutQuad(float t, float b, float c, float d) {
    const float v = t / (d * 0.5f);
    if (v < 1.0f) return (c * 0.5f) * v * v + b;
    const float w = v - 1.0f;
    return (c * -0.5f) * (w * (w - 2.0f) - 1.0f) + b;
}

float InCubic(float t, float b, float c, float d) {
    const float u = t / d;
    return c * u * u * u + b;
}
// w runs from -1 to 0, so the cube climbs from -1 to 0 and adding 1 makes it a fraction of the
// change.
float OutCubic(float t, float b, float c, float d) {
    const float w = t / d - 1.0f;
    return c * (w * w * w + 1.0f) + b;
}
// The second half measures back from the end: w goes from -1 to 0, and the + 2 makes it start at
// half the change and finish at the whole.
float InOutCubic(float t, float b, float c, float d) {
    const float v = t / (d * 0.5f);
    if (v < 1.0f) return (c * 0.5f) * v * v * v + b;
    const float w = v - 2.0f;
    return (c * 0.5f) * (w * w * w + 2.0f) + b;
}

float InQuart(float t, float b, float c, float d) {
    const float u = t / d;
    return c * u * u * u * u + b;
}
// An even power loses the sign of w, so the term falls from 1 to 0 and has to be subtracted,
// unlike in the cubic and quintic curves. Halfway, 1 - 0.0625 gives 0.9375.
float OutQuart(float t, float b, float c, float d) {
    const float w = t / d - 1.0f;
    return b - c * (w * w * w * w - 1.0f);
}
float InOutQuart(float t, float b, float c, float d) {
    const float v = t / (d * 0.5f);
    if (v < 1.0f) return (c * 0.5f) * v * v * v * v + b;
    const float w = v - 2.0f;
    return (c * -0.5f) * (w * w * w * w - 2.0f) + b;
}

float InQuint(float t, float b, float c, float d) {
    const float u = t / d;
    return c * u * u * u * u * u + b;
}
float OutQuint(float t, float b, float c, float d) {
    const float w = t / d - 1.0f;
    return c * (w * w * w * w * w + 1.0f) + b;
}
float InOutQuint(float t, float b, float c, float d) {
    const float v = t / (d * 0.5f);
    if (v < 1.0f) return (c * 0.5f) * v * v * v * v * v + b;
    const float w = v - 2.0f;
    return (c * 0.5f) * (w * w * w * w * w + 2.0f) + b;
}

float InSine(float t, float b, float c, float d) { return c - c * std::cos(t / d * kHalfPiF) + b; }
float OutSine(float t, float b, float c, float d) { return c * std::sin(t / d * kHalfPiF) + b; }
// The cosine falls from 1 to -1, so the bracket runs from 0 to -2 and the factor -0.5 turns that
// into 0 to 1.
float InOutSine(float t, float b, float c, float d) { return (c * -0.5f) * (std::cos(t * kPiF / d) - 1.0f) + b; }

float InExpo(float t, float b, float c, float d) {
    // The power is still 2^-10 at the start, which would put the first value c / 1024 away from b.
    if (t == 0.0f) return b;
    return c * Pow2(10.0f * (t / d - 1.0f)) + b;
}
float OutExpo(float t, float b, float c, float d) {
    // Likewise the power never reaches 0, so without this the curve would stop at 1023 / 1024 of
    // the change.
    if (t == d) return b + c;
    return c * (1.0f - Pow2(t * -10.0f / d)) + b;
}
float InOutExpo(float t, float b, float c, float d) {
    if (t == 0.0f) return b;
    if (t == d) return b + c;
    const float v = t / (d * 0.5f);
    if (v < 1.0f) return (c * 0.5f) * Pow2(10.0f * (v - 1.0f)) + b;
    return (c * 0.5f) * (2.0f - Pow2(-10.0f * (v - 1.0f))) + b;
}

// Needs t no greater than d: beyond that the root has a negative argument and gives NaN.
float InCirc(float t, float b, float c, float d) {
    const float u = t / d;
    return b - c * (std::sqrt(1.0f - u * u) - 1.0f);
}
float OutCirc(float t, float b, float c, float d) {
    const float w = t / d - 1.0f;
    return c * std::sqrt(1.0f - w * w) + b;
}
float InOutCirc(float t, float b, float c, float d) {
    const float v = t / (d * 0.5f);
    if (v < 1.0f) return (c * -0.5f) * (std::sqrt(1.0f - v * v) - 1.0f) + b;
    const float w = v - 2.0f;
    return (c * 0.5f) * (std::sqrt(1.0f - w * w) + 1.0f) + b;
}

// Dips below the start first: halfway it is at about -0.088 of the change. The two constants must
// differ by exactly 1, or the bracket would not be 1 at u = 1 and the curve would miss b + c.
float InBack(float t, float b, float c, float d) {
    const float u = t / d;
    return c * u * u * (kBackOvershootPlusOne * u - kBackOvershoot) + b;
}
float OutBack(float t, float b, float c, float d) {
    const float w = t / d - 1.0f;
    return c * (w * w * (kBackOvershootPlusOne * w + kBackOvershoot) + 1.0f) + b;
}
// Has its own pair of constants, bound by the same difference of 1, which also makes the halves
// meet at half the change.
float InOutBack(float t, float b, float c, float d) {
    const float v = t / (d * 0.5f);
    if (v < 1.0f) return (c * 0.5f) * v * v * (kBackInOutOvershootPlusOne * v - kBackInOutOvershoot) + b;
    const float w = v - 2.0f;
    return (c * 0.5f) * (w * w * (kBackInOutOvershootPlusOne * w + kBackInOutOvershoot) + 2.0f) + b;
}

// A sine wave with a period of 0.3 * d, scaled by a power of 2 that grows to 1 at the end. The
// shift s of a quarter period puts the sine at -1 there, which lands on b + c. At t / d = 0.9 the
// power is 0.5 and the sine 0.5, so the value is -0.25 of the change.
float InElastic(float t, float b, float c, float d) {
    if (t == 0.0f) return b;
    const float u = t / d;
    if (u == 1.0f) return b + c;
    const float p = d * 0.3f;
    const float s = p / 4.0f;
    const float w = u - 1.0f;
    return b - c * Pow2(10.0f * w) * std::sin((w * d - s) * kTwoPiF / p);
}
float OutElastic(float t, float b, float c, float d) {
    if (t == 0.0f) return b;
    const float u = t / d;
    if (u == 1.0f) return b + c;
    const float p = d * 0.3f;
    const float s = p / 4.0f;
    return c * Pow2(-10.0f * u) * std::sin((u * d - s) * kTwoPiF / p) + c + b;
}
// w runs from -1 to 1 across both halves. At w = 0 the sine is -1 and both formulas give half the
// change.
float InOutElastic(float t, float b, float c, float d) {
    if (t == 0.0f) return b;
    const float v = t / (d * 0.5f);
    if (v == 2.0f) return b + c;
    const float p = d * kInOutElasticPeriod;
    const float s = p / 4.0f;
    const float w = v - 1.0f;
    if (v < 1.0f) return b - 0.5f * c * Pow2(10.0f * w) * std::sin((w * d - s) * kTwoPiF / p);
    return 0.5f * c * Pow2(-10.0f * w) * std::sin((w * d - s) * kTwoPiF / p) + c + b;
}

float OutBounce(float t, float b, float c, float d) { return c * Common::EaseOutBounce(t / d) + b; }
// Plays OutBounce backwards and upside down. It passes a start of 0 and adds b itself, so that b
// is counted once.
float InBounce(float t, float b, float c, float d) { return c - OutBounce(d - t, 0.0f, c, d) + b; }
// Each half runs a bounce at double speed and half height: the reversed one up to the middle, then
// the forward one on top of c / 2.
float InOutBounce(float t, float b, float c, float d) {
    if (t < d * 0.5f) return (c - OutBounce(d - 2.0f * t, 0.0f, c, d)) * 0.5f + b;
    return OutBounce(2.0f * t - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
}

// Every curve answers a duration that is not positive with the end value.
template <EasingFunction F>
float Guarded(float t, float b, float c, float d) {
    // Written as a negated comparison because every ordering test on NaN is false; d <= 0 would
    // let NaN through to the curve.
    if (!(d > 0.0f)) return b + c;
    return F(t, b, c, d);
}

// Keep the number of rows equal to kCurveCount. Too many do not compile, but too few leave a blank
// last row with a null function, which GetFunction could then return.
constexpr std::array<std::pair<std::string_view, EasingFunction>, Easing::kCurveCount> kCurves{{
    {"linear", &Guarded<Linear>},
    {"easeInQuad", &Guarded<InQuad>},
    {"easeOutQuad", &Guarded<OutQuad>},
    {"easeInOutQuad", &Guarded<InOutQuad>},
    {"easeInCubic", &Guarded<InCubic>},
    {"easeOutCubic", &Guarded<OutCubic>},
    {"easeInOutCubic", &Guarded<InOutCubic>},
    {"easeInQuart", &Guarded<InQuart>},
    {"easeOutQuart", &Guarded<OutQuart>},
    {"easeInOutQuart", &Guarded<InOutQuart>},
    {"easeInQuint", &Guarded<InQuint>},
    {"easeOutQuint", &Guarded<OutQuint>},
    {"easeInOutQuint", &Guarded<InOutQuint>},
    {"easeInSine", &Guarded<InSine>},
    {"easeOutSine", &Guarded<OutSine>},
    {"easeInOutSine", &Guarded<InOutSine>},
    {"easeInExpo", &Guarded<InExpo>},
    {"easeOutExpo", &Guarded<OutExpo>},
    {"easeInOutExpo", &Guarded<InOutExpo>},
    {"easeInCirc", &Guarded<InCirc>},
    {"easeOutCirc", &Guarded<OutCirc>},
    {"easeInOutCirc", &Guarded<InOutCirc>},
    {"easeInBack", &Guarded<InBack>},
    {"easeOutBack", &Guarded<OutBack>},
    {"easeInOutBack", &Guarded<InOutBack>},
    {"easeInElastic", &Guarded<InElastic>},
    {"easeOutElastic", &Guarded<OutElastic>},
    {"easeInOutElastic", &Guarded<InOutElastic>},
    {"easeInBounce", &Guarded<InBounce>},
    {"easeOutBounce", &Guarded<OutBounce>},
    {"easeInOutBounce", &Guarded<InOutBounce>},
}};

}  // namespace

EasingFunction Easing::GetFunction(std::optional<std::string_view> name) {
    if (name) {
        for (const auto& [key, function] : kCurves) {
            if (key == *name) return function;
        }
    }
    // The qualifier selects the raw curve. Inside a member of Easing, plain Linear means
    // Easing::Linear, and using that in the method below would make it call itself without end.
    return &Guarded<Particles::Linear>;
}

float Easing::Linear(float t, float b, float c, float d) { return Guarded<Particles::Linear>(t, b, c, d); }

}  // namespace Taleweave::Player::Particles
