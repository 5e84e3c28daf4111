/*
 * Converts between linear gain and decibels so that a volume of 0 becomes a finite level, which
 * converts back to an exact gain of 0.
 */
#include "platform/audio/decibels.h"

#include <cmath>
#include <limits>

namespace Taleweave::Platform {

float LinearToDecibels(float linear) {
    constexpr float kSmallest = std::numeric_limits<float>::denorm_min();
    // The negated test also catches NaN.
    if (!(linear >= kSmallest)) {
        linear = kSmallest;
    }
    return 20.0f * std::log10(linear);
}

float DecibelsToGain(float decibels) {
    if (!(decibels > kSilentDecibels)) {
        return 0.0f;
    }
    // Positive infinity ends here too, so the gain never exceeds 10^(20/20) = 10.
    if (decibels > kMaxDecibels) {
        decibels = kMaxDecibels;
    }
    return static_cast<float>(std::pow(10.0, static_cast<double>(decibels) / 20.0));
}

}  // namespace Taleweave::Platform
