/*
 * Checks burst timing, burst sizes, spawn shapes, child effects and the limits on bad intervals.
 * The fixture holds one record that tests edit before Make builds an emitter from it, and each
 * Update appends to the shared particle list, whose ages, positions and rotations are then
 * compared. Scripted random shares make the placements exact, while the burst size test uses the
 * seeded engine source. RingShape is also driven directly, without going through an emitter's
 * bursts.
 */
#include "player/particles/emitter_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "platform/core/random.h"
#include "player/particles/testing/particle_fixtures.h"
#include "player/particles/testing/scripted_random.h"

namespace Taleweave::Player::Particles {
namespace {

using Platform::kPiF;
using Platform::kTwoPiF;
using Platform::Vector2;

using Testing::EmitterRecord;
using Testing::RecordingSpawn;
using Testing::Request;
using Testing::ScriptedRandom;

// Emitters made here refer to record instead of copying it, so an edit after Make reaches emitters
// that already exist. Tests that change the record therefore stop using the earlier emitter or
// build a new one.
struct EmitterTest : ::testing::Test {
    ScriptedRandom random;
    RecordingSpawn spawns;
    SpawnFunction spawn = spawns.Function();
    BundleData::Emitter record = EmitterRecord(10.0f);
    ParticleList particles;

    EmitterTest() {
        record.duration = 1.0f;
        record.spawnFrequencyMin = record.spawnFrequencyMax = 0.1f;
        record.spawnCountMin = record.spawnCountMax = 1;
        SetCore("circle");
    }
    // Replacing the core also replaces the params that an existing shape refers to, so an emitter
    // made earlier must not emit after this call.
    void SetCore(const char* type, BundleData::Params params = {}) {
        record.core.emplace();
        record.core->type = type;
        record.core->params = params;
    }
    // Init runs before any test body can move the emitter, so children start at the emitter's
    // initial position and catch up in the first Update.
    EmitterEffect Make(bool withSprite = true) {
        EmitterEffect e(record, withSprite ? Testing::SquareVisual() : nullptr, random);
        e.Init(spawn);
        return e;
    }
    std::vector<float> Ages() const {
        std::vector<float> ages;
        for (const Particle& p : particles) ages.push_back(p.age);
        return ages;
    }
};

// The interval equals the step: after the first burst the next one is due at 0.016, and time must
// be strictly past that, so exactly one particle appears.
TEST_F(EmitterTest, TheFirstBurstIsDueAtOnceAndAdvancedByTheFrame) {
    record.spawnFrequencyMin = record.spawnFrequencyMax = 0.016f;
    EmitterEffect e = Make();
    e.Update(0.016f, particles, spawn);
    EXPECT_EQ(Ages(), std::vector<float>{0.016f});
    EXPECT_FALSE(e.finished);
}

// Bursts fall due at 0, 0.1, 0.2 and 0.3. At time 0.35 their particles are 0.35, 0.25, 0.15 and
// 0.05 old, and the next burst waits for 0.4.
TEST_F(EmitterTest, EveryDueBurstComesInOneUpdateWithItsOwnLateness) {
    EmitterEffect e = Make();
    e.Update(0.35f, particles, spawn);
    const std::vector<float> ages = Ages();
    ASSERT_EQ(ages.size(), 4u);
    const float expected[] = {0.35f, 0.25f, 0.15f, 0.05f};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(ages[i], expected[i], 1e-6f) << i;
    EXPECT_NEAR(e.nextSpawnTime, 0.4f, 1e-6f);
}

// The exclusive upper bound belongs to the engine's random source, so the scripted one would not
// show it. Steps and intervals of 1.0 add up exactly in float, giving one burst per update, and
// the growth of the list is that burst's size.
TEST_F(EmitterTest, BurstSizesExcludeTheUpperBoundUnlessBothAreEqual) {
    Platform::SeededRandom source(7);
    EngineParticleRandom engine(source);
    record.infinite = true;
    record.spawnCountMin = 1;
    record.spawnCountMax = 3;
    record.spawnFrequencyMin = record.spawnFrequencyMax = 1.0f;
    EmitterEffect e(record, Testing::SquareVisual(), engine);
    e.Init(spawn);
    std::set<std::size_t> sizes;
    for (int i = 0; i < 200; ++i) {
        const std::size_t before = particles.size();
        e.Update(1.0f, particles, spawn);
        sizes.insert(particles.size() - before);
    }
    EXPECT_EQ(sizes, (std::set<std::size_t>{1, 2}));

    record.spawnCountMin = record.spawnCountMax = 2;
    EmitterEffect two(record, Testing::SquareVisual(), engine);
    particles.clear();
    for (int i = 0; i < 20; ++i) two.Update(1.0f, particles, spawn);
    EXPECT_EQ(particles.size(), 40u);
}

TEST_F(EmitterTest, DurationAndInfinity) {
    record.duration = 0.0f;
    EmitterEffect zero = Make();
    zero.Update(0.02f, particles, spawn);
    EXPECT_TRUE(zero.finished);
    EXPECT_EQ(Ages(), std::vector<float>{0.0f});

    particles.clear();
    record.duration = 0.01f;
    EmitterEffect brief = Make();
    brief.Update(0.02f, particles, spawn);
    EXPECT_TRUE(brief.finished);
    EXPECT_TRUE(particles.empty());

    record.infinite = true;
    EmitterEffect endless = Make();
    for (int i = 0; i < 100; ++i) endless.Update(0.5f, particles, spawn);
    EXPECT_FALSE(endless.finished);
}

TEST_F(EmitterTest, AutoRotationTurnsTheEmitterBeforeItsBursts) {
    record.autoRotation = 0.01f;
    record.rotation = 0.2f;
    EmitterEffect e = Make();
    e.Update(0.5f, particles, spawn);
    // 0.2 + 0.5 * 60 * 0.01 = 0.5. All bursts of the update share this final rotation, including
    // those that were due earlier in the step.
    EXPECT_NEAR(e.rotation, 0.5f, 1e-6f);
    ASSERT_FALSE(particles.empty());
    for (const Particle& p : particles) EXPECT_EQ(p.rotation, e.rotation);  // not radial: the heading
}

// With radial set, a particle's rotation is the emitter's rotation plus its offset, so the heading
// reveals the offset. The emitter stands away from the origin to show that the ring is centred on
// it.
std::vector<float> RingOffsets(float angle, int count, bool uniform, ScriptedRandom& random) {
    BundleData::Params params;
    params.angle = angle;
    params.uniform = uniform;
    params.radius = 10.0f;
    params.radial = true;
    RingShape ring(params, random);
    BundleData::Emitter record = EmitterRecord();
    EmitterEffect emitter(record, nullptr, random);
    emitter.position = {1.0f, 2.0f};
    ring.Prepare(count);
    std::vector<float> offsets;
    for (int i = 0; i < count; ++i) {
        Particle p(record, nullptr, random);
        ring.Place(emitter, p);
        offsets.push_back(p.rotation);
        EXPECT_NEAR(std::hypot(p.position.x - 1.0f, p.position.y - 2.0f), 10.0f, 1e-4f);
    }
    return offsets;
}

TEST(RingShape, PlacementTable) {
    ScriptedRandom random;
    struct Case {
        float angle;
        int count;
        bool uniform;
        std::vector<float> offsets;
    };
    const float pi = kPiF;
    // Three particles over pi/2 step by pi/4 and fill both ends. Four over a whole turn step by
    // pi/2 from 2 * pi and stop short of repeating the first. A single particle sits at the start
    // of its arc, whatever the step.
    const std::vector<Case> cases{
        {pi / 2, 3, true, {-pi / 4, 0.0f, pi / 4}},
        {kTwoPiF, 4, true, {2 * pi, 2.5f * pi, 3 * pi, 3.5f * pi}},
        {pi / 2, 1, true, {-pi / 4}},
        {0.0f, 3, true, {0.0f, 0.0f, 0.0f}},
        {0.0f, 2, false, {0.0f, 0.0f}},
        {pi, 1, false, {-pi / 2}},  // the scripted share 0 draws the lower bound
    };
    for (const Case& c : cases) {
        const std::vector<float> got = RingOffsets(c.angle, c.count, c.uniform, random);
        ASSERT_EQ(got.size(), c.offsets.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.offsets[i], 1e-5f) << c.angle << " x " << c.count << " #" << i;
        }
    }
}

TEST_F(EmitterTest, CircleAndBoxPlacement) {
    BundleData::Params circle;
    circle.angle = 0.0f;
    circle.radius = 0.001f;
    circle.radial = true;
    SetCore("circle", circle);
    record.rotation = 0.5f;
    EmitterEffect e = Make();
    // Share 0.75 of [-pi, pi] is pi/2. The radius of 0.001 is not above the threshold, so no
    // radius is drawn and the next draw is already the lifetime.
    random.shares = {0.75f};  // the offset over the whole turn, then the lifetime
    e.Update(0.01f, particles, spawn);
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_EQ(particles[0].position, (Vector2{0, 0}));           // radius 0.001: at the emitter
    EXPECT_NEAR(particles[0].rotation, 0.5f + kPiF / 2, 1e-6f);  // offset drawn from [-pi, pi]

    BundleData::Params box;
    box.width = 2.0f;
    box.height = 0.0f;
    box.radial = true;
    SetCore("box", box);
    record.rotation = 0.0f;
    for (float share : {0.0f, 1.0f}) {
        particles.clear();
        EmitterEffect b = Make();
        random.shares = {share};
        b.Update(0.01f, particles, spawn);
        ASSERT_EQ(particles.size(), 1u);
        EXPECT_EQ(particles[0].position.x, share == 0.0f ? -1.0f : 1.0f);
        EXPECT_EQ(particles[0].position.y, 0.0f);
        // At share 0 the point lies left of the centre with v at zero, and atan2 gives pi there
        // only for a positive zero; a negative zero would give -pi.
        EXPECT_NEAR(particles[0].rotation, share == 0.0f ? kPiF : 0.0f, 1e-6f);
    }
}

TEST_F(EmitterTest, ChildrenFollowTheEmitterAndAdoptItsRotation) {
    record.childs = std::vector<BundleData::Spawn>{Request(0, 1, true), Request(7, 2), Request(1, 3)};
    record.rotation = 1.0f;
    spawns.startRotation = 0.5f;
    EmitterEffect e = Make(false);
    ASSERT_TRUE(e.children);
    // Three requests leave two children because Init skips a request for which the spawn function
    // returns no effect.
    ASSERT_EQ(e.children->size(), 2u);
    EXPECT_EQ((*e.children)[0]->rotation, 1.5f);
    e.position = {4, 5};
    e.Update(0.1f, particles, spawn);
    // Still 0.5 + 1.0 after an update, since the child's rotation is recomputed and not
    // accumulated. The second child did not ask to adopt rotation and keeps 0.5.
    EXPECT_EQ((*e.children)[0]->rotation, 1.5f);
    EXPECT_EQ((*e.children)[1]->rotation, 0.5f);
    EXPECT_EQ((*e.children)[1]->position, (Vector2{4, 5}));
    // Without a sprite nothing is emitted, yet the emitter finishes on time.
    EXPECT_TRUE(particles.empty());
    e.Update(1.0f, particles, spawn);
    EXPECT_TRUE(e.finished);
}

TEST_F(EmitterTest, ANonPositiveIntervalNeverHangs) {
    record.infinite = true;
    record.spawnFrequencyMin = record.spawnFrequencyMax = 0.0f;
    EmitterEffect e = Make();
    e.Update(0.5f, particles, spawn);
    // At the smallest interval 0.5 s would hold about 5000 bursts, so the cap of 1000 ends the
    // update. The range in the second half allows for float rounding in the sum of the intervals.
    EXPECT_EQ(particles.size(), static_cast<std::size_t>(EmitterEffect::kMaxBurstsPerUpdate));
    particles.clear();
    record.spawnFrequencyMin = record.spawnFrequencyMax = -1.0f;
    EmitterEffect negative = Make();
    negative.Update(0.01f, particles, spawn);
    // 0.01 s of bursts at the smallest interval.
    EXPECT_GE(particles.size(), 99u);
    EXPECT_LE(particles.size(), 101u);
}

TEST_F(EmitterTest, AnUnknownCoreEmitsAtTheEmitterWithItsHeading) {
    // Type names are matched exactly, so the capital letter alone leaves the emitter without a
    // shape.
    SetCore("Circle");
    record.rotation = 0.25f;
    EmitterEffect e = Make();
    EXPECT_EQ(e.shape, nullptr);
    e.position = {3, 4};
    e.Update(0.01f, particles, spawn);
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_EQ(particles[0].position, (Vector2{3, 4}));
    EXPECT_EQ(particles[0].rotation, 0.25f);
    record.core.reset();
    EXPECT_EQ(Make().shape, nullptr);
}

}  // namespace
}  // namespace Taleweave::Player::Particles
