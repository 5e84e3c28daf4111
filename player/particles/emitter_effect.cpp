/*
 * Turns one emitter record into particles over time. The constructor picks a spawn shape from the
 * record, Init starts the child effects, and Update advances the clock, turns the emitter and
 * calls Emit for bursts that are due. Emit settles the burst's size, lets the shape prepare for
 * that count, then builds, places and starts each particle before appending it to the caller's
 * list. Shapes and particles draw from one shared random source, so the order of draws decides the
 * outcome of a seeded run.
 */
#include "player/particles/emitter_effect.h"

#include <cmath>

namespace Taleweave::Player::Particles {

using Platform::kPiF;
using Platform::kTwoPiF;
using Platform::Vector2;

namespace {
// Static, because a shape keeps a reference to its params and a local default would dangle once
// the constructor returns.
const BundleData::Params kNoParams{};
}

void CircleShape::Place(const EmitterEffect& emitter, Particle& p) {
    const float a = data.angle;
    const float theta = emitter.rotation;
    // An angle near zero means the whole turn, not a single direction. Otherwise the halved draw
    // spans the angle: 1.0 gives offsets from -0.5 to 0.5.
    const float offset = std::fabs(a) < 0.001f ? random_.Range(-kPiF, kPiF) : random_.Range(-a, a) * 0.5f;
    p.position = emitter.position;
    const float phi = theta + offset;
    if (data.radius > 0.001f) {
        const float r = random_.Range(0.0f, data.radius);
        p.position = emitter.position + Vector2{r * std::cos(phi), r * std::sin(phi)};
    }
    p.rotation = data.radial ? phi : theta;
}

void BoxShape::Place(const EmitterEffect& emitter, Particle& p) {
    const float theta = emitter.rotation;
    const float u = random_.Range(-data.width, data.width) * 0.5f;
    const float v = random_.Range(-data.height, data.height) * 0.5f;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    p.position = {emitter.position.x + u * c - v * s, emitter.position.y + u * s + v * c};
    p.rotation = data.radial ? theta + std::atan2(v, u) : theta;
}

void RingShape::Prepare(std::int32_t count) {
    const float a = data.angle;
    // An arc within 0.1 of a whole turn counts as a whole turn.
    const bool full = (kTwoPiF - a) < 0.1f;
    cursor = full ? a : -a / 2.0f;
    // A whole turn divides by count so that the last particle does not land on the first; an arc
    // divides by count - 1 so that both ends are filled. With one particle that divisor is zero,
    // but the step is added only after the cursor is read, and the next Prepare resets both.
    step = full ? a / static_cast<float>(count) : a / static_cast<float>(count - 1);
}

void RingShape::Place(const EmitterEffect& emitter, Particle& p) {
    const float a = data.angle;
    float offset = 0.0f;
    if (data.uniform) {
        offset = cursor;
        cursor = cursor + step;
    } else {
        offset = random_.Range(-a, a) * 0.5f;
    }
    const float phi = emitter.rotation + offset;
    p.position = emitter.position + Vector2{data.radius * std::cos(phi), data.radius * std::sin(phi)};
    p.rotation = data.radial ? phi : emitter.rotation;
}

EmitterEffect::EmitterEffect(const BundleData::Emitter& data, std::shared_ptr<const IParticleVisual> sprite,
                             ParticleRandom& random, ParticleGuard* guard)
    : data(data), sprite(std::move(sprite)), random_(random), guard_(guard) {
    rotation = data.rotation;
    if (data.core) {
        const BundleData::Params& params = data.core->params ? *data.core->params : kNoParams;
        const std::string& type = data.core->type;
        if (type == "box") {
            shape = std::make_unique<BoxShape>(params, random_);
        } else if (type == "circle") {
            shape = std::make_unique<CircleShape>(params, random_);
        } else if (type == "ring") {
            shape = std::make_unique<RingShape>(params, random_);
        }
    }
}

void EmitterEffect::Init(const SpawnFunction& spawn) {
    if (!data.childs) return;
    for (const BundleData::Spawn& request : *data.childs) {
        std::shared_ptr<ParticleEffect> effect = spawn(request);
        if (!effect) continue;
        effect->position = position;
        if (request.adoptRotation) effect->rotation = effect->rotation + rotation;
        if (!children) children.emplace();
        children->push_back(std::move(effect));
    }
}

void EmitterEffect::Update(float deltaTime, ParticleList& particles, const SpawnFunction& spawn) {
    time += deltaTime;
    if (!data.infinite) {
        if (data.duration < 0.001f && !finished) Emit(0.0f, particles, spawn);
        // Checked before the burst loop, so bursts due in the final update are dropped: a duration
        // of 0.01 with a first step of 0.02 emits nothing.
        if (time > data.duration) {
            finished = true;
            return;
        }
    }
    rotation = rotation + deltaTime * 60.0f * data.autoRotation;
    int bursts = 0;
    while (time > nextSpawnTime) {
        if (bursts == kMaxBurstsPerUpdate || (guard_ != nullptr && !guard_->TakeBurst())) {
            // A schedule this far behind (a bad interval, a huge frame), or a world whose
            // emitters burst more than any honest effect, drops the rest.
            nextSpawnTime = time;
            break;
        }
        Emit(time - nextSpawnTime, particles, spawn);
        ++bursts;
        float interval = random_.Range(data.spawnFrequencyMin, data.spawnFrequencyMax);
        // Written as a negation so that a NaN interval is raised to the minimum too.
        if (!(interval >= kMinSpawnInterval)) interval = kMinSpawnInterval;
        nextSpawnTime = nextSpawnTime + interval;
    }
    if (children) {
        for (std::size_t i = 0; i < children->size(); ++i) {
            ParticleEffect& child = *(*children)[i];
            child.position = position;
            // Rebuilt from baseRotation on each update; adding to the current rotation would count
            // the emitter's turn again every frame.
            if (child.adoptRotation) child.rotation = child.baseRotation + rotation;
        }
    }
}

void EmitterEffect::Emit(float age, ParticleList& particles, const SpawnFunction& spawn) {
    if (!sprite) return;
    std::int32_t count = random_.Range(data.spawnCountMin, data.spawnCountMax);
    if (count > ParticleLimits::kMaxBurst) {
        count = ParticleLimits::kMaxBurst;
        if (guard_ != nullptr) guard_->Bite(ParticleGuard::Limit::Burst);
    }
    const std::size_t room =
        particles.size() < ParticleLimits::kMaxLiveParticles ? ParticleLimits::kMaxLiveParticles - particles.size() : 0;
    // The sign is tested first because a negative count cast to size_t would look larger than any
    // room.
    if (count > 0 && static_cast<std::size_t>(count) > room) {
        count = static_cast<std::int32_t>(room);
        if (guard_ != nullptr) guard_->Bite(ParticleGuard::Limit::LiveParticles);
    }
    if (shape) shape->Prepare(count);
    for (std::int32_t i = 0; i < count; ++i) {
        Particle p(data, sprite, random_);
        if (shape) {
            shape->Place(*this, p);
        } else {
            p.position = position;
            p.rotation = rotation;
        }
        // Init takes the start position and flight direction from the placed particle, so it must
        // follow Place. Update then applies the burst's lateness, which may already finish a
        // short-lived particle; it is appended all the same.
        p.Init(spawn);
        p.Update(age, spawn);
        particles.push_back(std::move(p));
    }
}

}  // namespace Taleweave::Player::Particles
