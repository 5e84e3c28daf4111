#pragma once
// The contracts between a particle world, its effects, its particles and its renderer.
//   ParticleEffect:    a running emitter or sequence, updated once per frame until finished.
//   SpawnFunction:     the world's way of starting an effect from a spawn request; whatever
//                      runs in a world starts further effects only through it.
//   IParticleRenderer: what draws the world's live particles.
// Effects are shared: the world's list and the child lists of emitters and particles hold the
// same objects, so a child that the world has dropped can still be moved harmlessly.

#include <functional>
#include <memory>
#include <vector>

#include "platform/render/vector_math.h"
#include "player/particles/bundle_data.h"

namespace Taleweave::Player::Particles {

class Particle;
class ParticleEffect;

// Starts the emitter (type 0) or sequence (type 1) with the request's id, runs its Init, adds
// it to the world's effect list and returns it (adoptRotation copied, baseRotation = its
// rotation, position still (0, 0)); none for any other request.
using SpawnFunction = std::function<std::shared_ptr<ParticleEffect>(const BundleData::Spawn&)>;
using ParticleList = std::vector<Particle>;

class ParticleEffect {
public:
    virtual ~ParticleEffect() = default;

    // Once, right after construction and before the effect joins the world's list.
    virtual void Init(const SpawnFunction& spawn) = 0;
    // Once per frame while in the world's list; may append new particles to `particles`.
    virtual void Update(float deltaTime, ParticleList& particles, const SpawnFunction& spawn) = 0;

    Platform::Vector2 position;
    float rotation = 0.0f;
    float baseRotation = 0.0f;
    bool finished = false;
    bool adoptRotation = false;
};

using EffectList = std::vector<std::shared_ptr<ParticleEffect>>;

class IParticleRenderer {
public:
    virtual ~IParticleRenderer() = default;
    // Draws the given live particles, in list order, for the current frame.
    virtual void UpdateParticles(const ParticleList& particles) = 0;
    virtual void SetVisible(bool visible) = 0;
    // A layer's colour and saturation for the drawing.
    virtual void SetColor(Platform::Color tint, float saturation) = 0;
    // Destroys the renderer's engine object; harmless when it is already gone.
    virtual void Destroy() = 0;
};

}  // namespace Taleweave::Player::Particles
