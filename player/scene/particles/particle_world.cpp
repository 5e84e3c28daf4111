/*
 * Ties one particle simulation to a scene object that draws it. The constructor creates the object
 * under the given root, adds the renderer, and starts the simulation with a single emitter spawn.
 * Update then steps the simulation and passes its particles to the renderer, while the setters
 * change only the object or the renderer. Both are reached through handles that are checked on
 * each use, so calls do nothing to a part that is gone.
 */
#include "player/scene/particles/particle_world.h"

#include <stdexcept>

#include "platform/core/world.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player::Particles {

namespace {

// The draws of the engine's shared generator, kept alive with the world that uses them.
std::shared_ptr<ParticleRandom> EngineRandom(Platform::World& world) {
    // Holds the engine's draws by value behind the ParticleRandom interface, so the shared pointer
    // returned keeps them alive.
    struct Shared final : ParticleRandom {
        explicit Shared(Platform::World& w) : draws(w.Random()) {}
        float Range(float a, float b) override { return draws.Range(a, b); }
        std::int32_t Range(std::int32_t a, std::int32_t b) override { return draws.Range(a, b); }
        EngineParticleRandom draws;
    };
    return std::make_shared<Shared>(world);
}

}  // namespace

// A null random selects the engine's generator. random_ has to be set before the body runs,
// because the simulation is built on *random_.
ParticleWorld::ParticleWorld(std::int32_t emitterId, std::shared_ptr<const BundleData> bundle,
                             std::shared_ptr<const AtlasData> atlas, std::shared_ptr<Platform::Texture> texture,
                             SceneTransform& root, std::shared_ptr<ParticleRandom> random)
    : random_(random ? std::move(random) : EngineRandom(root.GetWorld())) {
    SceneTransform& object = SceneTransform::Create(root.GetWorld(), "particles", nullptr);
    object.SetRenderLayer(root.RenderLayer());
    object.SetParent(&root, true);
    rootObject_ = &object;
    ShaderUniformRendrer& renderer = object.GetObject().AddComponent<ShaderUniformRendrer>();
    renderer.Init(std::move(texture));
    renderer_ = &renderer;
    simulation_ = std::make_unique<ParticleSimulation>(std::move(bundle), std::move(atlas), *random_);
    Platform::Logger* log = &root.GetWorld().Log();
    // Set before the first spawn, so that warnings raised there already reach the log. The lambda
    // holds a plain pointer to the logger, so the engine world must outlive the simulation.
    simulation_->Guard().warn = [log](std::string_view text) { log->Warning(text); };
    // Starts the emitter at scale 1. Nothing is handed to the renderer yet; that first happens in
    // Update.
    BundleData::Spawn start;
    start.type = 0;
    start.id = emitterId;
    start.scale = 1.0f;
    start.adoptRotation = false;
    simulation_->Spawn(start);
}

// Does not call Destroy, which is what removes the scene object.
ParticleWorld::~ParticleWorld() = default;

SceneTransform* ParticleWorld::RootObject() const { return rootObject_.Get(); }
ShaderUniformRendrer* ParticleWorld::Renderer() const { return renderer_.Get(); }

// While inactive, time is skipped and not made up later, and the renderer keeps the particles it
// was last given. A missing renderer does not stop the simulation.
void ParticleWorld::Update(float deltaTime) {
    if (!active) return;
    simulation_->Step(deltaTime);
    if (ShaderUniformRendrer* renderer = renderer_.Get()) renderer->UpdateParticles(simulation_->Particles());
}

// Writes all three axes from localPosition_, so changing one axis also puts back the stored values
// of the other two over anything set on the object directly.
void ParticleWorld::ApplyPosition() {
    if (SceneTransform* object = rootObject_.Get()) object->SetLocalPosition(localPosition_);
}

void ParticleWorld::SetX(float x) {
    localPosition_.x = x;
    ApplyPosition();
}

void ParticleWorld::SetY(float y) {
    localPosition_.y = y;
    ApplyPosition();
}

void ParticleWorld::SetZ(float z) {
    localPosition_.z = z;
    ApplyPosition();
}

void ParticleWorld::SetScale(float scale) {
    if (SceneTransform* object = rootObject_.Get()) object->SetLocalScale({scale, scale, 1.0f});
}

// Replaces the whole local rotation, with x and y at zero. An input of 1.5707964 gives about 90
// degrees.
void ParticleWorld::SetRotation(float radians) {
    // Turned back into degrees in this order, in single precision.
    const float degrees = radians / 3.1415927f * 180.0f;
    if (SceneTransform* object = rootObject_.Get()) object->SetLocalEulerAngles({0.0f, 0.0f, degrees});
}

void ParticleWorld::SetName(const std::string& name) {
    if (SceneTransform* object = rootObject_.Get()) object->SetName(name);
}

void ParticleWorld::SetColor(Platform::Color color, float saturation) {
    if (ShaderUniformRendrer* renderer = renderer_.Get()) renderer->SetColor(color, saturation);
}

// The renderer goes before the object that carries it. Clearing the handles turns a second call
// and later setters into no-ops; the simulation itself stays, and Update still steps it while
// active is set.
void ParticleWorld::Destroy() {
    if (ShaderUniformRendrer* renderer = renderer_.Get()) renderer->Destroy();
    if (SceneTransform* object = rootObject_.Get()) object->DestroyObject();
    renderer_ = nullptr;
    rootObject_ = nullptr;
}

}  // namespace Taleweave::Player::Particles
