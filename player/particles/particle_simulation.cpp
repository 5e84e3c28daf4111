/*
 * Turns spawn requests into running effects and advances them together with their particles. Both
 * start paths look up the record, ask MayStart, run Init with `spawn_` and join the list only
 * afterwards, so the children an emitter starts in its Init stand before it. Step runs the
 * effects, then the particles, and erases last. Both passes get the same `spawn_`, so an effect
 * started in mid-frame meets the same limits as one started from outside.
 */
#include "player/particles/particle_simulation.h"

#include <algorithm>

#include "player/particles/emitter_effect.h"
#include "player/particles/sequence_effect.h"

namespace Taleweave::Player::Particles {

ParticleSimulation::ParticleSimulation(std::shared_ptr<const BundleData> bundle, std::shared_ptr<const AtlasData> atlas,
                                       ParticleRandom& random)
    : bundle_(std::move(bundle)), atlas_(std::move(atlas)), random_(random) {
    // The lambda holds `this`, so the simulation must stay at its address; the deleted copy
    // operations rule out moves too.
    spawn_ = [this](const BundleData::Spawn& request) { return Spawn(request); };
}

// With 9'998 effects listed and two Inits running, the sum is 10'000 and the next start is
// refused. This limit is tested first, so when both are reached only it is noted.
bool ParticleSimulation::MayStart() {
    // The effects whose Init is still running join the list later: they count already.
    if (effects_.size() + static_cast<std::size_t>(startDepth_) >= ParticleLimits::kMaxEffects) {
        guard_.Bite(ParticleGuard::Limit::Effects);
        return false;
    }
    // Depths 0 to 31 may start, so a chain of emitters, each started in the Init of the one
    // before, ends at 32.
    if (startDepth_ >= ParticleLimits::kMaxStartDepth) {
        guard_.Bite(ParticleGuard::Limit::StartDepth);
        return false;
    }
    return true;
}

std::shared_ptr<ParticleEffect> ParticleSimulation::Spawn(const BundleData::Spawn& request) {
    std::shared_ptr<ParticleEffect> effect;
    if (request.type == 1) {
        effect = SpawnSequence(request.id);
    } else if (request.type == 0) {
        effect = SpawnEmitter(request.id);
    }
    if (effect) {
        effect->adoptRotation = request.adoptRotation;
        // Init has already run, so this takes the rotation the effect has after it.
        effect->baseRotation = effect->rotation;
    }
    return effect;
}

std::shared_ptr<const IParticleVisual> ParticleSimulation::MakeVisual(const BundleData::Emitter& emitter) {
    if (!emitter.particleSettings || !atlas_) return nullptr;
    const BundleData::Settings& settings = *emitter.particleSettings;
    const BundleData::ComponentParams params = settings.componentParams.value_or(BundleData::ComponentParams{});
    const Platform::Vector2 pivot{params.anchorX, params.anchorY};
    if (settings.componentType == 1) {
        const std::vector<const AtlasData::Frame*> frames = atlas_->AnimationFrames(settings.componentID);
        if (frames.empty()) return nullptr;
        // Drawn after the empty check, so an animation without frames takes no number from
        // `random_` and the later draws stay as they were.
        const float speed = random_.Range(params.animationSpeedMin, params.animationSpeedMax);
        return std::make_shared<AnimatedVisual>(frames, pivot, speed, params.loop);
    }
    if (settings.componentType == 0) {
        const AtlasData::Frame* frame = atlas_->FindFrame(settings.componentID);
        if (frame == nullptr) return nullptr;
        return std::make_shared<SpriteVisual>(*frame, pivot);
    }
    return nullptr;
}

std::shared_ptr<ParticleEffect> ParticleSimulation::SpawnEmitter(std::int32_t id) {
    const BundleData::Emitter* record = bundle_ ? bundle_->FindEmitter(id) : nullptr;
    // The lookup comes first: an unknown id gives none without noting a limit.
    if (record == nullptr || !MayStart()) return nullptr;
    auto emitter = std::make_shared<EmitterEffect>(*record, MakeVisual(*record), random_, &guard_);
    // The emitter's children start inside its Init, and theirs inside theirs.
    ++startDepth_;
    emitter->Init(spawn_);
    --startDepth_;
    effects_.push_back(emitter);
    return emitter;
}

std::shared_ptr<ParticleEffect> ParticleSimulation::SpawnSequence(std::int32_t id) {
    const BundleData::Sequence* record = bundle_ ? bundle_->FindSequence(id) : nullptr;
    if (record == nullptr || !MayStart()) return nullptr;
    auto sequence = std::make_shared<SequenceEffect>(*record, random_);
    sequence->Init(spawn_);
    effects_.push_back(sequence);
    return sequence;
}

void ParticleSimulation::Step(float deltaTime) {
    // Refilled before the first Update, so the effects of this step share one budget.
    guard_.NewStep();
    // By index, reading the length again each time: effects started here run in this pass.
    for (std::size_t i = 0; i < effects_.size(); ++i) {
        // Keep the effect alive while it runs: the list may grow and move its elements.
        const std::shared_ptr<ParticleEffect> effect = effects_[i];
        // `particles_` may grow in this call and move its elements: hold no reference to a
        // particle across it.
        effect->Update(deltaTime, particles_, spawn_);
    }
    // Particles start effects, never particles, so the list stays put during this pass.
    for (Particle& particle : particles_) particle.Update(deltaTime, spawn_);
    // Erasing waits for the end of both passes; inside the index loop it would shift the next
    // effect into slot i and skip it.
    std::erase_if(effects_, [](const std::shared_ptr<ParticleEffect>& effect) { return effect->finished; });
    // The survivors keep their order, which is also the order they are drawn in.
    std::erase_if(particles_, [](const Particle& particle) { return particle.finished; });
}

}  // namespace Taleweave::Player::Particles
