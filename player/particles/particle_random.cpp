#include "player/particles/particle_random.h"

#include "platform/core/random.h"

namespace Taleweave::Player::Particles {

float EngineParticleRandom::Range(float a, float b) {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable, every u is exact.
    const float u = static_cast<float>(source_.NextUInt32() >> 8) / 16777215.0f;
    return a + (b - a) * u;
}

std::int32_t EngineParticleRandom::Range(std::int32_t a, std::int32_t b) {
    if (b <= a) return a;
    return source_.Range(static_cast<int>(a), static_cast<int>(b));
}

}  // namespace Taleweave::Player::Particles
