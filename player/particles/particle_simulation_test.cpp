/*
 * Drives ParticleSimulation with small JSON bundles and checks the visuals, effects, particles and
 * warnings that come out. The first tests use one ordinary bundle and cover pictures, starts by
 * type and id, and the order of work within a frame. The later ones build bundles that reach or
 * pass the values in ParticleLimits, and read what the guard said from a Warnings object.
 */
#include "player/particles/particle_simulation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/random.h"
#include "player/particles/emitter_effect.h"
#include "player/particles/particle_limits.h"
#include "player/particles/record_json.h"
#include "player/particles/sequence_effect.h"
#include "player/particles/testing/particle_fixtures.h"
#include "player/particles/testing/scripted_random.h"

namespace Taleweave::Player::Particles {
namespace {

using Testing::ScriptedRandom;

// A failed read marks the test as failed but does not end it: an empty bundle takes its place, so
// the error value is never dereferenced.
std::shared_ptr<const BundleData> Bundle(const char* json) {
    auto read = ReadBundleData(json);
    EXPECT_TRUE(read) << read.error();
    return std::make_shared<const BundleData>(read ? *read : BundleData{});
}

// Each frame has its own x, by which a test can tell it: 1, 2 and 10 for fire, 50 for the dot, and
// 99 for mc_firework_01, which is there because its name also begins with `mc_fire`.
std::shared_ptr<const AtlasData> Atlas() {
    auto read = ReadAtlasData(R"({"frames": {
        "mc_fire_01": {"frame": {"x": 1, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}},
        "mc_fire_02": {"frame": {"x": 2, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}},
        "mc_fire_10": {"frame": {"x": 10, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}},
        "mc_firework_01": {"frame": {"x": 99, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}},
        "dot": {"frame": {"x": 50, "w": 2, "h": 2}, "spriteSourceSize": {"w": 2, "h": 2}}},
        "meta": {"image": "fx.png"}})");
    EXPECT_TRUE(read) << read.error();
    return std::make_shared<const AtlasData>(read ? *read : AtlasData{});
}

// Emitter 1 has emitter 2 and sequence 3 as children, and sequence 3 starts emitter 3, which
// shares its id. Emitters 3, 4 and 5 get no picture, each for its own reason: component type 2, a
// frame name that the atlas lacks, and an animation without frames.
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
    // The expected z is the atlas x of the third frame. It fits an animation speed of 0.1 read as
    // seconds per frame: 0.25 / 0.1 = 2.5, so index 2.
    EXPECT_EQ(animated->GetFrame(0.25f, rotated).z, 10.0f);
    EXPECT_TRUE(std::dynamic_pointer_cast<const SpriteVisual>(sim.MakeVisual(*bundle->FindEmitter(1))));
    for (int id : {3, 4, 5}) EXPECT_FALSE(sim.MakeVisual(*bundle->FindEmitter(id))) << id;
}

TEST(ParticleSimulation, SpawnStartsEffectsByTypeAndId) {
    ScriptedRandom random;
    ParticleSimulation sim(Bundle(kBundle), Atlas(), random);
    BundleData::Spawn request;
    // Emitter 1 exists, so only the type can be the reason that this request gives none.
    request.type = 2;
    request.id = 1;
    EXPECT_FALSE(sim.Spawn(request));
    request.type = 1;
    // Here the type is valid and the id is in neither list, so it is the lookup that fails.
    request.id = 42;
    EXPECT_FALSE(sim.Spawn(request));
    EXPECT_TRUE(sim.Effects().empty());
    // An emitter and a sequence may share an id.
    request.id = 3;
    request.adoptRotation = true;
    const auto sequence = sim.Spawn(request);
    EXPECT_TRUE(std::dynamic_pointer_cast<SequenceEffect>(sequence));
    EXPECT_TRUE(sequence->adoptRotation);
    // The id is still 3: the type alone now selects the emitter instead of the sequence.
    request.type = 0;
    EXPECT_TRUE(std::dynamic_pointer_cast<EmitterEffect>(sim.Spawn(request)));
}

TEST(ParticleSimulation, ChildrenStandBeforeTheirEmitterAndDeadParticlesAreDropped) {
    ScriptedRandom random;
    ParticleSimulation sim(Bundle(kBundle), Atlas(), random);
    BundleData::Spawn start;
    // Only the id is set; the test counts on a request's type being 0 by default.
    start.id = 1;
    const auto root = sim.Spawn(start);
    ASSERT_TRUE(root);
    // Emitter 1's Init starts its two children in record order and each joins at once, so the list
    // reads emitter 2, sequence 3, emitter 1.
    ASSERT_EQ(sim.Effects().size(), 3u);
    EXPECT_EQ(sim.Effects().back(), root);
    EXPECT_TRUE(std::dynamic_pointer_cast<SequenceEffect>(sim.Effects()[1]));

    // Frame 1: the sequence fires and its emitter (id 3) joins and runs in the same pass.
    sim.Step(0.1f);
    EXPECT_EQ(sim.Effects().size(), 3u);    // the sequence is done; emitters 2, 1 and the new 3
    ASSERT_EQ(sim.Particles().size(), 3u);  // 2 dots and 1 fire particle
    // The bursts were due at time 0 and are handled 0.1 s late; the particle pass of the same Step
    // adds another 0.1, hence 0.2.
    for (const Particle& p : sim.Particles()) EXPECT_NEAR(p.age, 0.2f, 1e-6f);  // lateness, then the frame
    // The dots go from age 0.2 to 0.3 and die, while the fire particle with its 5 s is the one
    // left. Emitter 1 adds no new dots, as its next burst is due at 0.5 and only 0.2 s have
    // passed.
    sim.Step(0.1f);  // the dots live 0.25 s: gone before drawing
    EXPECT_EQ(sim.Particles().size(), 1u);
    // The total of 1.2 s is beyond the durations 1 and 0.5; emitter 2 is infinite and remains.
    sim.Step(1.0f);  // emitter 1 and emitter 3 finish
    EXPECT_EQ(sim.Effects().size(), 1u);
}

// A 1 KB bundle whose one emitter asks for `count` long-lived particles per burst, as often
// as it can.
std::string FloodBundle(long long count) {
    // Particles live 100 s, far longer than the few frames the tests run, so none die and the live
    // count can only rise until a limit holds it.
    return R"({"emitters": [{"id": 1, "infinite": true, "spawnFrequencyMin": 0, "spawnFrequencyMax": 0,
        "spawnCountMin": )" +
           std::to_string(count) + R"(, "spawnCountMax": )" + std::to_string(count) + R"(,
        "core": {"type": "ring", "params": {"radius": 5, "uniform": true}},
        "particleSettings": {"componentType": 0, "componentID": "dot", "durationMin": 100, "durationMax": 100},
        "childs": []}]})";
}

// The sink holds a pointer to this object, so it must stay at its address while the simulation can
// still warn. The lines are copied because Bite passes a view of a temporary string that is gone
// after the call.
struct Warnings {
    std::vector<std::string> lines;
    void Listen(ParticleSimulation& sim) {
        sim.Guard().warn = [this](std::string_view line) { lines.emplace_back(line); };
    }
};

TEST(ParticleSimulation, HostileBurstsStopAtTheSafetyLimitsWithOneWarningEach) {
    // The larger count lies just under the std::int32_t maximum of 2'147'483'647, so adding up or
    // doubling such counts before they are cut to kMaxBurst would overflow.
    for (const long long count : {1'000'000LL, 2'000'000'000LL}) {
        SCOPED_TRACE(count);
        Platform::SeededRandom source(7);
        EngineParticleRandom random(source);
        ParticleSimulation sim(Bundle(FloodBundle(count).c_str()), Atlas(), random);
        Warnings warnings;
        warnings.Listen(sim);
        ASSERT_TRUE(sim.SpawnEmitter(1));
        // The later frames burst again into a list that is already full; the two lines expected
        // below show that repeated bites stay silent.
        for (int frame = 0; frame < 3; ++frame) sim.Step(1.0f / 60.0f);
        EXPECT_EQ(sim.Particles().size(), ParticleLimits::kMaxLiveParticles);
        EXPECT_TRUE(sim.Guard().Bitten(ParticleGuard::Limit::Burst));
        EXPECT_TRUE(sim.Guard().Bitten(ParticleGuard::Limit::LiveParticles));
        ASSERT_EQ(warnings.lines.size(), 2u);
        EXPECT_TRUE(warnings.lines[0].starts_with("particles: a burst asks for more than 2048")) << warnings.lines[0];
        EXPECT_TRUE(warnings.lines[1].starts_with("particles: the effect has 2048 live")) << warnings.lines[1];
    }
}

TEST(ParticleSimulation, HonestBurstsMeetNoLimit) {
    Platform::SeededRandom source(7);
    EngineParticleRandom random(source);
    // Exactly at both bounds: one burst of 2048 is not more than kMaxBurst and just fills the live
    // list. Equality must not bite, only what lies beyond it.
    ParticleSimulation sim(Bundle(FloodBundle(ParticleLimits::kMaxBurst).c_str()), Atlas(), random);
    Warnings warnings;
    warnings.Listen(sim);
    sim.SpawnEmitter(1);
    // A longer step would bring a second burst, which would find no room and bite.
    sim.Step(1e-4f);  // one burst at the smallest interval
    EXPECT_EQ(sim.Particles().size(), static_cast<std::size_t>(ParticleLimits::kMaxBurst));
    EXPECT_TRUE(warnings.lines.empty());
}

TEST(ParticleSimulation, EffectsThatMultiplyStopAtTheEffectsLimit) {
    // Each emitter starts the next one twice: 2^20 emitters from one start, had nothing stopped
    // it; and each bursts as often as it can.
    std::string emitters;
    // Each id refers only to the next and 20 has no children, so there is no cycle and the depth
    // stays under 32. That leaves the effects limit to stop the 2^20 - 1 = 1'048'575 starts.
    for (int id = 1; id <= 20; ++id) {
        if (id > 1) emitters += ",";
        emitters += R"({"id": )" + std::to_string(id) + R"(, "infinite": true, "childs": [)" +
                    (id < 20 ? R"({"type": 0, "id": )" + std::to_string(id + 1) + R"(}, {"type": 0, "id": )" +
                                   std::to_string(id + 1) + "}"
                             : std::string()) +
                    "]}";
    }
    ScriptedRandom random;
    ParticleSimulation sim(Bundle(("{\"emitters\": [" + emitters + "]}").c_str()), Atlas(), random);
    Warnings warnings;
    warnings.Listen(sim);
    // The root passed MayStart before its descendants began, so it is returned although most of
    // them were refused.
    EXPECT_TRUE(sim.SpawnEmitter(1));
    // The count is exact because running Inits hold a place: with 9'990 listed and 10 still in
    // Init nothing more starts, and those ten then fill the list to 10'000.
    EXPECT_EQ(sim.Effects().size(), ParticleLimits::kMaxEffects);
    sim.Step(0.1f);
    EXPECT_EQ(sim.Effects().size(), ParticleLimits::kMaxEffects);
    // The 10'000 emitters share 100'000 bursts, ten each on average, and the step of 0.1 s asks
    // for more than that.
    ASSERT_EQ(warnings.lines.size(), 2u);
    EXPECT_TRUE(warnings.lines[0].starts_with("particles: the effect runs 10000 effects")) << warnings.lines[0];
    EXPECT_TRUE(warnings.lines[1].starts_with("particles: the effect's emitters burst more than 100000 times"))
        << warnings.lines[1];
}

TEST(ParticleSimulation, AStartCycleBuiltInCodeStopsAtTheDepthLimit) {
    // The reader refuses such a bundle; one assembled otherwise still cannot recurse for ever.
    BundleData bundle;
    bundle.emitters.emplace(1);
    bundle.emitters->front().id = 4;
    // Emitter 4 is its own child, so every Init starts another emitter 4 until MayStart refuses.
    bundle.emitters->front().childs.emplace(1, Testing::Request(0, 4));
    ASSERT_FALSE(CheckStartChains(bundle).empty());
    ScriptedRandom random;
    ParticleSimulation sim(std::make_shared<const BundleData>(bundle), Atlas(), random);
    Warnings warnings;
    warnings.Listen(sim);
    EXPECT_TRUE(sim.SpawnEmitter(4));
    // The starts at depths 0 to 31 succeed, the one at depth 32 is refused, and the 32 emitters
    // join the list as their Inits return, innermost first.
    EXPECT_EQ(sim.Effects().size(), static_cast<std::size_t>(ParticleLimits::kMaxStartDepth));
    // With one child per emitter the chain is refused once, at its end, and the effects limit is
    // far off at 10'000.
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_TRUE(warnings.lines[0].starts_with("particles: effects start one another more than 32 deep"));
}

}  // namespace
}  // namespace Taleweave::Player::Particles
