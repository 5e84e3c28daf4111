#pragma once
// Particle: one simulated picture of a particle effect. An emitter makes it from its record,
// places it (position and heading), runs Init (the particle's random values, its start spawns
// and children) and a first Update by the burst's lateness; the world then updates it once per
// frame until it dies. It moves along an eased path (distance mode) or by speed and gravity
// with bounces on a floor (gravity mode), and eases its colour, alpha, angle and scale over
// its life. Speeds, gravity and spin are per step of kStep seconds.
//
// A particle that has died stays dead: a further Update does nothing, so its completion
// spawns start exactly once.

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "player/particles/bundle_data.h"
#include "player/particles/easing.h"
#include "player/particles/particle_effect.h"
#include "player/particles/particle_random.h"
#include "player/particles/particle_visual.h"

namespace Taleweave::Player::Particles {

// Speeds, gravity and spin are given per step of this many seconds (not exactly 1/60).
inline constexpr float kStep = 0.0166666f;
static_assert(std::bit_cast<std::uint32_t>(kStep) == 0x3C888865u);

class Particle {
public:
    // `data.particleSettings` must be present. `random` must outlive the particle's Init.
    Particle(const BundleData::Emitter& data, std::shared_ptr<const IParticleVisual> sprite, ParticleRandom& random);

    void Init(const SpawnFunction& spawn);
    void Update(float deltaTime, const SpawnFunction& spawn);

    // 1 for blend mode 0, else 0.
    float BlendWeight() const { return settings->blendMode == 0 ? 1.0f : 0.0f; }

    // The tint of a 0xRRGGBB value (the top byte ignored), alpha 1.
    static Platform::Color TintColor(std::uint32_t value);

    Platform::Vector2 position;
    Platform::Vector2 scale;
    float rotation = 0.0f;
    Platform::Color color = Platform::Color::Clear();
    bool finished = false;
    float age = 0.0f;
    std::shared_ptr<const IParticleVisual> sprite;
    float lifetime = 0.0f;
    Platform::Vector2 velocity;
    Platform::Vector2 startPosition;
    EasingFunction distanceEasing = nullptr;
    const BundleData::Settings* settings = nullptr;
    Platform::Color tintStartColor = Platform::Color::Clear();
    Platform::Color tintEndColor = Platform::Color::Clear();
    EasingFunction tintEasing = nullptr;
    float alphaStart = 0.0f;
    float alphaChange = 0.0f;
    EasingFunction alphaEasing = nullptr;
    float alphaDuration = 0.0f;
    float fadeInDuration = 0.0f;
    EasingFunction fadeInEasing = nullptr;
    float rotationSpeed = 0.0f;
    Platform::Vector2 scaleStart;
    Platform::Vector2 scaleChange;
    EasingFunction scaleXEasing = nullptr;
    EasingFunction scaleYEasing = nullptr;
    float scaleDuration = 0.0f;
    float scaleInDuration = 0.0f;
    EasingFunction scaleInEasing = nullptr;
    float gravity = 0.0f;
    bool useGravity = false;
    float floorY = -1.0f;
    float bounceFactor = 0.0f;
    float frictionFactor = 0.0f;
    bool halfwayPending = false;
    std::optional<EffectList> children;

private:
    void Death(const SpawnFunction& spawn);
    void SpawnEvent(const BundleData::SpawnList& list, const SpawnFunction& spawn);
    std::shared_ptr<ParticleEffect> Spawn(const SpawnFunction& spawn, const BundleData::Spawn& request);
    const BundleData::SpawnList* Spawns(BundleData::SpawnList BundleData::Spawns::*list) const;

    ParticleRandom* random_;
};

}  // namespace Taleweave::Player::Particles
