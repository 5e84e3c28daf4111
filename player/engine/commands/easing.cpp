/*
 * Computes the curves that reshape linear progress, and wraps callbacks so that they receive the
 * reshaped value. Ease picks a formula by number, while WrapEasing asks IsEased first and adds a
 * layer just for numbers that have a curve. The back, elastic and spring curves leave the range
 * 0..1 on the way, so receivers must accept such values. No state is kept between calls.
 */
#include "player/engine/commands/easing.h"

#include <cmath>
#include <utility>

#include "platform/render/vector_math.h"

namespace Taleweave::Player {
namespace {

// Constants as single-precision values; every step below stays in float.
using Common::kBackInOutOvershoot;
using Common::kBackInOutOvershootPlusOne;
using Common::kBackOvershoot;
using Common::kBackOvershootPlusOne;
using Platform::kPiF;
using Platform::kTwoPiF;

// The transcendental functions are evaluated in double and rounded once to float, so that the
// results do not depend on the quality of the C library's float variants.
float Pow(float base, float exponent) {
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}
float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float Pow2(float x) { return Pow(2.0f, x); }

// A sine of period 0.3 shifted by a quarter period, 0.075, so that u = 0 gives sin(-pi/2) = -1.
// The elastic curves rely on this: EaseOutElastic at t = 0 is 1 * -1 + 1 = 0.
float ElasticSine(float u) { return Sin((u - 0.075f) * kTwoPiF / 0.3f); }

}  // namespace

bool IsEased(Easing easing) {
    const auto value = static_cast<std::int32_t>(easing);
    // 22 is Spring, the highest number. A curve added after it needs this bound raised, or
    // WrapEasing would leave its callback linear.
    return value >= 1 && value <= 22;
}

float Ease(Easing easing, float t) {
    switch (easing) {
        case Easing::EaseInQuad: return t * t;
        case Easing::EaseOutQuad: return (2.0f - t) * t;
        // The halves meet at t = 0.5: 2 * 0.25 = 0.5 and (4 - 1) * 0.5 - 1 = 0.5.
        case Easing::EaseInOutQuad: return t < 0.5f ? 2.0f * t * t : (4.0f - 2.0f * t) * t - 1.0f;
        case Easing::EaseInCubic: return t * t * t;
        case Easing::EaseOutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Easing::EaseInOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = t - 1.0f;
            return 4.0f * u * u * u + 1.0f;
        }
        // Starts at 2^-10 = 0.0009765625 rather than 0, so a change using it begins with a tiny
        // step; EaseOutExpo falls short of 1 by the same amount.
        case Easing::EaseInExpo: return Pow2(10.0f * (t - 1.0f));
        case Easing::EaseOutExpo: return 1.0f - Pow2(-10.0f * t);
        case Easing::EaseInOutExpo: {
            const float u = 2.0f * t - 1.0f;
            return t < 0.5f ? 0.5f * Pow2(10.0f * u) : 0.5f * (2.0f - Pow2(-10.0f * u));
        }
        case Easing::EaseInBack: return t * t * (kBackOvershootPlusOne * t - kBackOvershoot);
        case Easing::EaseOutBack: {
            const float u = t - 1.0f;
            return u * u * (kBackOvershootPlusOne * u + kBackOvershoot) + 1.0f;
        }
        case Easing::EaseInOutBack: {
            const float v = 2.0f * t;
            // At t = 0.5, v is 1 and this first half applies; the other split curves give their
            // midpoint to the second half.
            if (v <= 1.0f) return 0.5f * v * v * (kBackInOutOvershootPlusOne * v - kBackInOutOvershoot);
            const float w = v - 2.0f;
            return 0.5f * (w * w * (kBackInOutOvershootPlusOne * w + kBackInOutOvershoot) + 2.0f);
        }
        case Easing::EaseInSine: return 1.0f - Cos(t * kPiF / 2.0f);
        case Easing::EaseOutSine: return Sin(t * kPiF / 2.0f);
        case Easing::EaseInOutSine: return -0.5f * (Cos(kPiF * t) - 1.0f);
        case Easing::EaseInElastic: {
            const float u = t - 1.0f;
            return -(Pow2(10.0f * u) * ElasticSine(u));
        }
        case Easing::EaseOutElastic: return Pow2(-10.0f * t) * ElasticSine(t) + 1.0f;
        case Easing::EaseInOutElastic: {
            const float u = 2.0f * t - 1.0f;
            // Near u = 0 this half tends to -0.5 * 1 * -1 = 0.5, which is what the next line gives
            // at u = 0: 0.5 * 1 * -1 + 1.
            if (u < 0.0f) return -0.5f * Pow2(10.0f * u) * ElasticSine(u);
            return 0.5f * Pow2(-10.0f * u) * ElasticSine(u) + 1.0f;
        }
        // The out curve turned around: at t = 0.5 it is 1 - 0.765625 = 0.234375.
        case Easing::EaseInBounce: return 1.0f - EaseOutBounce(1.0f - t);
        case Easing::EaseOutBounce: return EaseOutBounce(t);
        case Easing::EaseInOutBounce:
            return t < 0.5f ? 0.5f * (1.0f - EaseOutBounce(1.0f - 2.0f * t))
                            : 0.5f * EaseOutBounce(2.0f * t - 1.0f) + 0.5f;
        case Easing::Spring: {
            // Without the clamp, t above 1 would make `rest` negative, and a negative base with
            // exponent 2.2 gives NaN. At t = 1, `rest` is 0 and the result is exactly 1.
            const float c = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const float rest = 1.0f - c;
            return (1.0f + 1.2f * rest) * (c + Sin(kPiF * c * (2.5f * c * c * c + 0.2f)) * Pow(rest, 2.2f));
        }
        case Easing::Linear:
        // The enum can hold any 32-bit number, so values without a curve arrive here and pass
        // through unchanged.
        default: return t;
    }
}

std::function<void(float)> WrapEasing(Easing easing, std::function<void(float)> onLerp) {
    // An empty callback comes back empty here, but with a real curve it ends up inside a non-empty
    // wrapper that throws std::bad_function_call when run.
    if (!IsEased(easing)) return onLerp;
    return [easing, onLerp = std::move(onLerp)](float t) { onLerp(Ease(easing, t)); };
}

void Describe(Common::EnumBuilder<Easing>& b) {
    b.Name("Taleweave.Player.Easing")
        .Value("Linear", Easing::Linear)
        .Value("EaseInQuad", Easing::EaseInQuad)
        .Value("EaseOutQuad", Easing::EaseOutQuad)
        .Value("EaseInOutQuad", Easing::EaseInOutQuad)
        .Value("EaseInCubic", Easing::EaseInCubic)
        .Value("EaseOutCubic", Easing::EaseOutCubic)
        .Value("EaseInOutCubic", Easing::EaseInOutCubic)
        .Value("EaseInExpo", Easing::EaseInExpo)
        .Value("EaseOutExpo", Easing::EaseOutExpo)
        .Value("EaseInOutExpo", Easing::EaseInOutExpo)
        .Value("EaseInBack", Easing::EaseInBack)
        .Value("EaseOutBack", Easing::EaseOutBack)
        .Value("EaseInOutBack", Easing::EaseInOutBack)
        .Value("EaseInSine", Easing::EaseInSine)
        .Value("EaseOutSine", Easing::EaseOutSine)
        .Value("EaseInOutSine", Easing::EaseInOutSine)
        .Value("EaseInElastic", Easing::EaseInElastic)
        .Value("EaseOutElastic", Easing::EaseOutElastic)
        .Value("EaseInOutElastic", Easing::EaseInOutElastic)
        .Value("EaseInBounce", Easing::EaseInBounce)
        .Value("EaseOutBounce", Easing::EaseOutBounce)
        .Value("EaseInOutBounce", Easing::EaseInOutBounce)
        .Value("Spring", Easing::Spring);
}

}  // namespace Taleweave::Player
