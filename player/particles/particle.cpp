/*
 * Runs a single particle from its drawn start values to its death. The caller sets position and
 * rotation, then calls Init once, which draws the lifetime and prepares motion, tint, alpha,
 * rotation and scale from the emitter's settings. Each Update ages the particle and recomputes
 * what the settings enable, ending in Death when the lifetime has passed or a bounce stops it.
 * Effects are requested through the spawn function: those started as children follow the particle
 * and finish with it, while those started by events are left to run on their own.
 */
#include "player/particles/particle.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Taleweave::Player::Particles {

namespace {
EasingFunction EaseOr(const std::string& name, std::string_view fallback) {
    return Easing::GetFunction(name.empty() ? fallback : std::string_view(name));
}
}  // namespace

Particle::Particle(const BundleData::Emitter& data, std::shared_ptr<const IParticleVisual> sprite,
                   ParticleRandom& random)
    : sprite(std::move(sprite)),
      settings(data.particleSettings ? &*data.particleSettings : nullptr),
      gravity(data.gravity),
      useGravity(data.useGravity),
      floorY(data.useFloor ? data.floorY : -1.0f),
      random_(&random) {
    if (settings == nullptr) throw std::invalid_argument("a particle needs its emitter's particle settings");
}

// Reads the value as 0xRRGGBB and ignores higher bits: 0xFF8000 becomes red 1, green 128 / 255 =
// 0.502 and blue 0. Alpha is always 1.
Platform::Color Particle::TintColor(std::uint32_t value) {
    return {static_cast<float>((value >> 16) & 0xFFu) / 255.0f, static_cast<float>((value >> 8) & 0xFFu) / 255.0f,
            static_cast<float>(value & 0xFFu) / 255.0f, 1.0f};
}

void Particle::Init(const SpawnFunction& spawn) {
    const BundleData::Settings& s = *settings;
    ParticleRandom& r = *random_;
    lifetime = r.Range(s.durationMin, s.durationMax);
    startPosition = position;

    if (useGravity) {
        bounceFactor = r.Range(s.bounceFacMin, s.bounceFacMax);
        // Stored as the share of speed that is kept: a drawn friction of 0.2 leaves 0.8 of the
        // horizontal speed at each bounce.
        frictionFactor = 1.0f - r.Range(s.frictionMin, s.frictionMax);
        if (s.useMotion) {
            const float speed = r.Range(s.moveSpeedMin, s.moveSpeedMax);
            velocity = {std::cos(rotation) * speed, std::sin(rotation) * speed};
        }
    } else if (s.useMotion) {
        const float length = r.Range(s.distanceMin, s.distanceMax);
        // The path is 0.64 of the drawn length, scaled in two steps.
        const float scaled = length * 0.8f * 0.8f;
        // Without gravity this is the whole displacement and not a speed; Update scales it by the
        // eased progress. A drawn length of 100 gives a path of 64.
        velocity = {std::cos(rotation) * scaled, std::sin(rotation) * scaled};
        distanceEasing = Easing::GetFunction(s.distanceEase);
    }

    if (s.useTint) {
        tintStartColor = TintColor(s.tintStart);
        tintEndColor = TintColor(s.tintEnd);
        tintEasing = Easing::GetFunction(s.tintEase);
        color = tintStartColor;
    } else {
        color = {1.0f, 1.0f, 1.0f, 1.0f};
    }

    if (s.useAlpha) {
        alphaStart = r.Range(s.alphaStartMin, s.alphaStartMax);
        // The easing functions take a start and a change, not an end: from 0.2 to 1.0 the change
        // is 0.8.
        alphaChange = r.Range(s.alphaEndMin, s.alphaEndMax) - alphaStart;
        alphaEasing = s.alphaEase.empty() ? nullptr : Easing::GetFunction(s.alphaEase);
        if (s.fadeIn) {
            // The fade-in and the main phase share the lifetime: 2 s with a factor of 0.25 gives
            // 0.5 s of fade-in and 1.5 s for the rest.
            alphaDuration = lifetime * (1.0f - s.fadeInDurationFac);
            fadeInDuration = lifetime * s.fadeInDurationFac;
            fadeInEasing = EaseOr(s.fadeInEase, "easeInSine");
        }
    }

    if (s.useRotation) {
        // Comes after the velocity was set from the old rotation, so a random start turns the
        // particle without changing its flight direction.
        if (s.randomStartRotation && !s.align) rotation = r.Range(-Platform::kPiF, Platform::kPiF);
        rotationSpeed = r.Range(s.rotationSpeedMin, s.rotationSpeedMax);
        if (s.randomRotationDirection && r.Range(-1.0f, 1.0f) > 0.0f) rotationSpeed = -rotationSpeed;
    }

    if (s.useScale) {
        if (s.uniformScale) {
            scaleXEasing = scaleYEasing = Easing::GetFunction(s.scaleEase);
            const float start = r.Range(s.scaleStartMin, s.scaleStartMax);
            scaleStart = {start, start};
            const float change = r.Range(s.scaleEndMin, s.scaleEndMax) - start;
            scaleChange = {change, change};
        } else {
            scaleXEasing = Easing::GetFunction(s.scaleXEase);
            scaleYEasing = Easing::GetFunction(s.scaleYEase);
            const float sx = r.Range(s.scaleXStartMin, s.scaleXStartMax);
            const float sy = r.Range(s.scaleYStartMin, s.scaleYStartMax);
            scaleStart = {sx, sy};
            const float ex = r.Range(s.scaleXEndMin, s.scaleXEndMax) - sx;
            const float ey = r.Range(s.scaleYEndMin, s.scaleYEndMax) - sy;
            scaleChange = {ex, ey};
        }
        if (s.scaleIn) {
            scaleDuration = lifetime * (1.0f - s.scaleInDurationFac);
            scaleInDuration = lifetime * s.scaleInDurationFac;
            scaleInEasing = EaseOr(s.scaleInEase, "easeInSine");
            scale = {0.0f, 0.0f};
        } else {
            scaleDuration = lifetime;
            // With a zero scale-in time, Update can use the same age - scaleInDuration formula
            // whether or not there is a scale-in.
            scaleInDuration = 0.0f;
            scale = scaleStart;
        }
    } else {
        scale = {1.0f, 1.0f};
    }

    if (s.useSpawns) {
        if (const BundleData::SpawnList* onStart = Spawns(&BundleData::Spawns::onStart)) {
            SpawnEvent(*onStart, spawn);
        }
        const BundleData::SpawnList* onHalfway = Spawns(&BundleData::Spawns::onHalfway);
        // Remembered only for a list with entries, so Update need not look the list up for
        // particles without one.
        halfwayPending = onHalfway != nullptr && *onHalfway && !(*onHalfway)->empty();
    }

    if (s.useChilds) {
        children.emplace();
        if (s.childs) {
            for (const BundleData::Spawn& request : *s.childs) {
                if (std::shared_ptr<ParticleEffect> effect = Spawn(spawn, request))
                    children->push_back(std::move(effect));
            }
        }
    }
}

void Particle::Update(float deltaTime, const SpawnFunction& spawn) {
    if (finished) return;
    const BundleData::Settings& s = *settings;
    age += deltaTime;
    // Tested before any movement, so a dying particle keeps its last position and its completion
    // effects start there. One emitted later than its lifetime dies where it was placed.
    if (age > lifetime) {
        Death(spawn);
        return;
    }

    if (useGravity) {
        const float k = deltaTime / kStep;
        // Moves by the velocity from before this step, then applies gravity. From rest with k = 1
        // and gravity 0.5, the first step moves nothing and leaves a vertical speed of 0.5.
        position = position + velocity * k;
        velocity.y = velocity.y + k * gravity;
        if (s.align) rotation = std::atan2(velocity.y, velocity.x);
        if (floorY > 0.0f && position.y > floorY) {
            // y grows toward the floor, so the particle is set back onto it and its vertical speed
            // reversed: 8 with a bounce factor of 0.5 becomes -4.
            position.y = floorY;
            velocity.x = velocity.x * frictionFactor;
            velocity.y = -(velocity.y * bounceFactor);
            if (const BundleData::SpawnList* onBounce = Spawns(&BundleData::Spawns::onBounce)) {
                SpawnEvent(*onBounce, spawn);
            }
            if (s.stopOnBounce) {
                // The completion event therefore fires right after the bounce event, and the rest
                // of the update is skipped.
                Death(spawn);
                return;
            }
        }
    } else if (s.useMotion) {
        // Computed from the start position each time, so the path does not depend on how the time
        // is cut into steps.
        position = startPosition + velocity * distanceEasing(age, 0.0f, 1.0f, lifetime);
    }

    if (s.useTint) {
        // Some easings overshoot their range, and the clamp keeps the colour between its two ends.
        const float u = std::clamp(tintEasing(age, 0.0f, 1.0f, lifetime), 0.0f, 1.0f);
        color = {tintStartColor.r + (tintEndColor.r - tintStartColor.r) * u,
                 tintStartColor.g + (tintEndColor.g - tintStartColor.g) * u,
                 tintStartColor.b + (tintEndColor.b - tintStartColor.b) * u,
                 tintStartColor.a + (tintEndColor.a - tintStartColor.a) * u};
    }

    // Must follow the tint, which writes the alpha channel as well and would reset it to 1.
    if (s.useAlpha) {
        const EasingFunction alpha = alphaEasing != nullptr ? alphaEasing : &Easing::Linear;
        // During the fade-in alpha rises from 0 to alphaStart, where the main phase takes over
        // with its own clock. A fade-in time of 0 never enters this branch, so the easing is not
        // given a zero duration.
        if (s.fadeIn && age < fadeInDuration) {
            color.a = fadeInEasing(age, 0.0f, alphaStart, fadeInDuration);
        } else if (s.fadeIn) {
            color.a = alpha(age - fadeInDuration, alphaStart, alphaChange, alphaDuration);
        } else {
            color.a = alpha(age, alphaStart, alphaChange, lifetime);
        }
    }

    if (s.useRotation) rotation = rotation + (deltaTime / kStep) * rotationSpeed;

    if (s.useScale) {
        const bool inScaleIn = s.scaleIn && age < scaleInDuration;
        const float horizontal = inScaleIn
                                     ? scaleInEasing(age, 0.0f, scaleStart.x, scaleInDuration)
                                     : scaleXEasing(age - scaleInDuration, scaleStart.x, scaleChange.x, scaleDuration);
        float vertical = horizontal;
        if (!s.uniformScale) {
            vertical = inScaleIn ? scaleInEasing(age, 0.0f, scaleStart.y, scaleInDuration)
                                 : scaleYEasing(age - scaleInDuration, scaleStart.y, scaleChange.y, scaleDuration);
        }
        scale = {horizontal, vertical};
    }

    if (halfwayPending && age > 0.5f) {
        halfwayPending = false;
        if (const BundleData::SpawnList* onHalfway = Spawns(&BundleData::Spawns::onHalfway)) {
            SpawnEvent(*onHalfway, spawn);
        }
    }

    if (s.useChilds && children) {
        for (std::size_t i = 0; i < children->size(); ++i) {
            ParticleEffect& child = *(*children)[i];
            child.position = position;
            if (child.adoptRotation) child.rotation = rotation;
        }
    }
}

// Children are only marked as finished here. The finished flag also makes later Updates return at
// once, so the completion event cannot fire twice.
void Particle::Death(const SpawnFunction& spawn) {
    if (const BundleData::SpawnList* onComplete = Spawns(&BundleData::Spawns::onComplete)) {
        SpawnEvent(*onComplete, spawn);
    }
    finished = true;
    if (settings->useChilds && children) {
        for (const std::shared_ptr<ParticleEffect>& child : *children) child->finished = true;
    }
}

// The member pointer selects which event's list to fetch. Null means the settings have no spawn
// block; the list behind a valid pointer may still be unset.
const BundleData::SpawnList* Particle::Spawns(BundleData::SpawnList BundleData::Spawns::*list) const {
    if (!settings->spawn) return nullptr;
    return &((*settings->spawn).*list);
}

void Particle::SpawnEvent(const BundleData::SpawnList& list, const SpawnFunction& spawn) {
    // The useSpawns switch is tested here because the bounce and completion callers do not test it
    // themselves.
    if (!settings->useSpawns || !list) return;
    for (std::size_t i = 0; i < list->size(); ++i) Spawn(spawn, (*list)[i]);
}

std::shared_ptr<ParticleEffect> Particle::Spawn(const SpawnFunction& spawn, const BundleData::Spawn& request) {
    std::shared_ptr<ParticleEffect> effect = spawn(request);
    if (!effect) return nullptr;
    effect->position = position;
    // Adds to the rotation the effect already has: 0.5 from the effect and 1.0 from the particle
    // give 1.5.
    if (request.adoptRotation) effect->rotation = effect->rotation + rotation;
    return effect;
}

}  // namespace Taleweave::Player::Particles
