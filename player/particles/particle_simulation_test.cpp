#include "player/particles/particle_simulation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "player/particles/emitter_effect.h"
#include "player/particles/record_json.h"
#include "player/particles/sequence_effect.h"
#include "player/particles/testing/scripted_random.h"

namespace Taleweave::Player::Particles {
namespace {

using Testing::ScriptedRandom;

std::shared_ptr<const BundleData> Bundle(const char* json) {
    auto read = ReadBundleData(json);
    EXPECT_TRUE(read.record) << read.error;
    return std::make_shared<const BundleData>(read.record.value_or(BundleData{}));
}

std::shared_ptr<const AtlasData> Atlas() {
    auto read = ReadAtlasData(R"({"frames": {
        "mc_fire_01": {"frame": {"x": 1, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}},
        "mc_fire_02": {"frame": {"x": 2, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}},
        "mc_fire_10": {"frame": {"x": 10, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}},
        "mc_firework_01": {"frame": {"x": 99, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}},
        "dot": {"frame": {"x": 50, "w": 2, "h": 2}, "spriteSourceSize": {"w": 2, "h": 2}}},
        "meta": {"image": "fx.png"}})");
    EXPECT_TRUE(read.record) << read.error;
    return std::make_shared<const AtlasData>(read.record.value_or(AtlasData{}));
}

constexpr const char* kBundle = R"({
    "emitters": [
        {"id": 1, "name": "dots", "duration": 1, "spawnFrequencyMin": 0.5, "spawnFrequencyMax": 0.5,
         "spawnCountMin": 2, "spawnCountMax": 2, "core": {"type": "circle", "params": {}},
         "particleSettings": {"componentType": 0, "componentID": "dot", "durationMin": 0.25, "durationMax": 0.25,
                              "componentParams": {"anchorX": 0.5, "anchorY": 0.5}},
         "childs": [{"type": 0, "id": 2}, {"type": 1, "id": 3}]},
        {"id": 2, "name": "fire", "infinite": true, "spawnFrequencyMin": 1, "spawnFrequencyMax": 1,
         "spawnCountMin": 1, "spawnCountMax": 1, "core": {"type": "ring", "params": {"radius": 3}},
         "particleSettings": {"componentType": 1, "componentID": "fire", "durationMin": 5, "durationMax": 5,
                              "componentParams": {"animationSpeedMin": 0.1, "animationSpeedMax": 0.1, "loop": true}},
         "childs": []},
        {"id": 3, "name": "none", "duration": 0.5, "particleSettings": {"componentType": 2}, "childs": []},
        {"id": 4, "name": "missing", "duration": 0.5, "particleSettings": {"componentType": 0, "componentID": "x"}},
        {"id": 5, "name": "noframes", "duration": 0.5, "particleSettings": {"componentType": 1, "componentID": "smoke"}}
    ],
    "sequences": [{"id": 3, "effects": [{"componentId": "3", "componentType": 2, "delay": 0}]}]
})";

TEST(ParticleSimulation, EmittersGetTheirPicturesFromTheAtlas) {
    ScriptedRandom random;
    ParticleSimulation sim(Bundle(kBundle), Atlas(), random);
    const auto* bundle = sim.Bundle().get();
    const auto animated = std::dynamic_pointer_cast<const AnimatedVisual>(sim.MakeVisual(*bundle->FindEmitter(2)));
    ASSERT_TRUE(animated);
    ASSERT_EQ(animated->FrameCount(), 3u);  // mc_firework_01 is no frame of fire
    bool rotated = false;
    EXPECT_EQ(animated->GetFrame(0.0f, rotated).z, 1.0f);
    EXPECT_EQ(animated->GetFrame(0.25f, rotated).z, 10.0f);
    EXPECT_TRUE(std::dynamic_pointer_cast<const SpriteVisual>(sim.MakeVisual(*bundle->FindEmitter(1))));
    for (int id : {3, 4, 5}) EXPECT_FALSE(sim.MakeVisual(*bundle->FindEmitter(id))) << id;
}

TEST(ParticleSimulation, SpawnStartsEffectsByTypeAndId) {
    ScriptedRandom random;
    ParticleSimulation sim(Bundle(kBundle), Atlas(), random);
    BundleData::Spawn request;
    request.type = 2;
    request.id = 1;
    EXPECT_FALSE(sim.Spawn(request));
    request.type = 1;
    request.id = 42;
    EXPECT_FALSE(sim.Spawn(request));
    EXPECT_TRUE(sim.Effects().empty());
    // An emitter and a sequence may share an id.
    request.id = 3;
    request.adoptRotation = true;
    const auto sequence = sim.Spawn(request);
    EXPECT_TRUE(std::dynamic_pointer_cast<SequenceEffect>(sequence));
    EXPECT_TRUE(sequence->adoptRotation);
    request.type = 0;
    EXPECT_TRUE(std::dynamic_pointer_cast<EmitterEffect>(sim.Spawn(request)));
}

TEST(ParticleSimulation, ChildrenStandBeforeTheirEmitterAndDeadParticlesAreDropped) {
    ScriptedRandom random;
    ParticleSimulation sim(Bundle(kBundle), Atlas(), random);
    BundleData::Spawn start;
    start.id = 1;
    const auto root = sim.Spawn(start);
    ASSERT_TRUE(root);
    ASSERT_EQ(sim.Effects().size(), 3u);
    EXPECT_EQ(sim.Effects().back(), root);
    EXPECT_TRUE(std::dynamic_pointer_cast<SequenceEffect>(sim.Effects()[1]));

    // Frame 1: the sequence fires and its emitter (id 3) joins and runs in the same pass.
    sim.Step(0.1f);
    EXPECT_EQ(sim.Effects().size(), 3u);  // the sequence is done; emitters 2, 1 and the new 3
    ASSERT_EQ(sim.Particles().size(), 3u);  // 2 dots and 1 fire particle
    for (const Particle& p : sim.Particles()) EXPECT_NEAR(p.age, 0.2f, 1e-6f);  // lateness, then the frame
    sim.Step(0.1f);  // the dots live 0.25 s: gone before drawing
    EXPECT_EQ(sim.Particles().size(), 1u);
    sim.Step(1.0f);  // emitter 1 and emitter 3 finish
    EXPECT_EQ(sim.Effects().size(), 1u);
}

}  // namespace
}  // namespace Taleweave::Player::Particles
