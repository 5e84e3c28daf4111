#pragma once
// Easing: the progress curves of timed changes on the story timeline, given by number in the
// chapter data (the numbering is part of the data format). Values outside 1..22 are linear.

#include <cstdint>
#include <functional>

#include "common/easing_curves.h"
#include "common/reflect/reflect.h"

namespace Taleweave::Player {

enum class Easing : std::int32_t {
    Linear = 0,
    EaseInQuad = 1,
    EaseOutQuad = 2,
    EaseInOutQuad = 3,
    EaseInCubic = 4,
    EaseOutCubic = 5,
    EaseInOutCubic = 6,
    EaseInExpo = 7,
    EaseOutExpo = 8,
    EaseInOutExpo = 9,
    EaseInBack = 10,
    EaseOutBack = 11,
    EaseInOutBack = 12,
    EaseInSine = 13,
    EaseOutSine = 14,
    EaseInOutSine = 15,
    EaseInElastic = 16,
    EaseOutElastic = 17,
    EaseInOutElastic = 18,
    EaseInBounce = 19,
    EaseOutBounce = 20,
    EaseInOutBounce = 21,
    Spring = 22,
};

// True for the curves that wrap a callback (1..22); 0 and unknown values are linear.
bool IsEased(Easing easing);

// The curve's value at progress t (in single precision, unclamped); linear for 0 and unknown
// values.
float Ease(Easing easing, float t);

// The bounce shared by the three bounce curves, for x in 0..1.
using Common::EaseOutBounce;

// `onLerp` wrapped so that it receives the curve's value of its progress; `onLerp` itself for
// linear and unknown values.
std::function<void(float)> WrapEasing(Easing easing, std::function<void(float)> onLerp);

void Describe(Common::EnumBuilder<Easing>& b);

}  // namespace Taleweave::Player
