/*
 * Drives a SequenceEffect by hand with scripted draws and a recording spawn function, then checks
 * which requests were made, in which update and with what placement. The cases cover an empty
 * timetable, moments that coincide or have already passed, ids that cannot be read, and the
 * placement of started emitters.
 */
#include "player/particles/sequence_effect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/particles/testing/particle_fixtures.h"
#include "player/particles/testing/scripted_random.h"

namespace Taleweave::Player::Particles {
namespace {

using Testing::RecordingSpawn;
using Testing::ScriptedRandom;

BundleData::EffectSettings Entry(std::string id, float delay, int type = 2) {
    BundleData::EffectSettings e;
    e.componentId = std::move(id);
    e.componentType = type;
    e.delay = delay;
    return e;
}

// The order of the members matters: `spawn` is built from `spawns` and keeps a pointer to it. An
// effect holds `record` by reference, so a test fills the record before Init and must not update
// an older effect after changing it.
struct SequenceTest : ::testing::Test {
    ScriptedRandom random;
    RecordingSpawn spawns;
    SpawnFunction spawn = spawns.Function();
    ParticleList particles;
    BundleData::Sequence record;

    // The update (counting from 1) in which each request was made, for `frames` updates.
    std::vector<int> FiringFrames(SequenceEffect& s, float dt, int frames) {
        std::vector<int> fired;
        for (int frame = 1; frame <= frames; ++frame) {
            // Requests added beyond this count belong to the current update; two in one update
            // would list the frame twice.
            const std::size_t before = spawns.requests.size();
            s.Update(dt, particles, spawn);
            for (std::size_t i = before; i < spawns.requests.size(); ++i) fired.push_back(frame);
        }
        return fired;
    }
};

// A missing list and an empty one behave alike. Init already finishes the effect, so Update
// returns before it adds the step and the time stays 0.
TEST_F(SequenceTest, NoEntriesFinishesAtOnce) {
    for (bool hasList : {false, true}) {
        record.effects.reset();
        if (hasList) record.effects.emplace();
        SequenceEffect s(record, random);
        s.Init(spawn);
        EXPECT_TRUE(s.finished);
        s.Update(1.0f, particles, spawn);
        EXPECT_EQ(s.time, 0.0f);
    }
    EXPECT_TRUE(spawns.requests.empty());
}

TEST_F(SequenceTest, OneEntryPerUpdateAndEqualityFires) {
    record.delay = 0.5f;
    record.effects = std::vector<BundleData::EffectSettings>{Entry("1", 0.0f), Entry("2", 0.2f), Entry("3", 0.2f)};
    SequenceEffect s(record, random);
    s.Init(spawn);
    // The moments are 0.5, 0.5 + 0.2 = 0.7 and 0.7 again, as delays count from the start and not
    // from the entry before. Steps of 0.1 reach them in updates 5 and 7; the third entry waits for
    // update 8.
    EXPECT_EQ(FiringFrames(s, 0.1f, 10), (std::vector<int>{5, 7, 8}));
    EXPECT_TRUE(s.finished);
    EXPECT_EQ(spawns.Ids(), (std::vector<int>{1, 2, 3}));
}

TEST_F(SequenceTest, PassedMomentsFireInTheNextUpdatesAndZeroStepsStillFire) {
    record.effects = std::vector<BundleData::EffectSettings>{Entry("1", 1.0f), Entry("2", 0.5f)};
    SequenceEffect late(record, random);
    late.Init(spawn);
    // List order wins over time order: entry 2 was due at 0.5 but waits behind entry 1, which
    // fires at 4 * 0.25 = 1.0.
    EXPECT_EQ(FiringFrames(late, 0.25f, 6), (std::vector<int>{4, 5}));

    spawns.requests.clear();
    record.effects = std::vector<BundleData::EffectSettings>{Entry("1", 0.0f), Entry("2", -1.0f)};
    SequenceEffect still(record, random);
    still.Init(spawn);
    // With no time passing, 0 >= 0 fires the first entry and 0 >= -1 the second; the third update
    // finds the sequence finished.
    EXPECT_EQ(FiringFrames(still, 0.0f, 3), (std::vector<int>{1, 2}));
}

TEST_F(SequenceTest, OnlyEmitterEntriesWithIntegerIdsStartAnything) {
    record.effects = std::vector<BundleData::EffectSettings>{Entry(" 12 ", 0), Entry("12a", 0),        Entry("1.5", 0),
                                                             Entry("", 0),     Entry("4", 0, 1),       Entry("-3", 0),
                                                             Entry("+6", 0),   Entry("99999999999", 0)};
    SequenceEffect s(record, random);
    s.Init(spawn);
    // Eight entries take one update each, whether or not they start anything, so ten updates reach
    // the end.
    FiringFrames(s, 0.1f, 10);
    EXPECT_TRUE(s.finished);
    EXPECT_EQ(spawns.Ids(), (std::vector<int>{12, -3, 6}));
    for (const auto& r : spawns.requests) {
        EXPECT_EQ(r.type, 0);
        EXPECT_FALSE(r.adoptRotation);
    }
}

TEST_F(SequenceTest, StartedEmittersTakeThePositionAndTheTurnedRotation) {
    BundleData::EffectSettings entry = Entry("5", 0.0f);
    // Equal bounds make the draw 0.5 whatever the random source gives.
    entry.rotationMin = entry.rotationMax = 0.5f;
    record.effects = std::vector<BundleData::EffectSettings>{entry};
    spawns.startRotation = 3.0f;  // the record's own rotation is replaced
    SequenceEffect s(record, random);
    s.Init(spawn);
    // Set after Init on purpose: the placement is read when the entry fires.
    s.position = {7, 8};
    s.rotation = 1.0f;
    s.Update(0.0f, particles, spawn);
    ASSERT_EQ(spawns.started.size(), 1u);
    EXPECT_EQ(spawns.started[0]->rotation, 1.5f);
    EXPECT_EQ(spawns.started[0]->position, (Platform::Vector2{7, 8}));
}

}  // namespace
}  // namespace Taleweave::Player::Particles
