#pragma once
// Safety limits of one particle simulation, far above what any honest effect makes, so that a
// hostile bundle (a burst of a million particles, particles that never die, effects that start
// each other without end) meets them instead of stalling the frame or exhausting the machine.
// A limit that bites drops what lies beyond it and the simulation goes on; ParticleGuard logs
// the first bite of each limit once.
//
// The bundle's maxParticles fields stay without effect: these limits are not its caps.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace Taleweave::Player::Particles {

struct ParticleLimits {
    // Live particles of one simulation at the most; a burst beyond it makes only what fits.
    // Every live particle is advanced and drawn in every frame, so this bounds what one effect
    // costs a frame, not only its memory: at the bound (13 draws of up to 170) an effect costs
    // less than a whole frame of the demo scene, whose petals keep under 100 particles alive.
    static constexpr std::size_t kMaxLiveParticles = 2'048;
    // Particles one burst makes at the most: no more than may live at once.
    static constexpr std::int32_t kMaxBurst = static_cast<std::int32_t>(kMaxLiveParticles);
    // Running effects (emitters and sequences) of one simulation at the most.
    static constexpr std::size_t kMaxEffects = 10'000;
    // Bursts of all emitters of one simulation in one step at the most; an emitter whose due
    // bursts lie beyond it drops them and goes on from the current time, as after
    // EmitterEffect::kMaxBurstsPerUpdate.
    static constexpr int kMaxBurstsPerStep = 100'000;
    // Effects started inside the start of another (an emitter's children, theirs, ...).
    static constexpr int kMaxStartDepth = 32;
};

class ParticleGuard {
public:
    enum class Limit { Burst, LiveParticles, Effects, StartDepth, BurstsPerStep };

    // Where the one line per limit goes; nowhere when empty.
    std::function<void(std::string_view)> warn;

    // Notes that `limit` bit; the first time for each limit, says so through `warn`.
    void Bite(Limit limit);
    bool Bitten(Limit limit) const { return bitten_[static_cast<std::size_t>(limit)]; }

    // A new step's budget of bursts.
    void NewStep() { burstsLeft_ = ParticleLimits::kMaxBurstsPerStep; }
    // Takes one burst of this step's budget; false, and a bite, once it is spent.
    bool TakeBurst();

private:
    std::array<bool, 5> bitten_{};
    int burstsLeft_ = ParticleLimits::kMaxBurstsPerStep;
};

}  // namespace Taleweave::Player::Particles
