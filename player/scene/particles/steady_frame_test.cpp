// A particle world whose population is steady allocates nothing in its frame: the simulation
// (bursts, motion, easing, removal of the dead) and the shader-uniform renderer's draws into
// the render device, group after group. This program counts the heap allocations made through
// operator new (common/testing's counter replaces it); it has no other tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/testing/allocation_counter.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/render/testing/render_test_support.h"
#include "player/particles/record_json.h"
#include "player/scene/particles/particle_world.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player::Particles {
namespace {

// Three emitters of every shape and both motions, with a frame animation, tint, alpha with a
// fade-in, spin and a scale-in: about 1,400 live particles once the first second is over, so
// that a frame draws several full groups of 170 and a partial one.
constexpr const char* kBundle = R"({"emitters": [
    {"id": 1, "name": "sparks", "infinite": true, "spawnFrequencyMin": 0.01, "spawnFrequencyMax": 0.03,
     "spawnCountMin": 5, "spawnCountMax": 12, "autoRotation": 0.01,
     "core": {"type": "circle", "params": {"radius": 40, "radial": true}},
     "particleSettings": {"componentType": 1, "componentID": "spark", "durationMin": 0.5, "durationMax": 1,
        "componentParams": {"animationSpeedMin": 0.05, "animationSpeedMax": 0.1, "loop": true, "anchorX": 0.5},
        "useMotion": true, "distanceMin": 50, "distanceMax": 150, "distanceEase": "easeOutQuad",
        "useTint": true, "tintStart": 16744448, "tintEnd": 255, "tintEase": "easeInOutSine",
        "useAlpha": true, "alphaStartMin": 0.8, "alphaStartMax": 1, "alphaEase": "easeInCubic",
        "fadeIn": true, "fadeInDurationFac": 0.1, "blendMode": 1,
        "useRotation": true, "rotationSpeedMin": -0.1, "rotationSpeedMax": 0.1, "randomRotationDirection": true,
        "useScale": true, "uniformScale": true, "scaleStartMin": 0.5, "scaleStartMax": 1,
        "scaleEndMin": 0, "scaleEndMax": 0.2, "scaleEase": "easeInBack", "scaleIn": true, "scaleInDurationFac": 0.1},
     "childs": []},
    {"id": 2, "name": "rain", "infinite": true, "spawnFrequencyMin": 0.02, "spawnFrequencyMax": 0.02,
     "spawnCountMin": 10, "spawnCountMax": 10, "useGravity": true, "gravity": 0.4, "useFloor": true, "floorY": 60,
     "core": {"type": "box", "params": {"width": 200, "height": 10}},
     "particleSettings": {"componentType": 0, "componentID": "dot", "durationMin": 1, "durationMax": 1.5,
        "useMotion": true, "moveSpeedMin": 1, "moveSpeedMax": 3, "bounceFacMin": 0.3, "bounceFacMax": 0.6,
        "frictionMin": 0.1, "frictionMax": 0.2, "align": true, "useScale": true, "scaleXStartMin": 1,
        "scaleXStartMax": 2, "scaleXEndMin": 0.5, "scaleXEndMax": 1, "scaleYStartMin": 1, "scaleYStartMax": 1,
        "scaleYEndMin": 2, "scaleYEndMax": 2, "scaleYEase": "easeOutBounce"},
     "childs": []},
    {"id": 3, "name": "halo", "infinite": true, "spawnFrequencyMin": 0.05, "spawnFrequencyMax": 0.05,
     "spawnCountMin": 24, "spawnCountMax": 24,
     "core": {"type": "ring", "params": {"radius": 30, "angle": 6.2831855, "uniform": true, "radial": true}},
     "particleSettings": {"componentType": 0, "componentID": "dot", "durationMin": 0.8, "durationMax": 0.8,
        "useMotion": true, "distanceMin": 20, "distanceMax": 20, "useAlpha": true, "alphaStartMin": 1,
        "alphaStartMax": 1, "alphaEndMin": 0, "alphaEndMax": 0},
     "childs": [{"type": 0, "id": 1}, {"type": 0, "id": 2, "adoptRotation": true}]}
]})";

constexpr const char* kAtlas = R"({"frames": {
    "dot": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}, "pivot": {"x": 0.5, "y": 0.5}},
    "mc_spark_01": {"frame": {"x": 4, "y": 0, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}, "rotated": true},
    "mc_spark_02": {"frame": {"x": 8, "y": 0, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}}},
    "meta": {"image": "atlas.png"}})";

class SteadyParticleFrame : public Platform::Testing::RenderTest {};

TEST_F(SteadyParticleFrame, AllocatesNothing) {
    Platform::World world;
    SceneTransform& root = SceneTransform::Create(world, "layer", nullptr);
    auto bundle = std::make_shared<const BundleData>(*ReadBundleData(kBundle));
    auto atlas = std::make_shared<const AtlasData>(*ReadAtlasData(kAtlas));
    // Seeded draws: the same populations on every run.
    Platform::SeededRandom source(20240611);
    ParticleWorld effect(3, bundle, atlas, Device().WhiteTexture(), root,
                         std::make_shared<EngineParticleRandom>(source));
    auto target = Target(64, 64);
    auto camera = PixelCamera(target);

    constexpr float kFrame = 1.0f / 60.0f;
    const auto frame = [&] {
        const long long before = Common::Testing::AllocationCount();
        effect.Update(kFrame);
        const long long made = Common::Testing::AllocationCount() - before;
        camera->Render();
        Device().EndFrame();
        return made;
    };
    // Two seconds: the population and every buffer it needs have reached their steady size.
    for (int i = 0; i < 120; ++i) frame();
    long long allocations = 0;
    std::size_t fewest = effect.Simulation().Particles().size();
    for (int i = 0; i < 120; ++i) {
        allocations += frame();
        fewest = std::min(fewest, effect.Simulation().Particles().size());
    }
    EXPECT_GT(fewest, 2u * 170u);  // several groups every frame
    // An honest effect: its population stays under the bound of live particles.
    EXPECT_FALSE(effect.Simulation().Guard().Bitten(ParticleGuard::Limit::LiveParticles));
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace Taleweave::Player::Particles
