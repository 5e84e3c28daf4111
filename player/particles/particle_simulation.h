#pragma once
// ParticleSimulation: the engine-free core of a particle world. It starts effects by id from
// the bundle record (emitters with the picture their settings select from the atlas, and
// sequences), and advances them frame by frame: first every effect (effects started during
// the pass run in the same pass), then every live particle (particles emitted in this frame
// included), then drops finished effects and dead particles. The engine's ParticleWorld adds
// the root object and the renderer. What one simulation makes is bounded by ParticleLimits:
// starts beyond its effects or depth limit give none, as an unknown id does.

#include <cstdint>
#include <memory>

#include "player/particles/bundle_data.h"
#include "player/particles/particle.h"
#include "player/particles/particle_effect.h"
#include "player/particles/particle_limits.h"
#include "player/particles/particle_random.h"

namespace Taleweave::Player::Particles {

class ParticleSimulation {
public:
    // `random` must outlive the simulation.
    ParticleSimulation(std::shared_ptr<const BundleData> bundle, std::shared_ptr<const AtlasData> atlas,
                       ParticleRandom& random);
    ParticleSimulation(const ParticleSimulation&) = delete;
    ParticleSimulation& operator=(const ParticleSimulation&) = delete;

    // Starts the effect a request names (type 0 emitter, 1 sequence); none for other types or
    // ids without a record. The started effect has run its Init and joined the effect list.
    std::shared_ptr<ParticleEffect> Spawn(const BundleData::Spawn& request);
    std::shared_ptr<ParticleEffect> SpawnEmitter(std::int32_t id);
    std::shared_ptr<ParticleEffect> SpawnSequence(std::int32_t id);

    // One frame of `deltaTime` seconds (0 allowed).
    void Step(float deltaTime);

    const EffectList& Effects() const { return effects_; }
    const ParticleList& Particles() const { return particles_; }
    const std::shared_ptr<const BundleData>& Bundle() const { return bundle_; }
    // Reserves room for this many live particles, so that frames up to it allocate nothing.
    void Reserve(std::size_t particles) { particles_.reserve(particles); }

    // The picture the settings of an emitter select; none for an unknown component type, a
    // frame that is not there, or an emitter without particle settings.
    std::shared_ptr<const IParticleVisual> MakeVisual(const BundleData::Emitter& emitter);

    // The limits' one-time warnings go through `guard.warn`.
    ParticleGuard& Guard() { return guard_; }
    const ParticleGuard& Guard() const { return guard_; }

private:
    // Whether one more effect may start now (the effects and depth limits).
    bool MayStart();

    ParticleGuard guard_;
    int startDepth_ = 0;
    std::shared_ptr<const BundleData> bundle_;
    std::shared_ptr<const AtlasData> atlas_;
    ParticleRandom& random_;
    EffectList effects_;
    ParticleList particles_;
    SpawnFunction spawn_;
};

}  // namespace Taleweave::Player::Particles
