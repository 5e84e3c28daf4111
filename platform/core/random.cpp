/*
 * Shapes the raw 32-bit draws of NextUInt32 into floats and evenly spread integers, and seeds
 * SystemRandom's engine from four device words.
 */
#include "platform/core/random.h"

#include <algorithm>

namespace Taleweave::Platform {

float RandomSource::Value() {
    // 24 random bits: every result is an exact float below 1.
    return static_cast<float>(NextUInt32() >> 8) * (1.0f / 16777216.0f);
}

float RandomSource::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    const float v = min + (max - min) * Value();
    // Rounding in the line above can carry the sum just past an end.
    return std::clamp(v, min, max);
}

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, since the span from INT32_MIN to INT32_MAX does not fit an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Reject the top partial bucket so that every value is equally likely.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    // For span 6 the limit is 4294967292, so the top four draws are thrown away and drawn again.
    uint64_t x = NextUInt32();
    while (x >= limit) x = NextUInt32();
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(x % span));
}

int RandomSource::RangeInclusive(int min, int max) {
    if (max < min) return min;
    if (max == INT32_MAX) {
        if (min == INT32_MIN) return static_cast<int>(NextUInt32());
        // Here max + 1 would overflow, so the range is drawn one lower and moved back up.
        return Range(min - 1, max) + 1;
    }
    return Range(min, max + 1);
}

SystemRandom::SystemRandom() {
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device()};
    engine_.seed(seq);
}

}  // namespace Taleweave::Platform
