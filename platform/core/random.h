#pragma once
// RandomSource: the engine's shared uniform random numbers. SystemRandom is seeded from the
// operating system; SeededRandom gives the same sequence for the same seed (tests, replays).

#include <cstdint>
#include <random>

namespace Taleweave::Platform {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t NextUInt32() = 0;

    // Uniform in [0, 1).
    float Value();
    // Uniform in [min, max] (either order).
    float Range(float min, float max);
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform integer in [min, max]; min when max < min.
    int RangeInclusive(int min, int max);
};

class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(uint32_t seed) : engine_(seed) {}
    uint32_t NextUInt32() override { return static_cast<uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

class SystemRandom final : public RandomSource {
public:
    SystemRandom();
    uint32_t NextUInt32() override { return static_cast<uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

}  // namespace Taleweave::Platform
