/*
 * Counts down a step's burst budget and reports a limit the first time it bites. Bite keeps one
 * flag per limit and clears none, so a limit that bites in every frame still gives a single line.
 * TakeBurst draws on the count that NewStep refills and goes to Bite once it is spent.
 */
#include "player/particles/particle_limits.h"

#include <string>

namespace Taleweave::Player::Particles {

void ParticleGuard::Bite(Limit limit) {
    bool& bitten = bitten_[static_cast<std::size_t>(limit)];
    if (bitten) return;
    // Set before `warn` is looked at: a first bite without a sink uses up that limit's line, and a
    // sink attached later hears nothing of it.
    bitten = true;
    if (!warn) return;
    switch (limit) {
        case Limit::Burst:
            warn("particles: a burst asks for more than " + std::to_string(ParticleLimits::kMaxBurst) +
                 " particles; it makes that many");
            return;
        case Limit::LiveParticles:
            warn("particles: the effect has " + std::to_string(ParticleLimits::kMaxLiveParticles) +
                 " live particles; further bursts make only what fits");
            return;
        case Limit::Effects:
            warn("particles: the effect runs " + std::to_string(ParticleLimits::kMaxEffects) +
                 " effects; further ones do not start");
            return;
        case Limit::BurstsPerStep:
            warn("particles: the effect's emitters burst more than " +
                 std::to_string(ParticleLimits::kMaxBurstsPerStep) + " times in one frame; the rest are dropped");
            return;
        case Limit::StartDepth:
            warn("particles: effects start one another more than " + std::to_string(ParticleLimits::kMaxStartDepth) +
                 " deep; the deeper ones do not start");
            return;
    }
}

// The count stops at 0 and never goes negative: calls 1 to 100'000 of a step succeed, later ones
// fail until NewStep.
bool ParticleGuard::TakeBurst() {
    if (burstsLeft_ > 0) {
        --burstsLeft_;
        return true;
    }
    Bite(Limit::BurstsPerStep);
    return false;
}

}  // namespace Taleweave::Player::Particles
