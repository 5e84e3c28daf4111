#include "platform/audio/decibels.h"

#include <cmath>
#include <limits>

namespace Taleweave::Platform {

float LinearToDecibels(float linear) {
    constexpr float smallest = std::numeric_limits<float>::denorm_min();
    // The negated test also catches NaN.
    if (!(linear >= smallest)) {
        linear = smallest;
    }
    return 20.0f * std::log10(linear);
}

float DecibelsToGain(float decibels) {
    if (!(decibels > SilentDecibels)) {
        return 0.0f;
    }
    if (decibels > MaxDecibels) {
        decibels = MaxDecibels;
    }
    return static_cast<float>(std::pow(10.0, static_cast<double>(decibels) / 20.0));
}

}  // namespace Taleweave::Platform
