#pragma once
// ParticleWorld: the running particle effect of one particles node. It owns an engine object
// "particles" under the node's layer transform that carries a ShaderUniformRendrer, and the
// simulation (effects and live particles) started from one emitter of the bundle. Each active
// Update advances the simulation and draws the live particles; while inactive nothing moves
// and nothing is drawn. Destroy removes the object; a second Destroy does nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/handle.h"
#include "platform/render/vector_math.h"
#include "player/particles/bundle_data.h"
#include "player/particles/particle_random.h"
#include "player/particles/particle_simulation.h"
#include "player/scene/effect_support.h"
#include "player/scene/particles/shader_uniform_renderer.h"

namespace Taleweave::Platform {
class Texture;
}

namespace Taleweave::Player {
class SceneTransform;
}

namespace Taleweave::Player::Particles {

class ParticleWorld final : public Player::ParticleWorld {
public:
    // Starts the emitter with id `emitterId` under `root`. Draws come from `random` when given,
    // else from the engine's shared generator.
    ParticleWorld(std::int32_t emitterId, std::shared_ptr<const BundleData> bundle,
                  std::shared_ptr<const AtlasData> atlas, std::shared_ptr<Platform::Texture> texture,
                  SceneTransform& root, std::shared_ptr<ParticleRandom> random = nullptr);
    ~ParticleWorld() override;
    ParticleWorld(const ParticleWorld&) = delete;
    ParticleWorld& operator=(const ParticleWorld&) = delete;

    std::shared_ptr<ParticleEffect> Spawn(const BundleData::Spawn& request) { return simulation_->Spawn(request); }
    std::shared_ptr<ParticleEffect> SpawnEmitter(std::int32_t id) { return simulation_->SpawnEmitter(id); }
    std::shared_ptr<ParticleEffect> SpawnSequence(std::int32_t id) { return simulation_->SpawnSequence(id); }

    void Update(float deltaTime);

    void SetX(float x) override;
    void SetY(float y) override;
    void SetZ(float z);
    void SetScale(float scale) override;
    void SetRotation(float radians) override;
    void SetName(const std::string& name);
    void SetColor(Platform::Color color, float saturation);
    void Destroy();

    bool active = true;

    const ParticleSimulation& Simulation() const { return *simulation_; }
    ParticleSimulation& Simulation() { return *simulation_; }
    // The "particles" object and its renderer; none once destroyed.
    SceneTransform* RootObject() const;
    ShaderUniformRendrer* Renderer() const;

private:
    void ApplyPosition();

    Platform::Vector3 localPosition_{};
    Platform::Handle<SceneTransform> rootObject_;
    Platform::Handle<ShaderUniformRendrer> renderer_;
    std::shared_ptr<ParticleRandom> random_;
    std::unique_ptr<ParticleSimulation> simulation_;
};

}  // namespace Taleweave::Player::Particles
