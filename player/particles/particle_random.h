#pragma once
// ParticleRandom: the random draws of the particle simulation, injectable so that a test can
// script them. Floats are drawn from [a, b] with both ends included, as a + (b - a) * u for a
// u in [0, 1] (reversed bounds give a value between them, a itself for u = 0); integers from
// a (included) to b (excluded), a when b <= a.

#include <cstdint>

namespace Taleweave::Platform {
class RandomSource;
}

namespace Taleweave::Player::Particles {

class ParticleRandom {
public:
    virtual ~ParticleRandom() = default;
    virtual float Range(float a, float b) = 0;
    virtual std::int32_t Range(std::int32_t a, std::int32_t b) = 0;
};

// The draws over the engine's shared uniform generator.
class EngineParticleRandom final : public ParticleRandom {
public:
    explicit EngineParticleRandom(Platform::RandomSource& source) : source_(source) {}
    float Range(float a, float b) override;
    std::int32_t Range(std::int32_t a, std::int32_t b) override;

private:
    Platform::RandomSource& source_;
};

}  // namespace Taleweave::Player::Particles
