#pragma once
// EmitterEffect: the running form of one emitter record. From its first update on it emits
// bursts of particles at drawn intervals (each burst's particles advanced at once by the
// burst's lateness), places each particle with its spawn shape, turns by its auto-rotation,
// and moves the child effects it started in Init with itself. It finishes once its time
// passes its duration, unless it is infinite.
//
// EmitterShape: where a new particle starts and where it heads: CircleShape ("circle"),
// BoxShape ("box"), RingShape ("ring").
//
// Guards against bundles that would hang or crash: each drawn interval is at least
// kMinSpawnInterval; at most kMaxBurstsPerUpdate bursts are emitted in one update (the
// schedule then restarts from the current time); a burst makes at most
// ParticleLimits::kMaxBurst particles, and none beyond ParticleLimits::kMaxLiveParticles live
// ones; the bursts of one step are bounded for the whole world (kMaxBurstsPerStep); an emitter whose core names no
// shape places its particles at its own position with its own rotation as heading.

#include <cstdint>
#include <memory>
#include <optional>

#include "player/particles/bundle_data.h"
#include "player/particles/particle.h"
#include "player/particles/particle_effect.h"
#include "player/particles/particle_limits.h"
#include "player/particles/particle_random.h"
#include "player/particles/particle_visual.h"

namespace Taleweave::Player::Particles {

class EmitterEffect;

class EmitterShape {
public:
    explicit EmitterShape(const BundleData::Params& data, ParticleRandom& random) : data(data), random_(random) {}
    virtual ~EmitterShape() = default;
    // Once before every burst, with the burst's particle count.
    virtual void Prepare(std::int32_t count) { (void)count; }
    // Sets the new particle's position and heading.
    virtual void Place(const EmitterEffect& emitter, Particle& particle) = 0;

    const BundleData::Params& data;

protected:
    ParticleRandom& random_;
};

class CircleShape final : public EmitterShape {
public:
    using EmitterShape::EmitterShape;
    void Place(const EmitterEffect& emitter, Particle& particle) override;
};

class BoxShape final : public EmitterShape {
public:
    using EmitterShape::EmitterShape;
    void Place(const EmitterEffect& emitter, Particle& particle) override;
};

class RingShape final : public EmitterShape {
public:
    using EmitterShape::EmitterShape;
    void Prepare(std::int32_t count) override;
    void Place(const EmitterEffect& emitter, Particle& particle) override;

    float cursor = 0.0f;
    float step = 0.0f;
};

class EmitterEffect final : public ParticleEffect {
public:
    static constexpr float kMinSpawnInterval = 1.0e-4f;
    static constexpr int kMaxBurstsPerUpdate = 1000;

    // `data` belongs to the bundle, which must outlive the emitter; `sprite` may be none (the
    // emitter then makes no particles). `guard`, when given, hears of the limits that bite.
    EmitterEffect(const BundleData::Emitter& data, std::shared_ptr<const IParticleVisual> sprite,
                  ParticleRandom& random, ParticleGuard* guard = nullptr);

    void Init(const SpawnFunction& spawn) override;
    void Update(float deltaTime, ParticleList& particles, const SpawnFunction& spawn) override;

    const BundleData::Emitter& data;
    std::unique_ptr<EmitterShape> shape;
    std::shared_ptr<const IParticleVisual> sprite;
    float time = 0.0f;
    float nextSpawnTime = 0.0f;
    std::optional<EffectList> children;

private:
    void Emit(float age, ParticleList& particles, const SpawnFunction& spawn);

    ParticleRandom& random_;
    ParticleGuard* guard_;
};

}  // namespace Taleweave::Player::Particles
