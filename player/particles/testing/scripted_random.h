#pragma once
// A scripted source of the particle draws for tests: each float draw takes the next scripted
// share u (a + (b - a) * u; 0 once the script runs out) and each integer draw the next
// scripted integer (clamped into [a, b), a when that is empty; a once the script runs out).
// Every draw is recorded with its bounds, so that a test can check their order.

#include <cstdint>
#include <deque>
#include <vector>

#include "player/particles/particle_random.h"

namespace Taleweave::Player::Particles::Testing {

class ScriptedRandom final : public ParticleRandom {
public:
    struct Draw {
        bool integer = false;
        float a = 0.0f;
        float b = 0.0f;
    };

    std::deque<float> shares;
    std::deque<std::int32_t> integers;
    std::vector<Draw> draws;

    float Range(float a, float b) override {
        draws.push_back({false, a, b});
        float u = 0.0f;
        if (!shares.empty()) {
            u = shares.front();
            shares.pop_front();
        }
        return a + (b - a) * u;
    }
    std::int32_t Range(std::int32_t a, std::int32_t b) override {
        draws.push_back({true, static_cast<float>(a), static_cast<float>(b)});
        std::int32_t v = a;
        if (!integers.empty()) {
            v = integers.front();
            integers.pop_front();
        }
        if (b <= a) return a;
        return v < a ? a : (v >= b ? b - 1 : v);
    }
};

}  // namespace Taleweave::Player::Particles::Testing
