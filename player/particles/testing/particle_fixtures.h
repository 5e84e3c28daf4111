#pragma once
// Small records and fakes for the particle tests: an emitter record with settings, a square
// picture, and a spawn function that records its requests and hands out stub effects.

#include <memory>
#include <vector>

#include "player/particles/bundle_data.h"
#include "player/particles/particle.h"
#include "player/particles/particle_effect.h"
#include "player/particles/particle_visual.h"

namespace Taleweave::Player::Particles::Testing {

class StubEffect final : public ParticleEffect {
public:
    void Init(const SpawnFunction&) override {}
    void Update(float, ParticleList&, const SpawnFunction&) override { ++updates; }
    int updates = 0;
};

// Records every request; starts a StubEffect for type 0 and 1 (rotation `startRotation`).
struct RecordingSpawn {
    std::vector<BundleData::Spawn> requests;
    std::vector<std::shared_ptr<StubEffect>> started;
    float startRotation = 0.0f;

    SpawnFunction Function() {
        return [this](const BundleData::Spawn& request) -> std::shared_ptr<ParticleEffect> {
            requests.push_back(request);
            if (request.type != 0 && request.type != 1) return nullptr;
            auto effect = std::make_shared<StubEffect>();
            effect->rotation = startRotation;
            effect->baseRotation = startRotation;
            effect->adoptRotation = request.adoptRotation;
            started.push_back(effect);
            return effect;
        };
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const auto& r : requests) ids.push_back(r.id);
        return ids;
    }
};

inline BundleData::Spawn Request(int type, int id, bool adoptRotation = false) {
    BundleData::Spawn s;
    s.type = type;
    s.id = id;
    s.adoptRotation = adoptRotation;
    return s;
}

// An emitter record with empty child lists and particle settings of the given lifetime.
inline BundleData::Emitter EmitterRecord(float lifetime = 1.0f) {
    BundleData::Emitter e;
    e.childs.emplace();
    e.particleSettings.emplace();
    e.particleSettings->durationMin = lifetime;
    e.particleSettings->durationMax = lifetime;
    e.particleSettings->componentParams.emplace();
    e.particleSettings->componentParams->anchorX = 0.5f;
    e.particleSettings->componentParams->anchorY = 0.5f;
    e.particleSettings->childs.emplace();
    e.particleSettings->spawn.emplace();
    return e;
}

inline AtlasData::Frame SquareFrame(float size = 8.0f) {
    AtlasData::Frame f;
    f.frame = {0, 0, size, size};
    f.spriteSourceSize = {0, 0, size, size};
    f.pivot = {0.5f, 0.5f};
    return f;
}

inline std::shared_ptr<const IParticleVisual> SquareVisual(float size = 8.0f) {
    return std::make_shared<SpriteVisual>(SquareFrame(size), Platform::Vector2{0.5f, 0.5f});
}

}  // namespace Taleweave::Player::Particles::Testing
