/*
 * Drives single particles through Init and Update with scripted random numbers and recorded spawn
 * requests, then checks age, motion, colour, scale, bounces and children. The fixture holds one
 * emitter record; a test edits its settings, and Make then builds and starts a particle from them.
 * Values drawn at the start are steered through random.shares, while spawns shows which requests
 * were fired and in what order. Ranges are drawn when a particle starts, so a test that needs
 * another range builds another particle.
 */
#include "player/particles/particle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/particles/testing/particle_fixtures.h"
#include "player/particles/testing/scripted_random.h"

namespace Taleweave::Player::Particles {
namespace {

using Platform::Color;
using Platform::kHalfPiF;
using Platform::kPiF;
using Platform::Vector2;

using Testing::EmitterRecord;
using Testing::RecordingSpawn;
using Testing::Request;
using Testing::ScriptedRandom;

// The member order matters: spawn is made from spawns, and settings refers into record, so each
// must follow its source. Writing through settings or through record.particleSettings changes the
// same object.
struct ParticleTest : ::testing::Test {
    ScriptedRandom random;
    RecordingSpawn spawns;
    SpawnFunction spawn = spawns.Function();
    BundleData::Emitter record = EmitterRecord(2.0f);
    BundleData::Settings& settings = *record.particleSettings;

    // Position and heading are set before Init because Init uses them: children start at this
    // position, and those that take the angle start with the heading added to it.
    Particle Make(Vector2 position = {}, float heading = 0.0f) {
        Particle p(record, Testing::SquareVisual(), random);
        p.position = position;
        p.rotation = heading;
        p.Init(spawn);
        return p;
    }
};

TEST_F(ParticleTest, AnAgeEqualToTheLifetimeIsStillAliveAndDeathFiresItsSpawnsOnce) {
    settings.useMotion = true;
    settings.distanceMin = settings.distanceMax = 100.0f;
    settings.useSpawns = true;
    settings.spawn->onComplete = std::vector<BundleData::Spawn>{Request(0, 7)};
    Particle p = Make();
    // Four steps of 0.5 add up to exactly 2.0 in floating point, the lifetime given by the
    // fixture, so the loop ends on the border itself.
    for (int i = 0; i < 4; ++i) {
        p.Update(0.5f, spawn);
        EXPECT_FALSE(p.finished) << i;
    }
    EXPECT_EQ(p.age, 2.0f);
    const Vector2 last = p.position;
    EXPECT_NEAR(last.x, 64.0f, 1e-4f);  // 0.64 of the drawn distance, linear
    // The fifth step takes the age to 2.5 and finishes the particle without moving it, so the last
    // position stays.
    p.Update(0.5f, spawn);
    EXPECT_TRUE(p.finished);
    EXPECT_EQ(p.position, last);
    EXPECT_EQ(spawns.Ids(), std::vector<int>{7});
    p.Update(0.5f, spawn);  // the world updates a particle that died at emission once more
    EXPECT_EQ(spawns.Ids(), std::vector<int>{7});
    // Still 2.5 after the sixth update: a finished particle no longer ages.
    EXPECT_EQ(p.age, 2.5f);
}

// The ranges all differ, so the recorded bounds show which setting each draw came from. A changed
// order or an extra draw would hand later settings different random numbers.
TEST_F(ParticleTest, DrawsComeInTheirFixedOrder) {
    record.useGravity = true;
    settings.useMotion = true;
    settings.bounceFacMin = 1;
    settings.bounceFacMax = 2;
    settings.frictionMin = 3;
    settings.frictionMax = 4;
    settings.moveSpeedMin = 5;
    settings.moveSpeedMax = 6;
    settings.useAlpha = true;
    settings.alphaStartMin = 7;
    settings.alphaStartMax = 8;
    settings.alphaEndMin = 9;
    settings.alphaEndMax = 10;
    settings.useRotation = true;
    settings.randomStartRotation = true;
    settings.rotationSpeedMin = 11;
    settings.rotationSpeedMax = 12;
    settings.randomRotationDirection = true;
    settings.useScale = true;
    settings.scaleXStartMin = 13;
    settings.scaleXStartMax = 14;
    settings.scaleYStartMin = 15;
    settings.scaleYStartMax = 16;
    settings.scaleXEndMin = 17;
    settings.scaleXEndMax = 18;
    settings.scaleYEndMin = 19;
    settings.scaleYEndMax = 20;
    // Shares are used up in draw order. Bounce takes 0.5 of the way from 1 to 2 and gives 1.5,
    // friction 0.25 from 3 to 4 gives 3.25, speed 1.0 from 5 to 6 gives 6, and the ninth share,
    // 0.75, turns -1 to 1 into 0.5.
    random.shares = {0, 0.5f, 0.25f, 1.0f, 0, 0, 0.5f, 1.0f, 0.75f, 0, 0, 0, 0, 0};
    Particle p = Make({}, 0.0f);
    std::vector<std::pair<float, float>> bounds;
    for (const auto& d : random.draws) bounds.emplace_back(d.a, d.b);
    // The lifetime has equal ends and still takes a draw. With gravity on, motion draws a speed
    // and no distance; the scale is drawn as x start, y start, x end, y end.
    const std::vector<std::pair<float, float>> expected{{2, 2},   {1, 2},        {3, 4},   {5, 6},  {7, 8},
                                                        {9, 10},  {-kPiF, kPiF}, {11, 12}, {-1, 1}, {13, 14},
                                                        {15, 16}, {17, 18},      {19, 20}};
    EXPECT_EQ(bounds, expected);
    EXPECT_EQ(p.bounceFactor, 1.5f);
    EXPECT_EQ(p.frictionFactor, 1.0f - 3.25f);
    EXPECT_EQ(p.velocity, (Vector2{6.0f, 0.0f}));
    EXPECT_EQ(p.alphaStart, 7.0f);
    EXPECT_EQ(p.alphaChange, 2.0f);
    EXPECT_EQ(p.rotation, 0.0f);         // drawn from [-pi, pi] at share 0.5
    EXPECT_EQ(p.rotationSpeed, -12.0f);  // R(-1, 1) = 0.5 > 0 reverses
    EXPECT_EQ(p.scaleStart, (Vector2{13, 15}));
    EXPECT_EQ(p.scale, (Vector2{13, 15}));
}

TEST_F(ParticleTest, AlignStopsTheRandomStartAngleAndADrawOfZeroKeepsTheSpin) {
    settings.useRotation = true;
    settings.randomStartRotation = true;
    settings.align = true;
    settings.randomRotationDirection = true;
    settings.rotationSpeedMin = settings.rotationSpeedMax = 0.25f;
    // The third share puts the direction draw from -1 to 1 at exactly 0, which is not above 0, so
    // the spin keeps its sign.
    random.shares = {0, 0, 0.5f};
    Particle p = Make({}, 1.0f);
    EXPECT_EQ(p.rotation, 1.0f);
    EXPECT_EQ(p.rotationSpeed, 0.25f);
    EXPECT_EQ(random.draws.size(), 3u);  // lifetime, spin, direction
}

TEST_F(ParticleTest, GravityBouncesOnTheFloorAgainAndAgain) {
    record.useGravity = true;
    record.gravity = 0.5f;
    record.useFloor = true;
    record.floorY = 300.0f;
    settings.bounceFacMin = settings.bounceFacMax = 0.5f;
    settings.frictionMin = settings.frictionMax = 0.25f;
    settings.useSpawns = true;
    settings.spawn->onBounce = std::vector<BundleData::Spawn>{Request(1, 4)};
    record.particleSettings->durationMin = record.particleSettings->durationMax = 100.0f;
    // The particle starts one unit above the floor, as y grows downwards. Its sideways speed is
    // set by hand after Init because useMotion is not switched on here.
    Particle p = Make({0, 299});
    p.velocity.x = 2.0f;
    int bounces = 0;
    for (int frame = 0; frame < 400 && bounces < 3; ++frame) {
        const Vector2 before = p.velocity;
        p.Update(kStep, spawn);
        // The onBounce list holds one request, so one more recorded request means that this update
        // bounced.
        if (static_cast<int>(spawns.requests.size()) > bounces) {
            ++bounces;
            EXPECT_EQ(p.position.y, 300.0f);
            // Friction leaves 1 - 0.25 = 0.75 of the sideways speed. Gravity is added before the
            // bounce factor turns the fall round: arriving with 1.5, the particle leaves with
            // -((1.5 + 0.5) * 0.5) = -1.
            EXPECT_EQ(p.velocity.x, before.x * 0.75f);
            EXPECT_EQ(p.velocity.y, -((before.y + 0.5f) * 0.5f));
        }
    }
    EXPECT_EQ(bounces, 3);
    EXPECT_FALSE(p.finished);
}

TEST_F(ParticleTest, StopOnBounceFiresTheBounceThenTheCompletion) {
    record.useGravity = true;
    record.gravity = 0.5f;
    record.useFloor = true;
    record.floorY = 300.0f;
    settings.stopOnBounce = true;
    settings.useSpawns = true;
    settings.spawn->onBounce = std::vector<BundleData::Spawn>{Request(1, 4)};
    settings.spawn->onComplete = std::vector<BundleData::Spawn>{Request(1, 5)};
    // The lifetime of 100 lies beyond the loop's age limit of 50, so a finished particle must have
    // been ended by the bounce.
    record.particleSettings->durationMin = record.particleSettings->durationMax = 100.0f;
    Particle p = Make({0, 299});
    while (!p.finished && p.age < 50.0f) p.Update(kStep, spawn);
    EXPECT_TRUE(p.finished);
    EXPECT_EQ(spawns.Ids(), (std::vector<int>{4, 5}));
}

TEST_F(ParticleTest, WithoutAFloorNothingBounces) {
    record.useGravity = true;
    record.gravity = 1.0f;
    settings.useSpawns = true;
    settings.spawn->onBounce = std::vector<BundleData::Spawn>{Request(1, 4)};
    // A floor counts only when it is switched on and its height is above 0. The particle starts at
    // -10 and falls past -5, 0 and 300, so it would meet a floor at any of these heights.
    for (auto [useFloor, floorY] : {std::pair{false, 300.0f}, std::pair{true, 0.0f}, std::pair{true, -5.0f}}) {
        record.useFloor = useFloor;
        record.floorY = floorY;
        Particle p = Make({0, -10});
        for (int i = 0; i < 100; ++i) p.Update(kStep, spawn);
        EXPECT_GT(p.position.y, 300.0f);
    }
    EXPECT_TRUE(spawns.requests.empty());
}

TEST_F(ParticleTest, DistanceModeWithoutMotionStaysPut) {
    settings.useAlpha = true;
    settings.alphaStartMin = settings.alphaStartMax = 1.0f;
    Particle p = Make({5, 6}, 1.0f);
    // With neither gravity nor motion, Update leaves the position alone while the alpha curve
    // still runs.
    p.Update(1.0f, spawn);
    EXPECT_EQ(p.position, (Vector2{5, 6}));
    EXPECT_EQ(p.color.a, 0.5f);  // from 1 to the end alpha 0 over 2 s, linear
}

TEST_F(ParticleTest, HalfwaySpawnsComeOnceAfterHalfASecond) {
    settings.useSpawns = true;
    settings.spawn->onHalfway = std::vector<BundleData::Spawn>{Request(0, 9)};
    record.particleSettings->durationMin = record.particleSettings->durationMax = 10.0f;
    Particle p = Make();
    EXPECT_TRUE(p.halfwayPending);
    // The limit is half a second of age, not half of the lifetime, which is 10 here. Five
    // additions of 0.1f may round to either side of 0.5, so the count before is only bounded,
    // while the count after fifteen steps must be exactly one.
    for (int i = 0; i < 5; ++i) p.Update(0.1f, spawn);  // age 0.5 (about): not beyond
    const std::size_t before = spawns.requests.size();
    for (int i = 0; i < 10; ++i) p.Update(0.1f, spawn);
    EXPECT_EQ(spawns.requests.size(), 1u);
    EXPECT_LE(before, 1u);

    // A lifetime of 0.4 ends before the age can pass 0.5, so the pending request is dropped and
    // death does not fire it.
    record.particleSettings->durationMin = record.particleSettings->durationMax = 0.4f;
    spawns.requests.clear();
    Particle shortLived = Make();
    for (int i = 0; i < 10; ++i) shortLived.Update(0.1f, spawn);
    EXPECT_TRUE(shortLived.finished);
    EXPECT_TRUE(spawns.requests.empty());
}

TEST_F(ParticleTest, FadeInAndScaleInLeadIntoTheirMainCurves) {
    settings.useAlpha = true;
    settings.alphaStartMin = settings.alphaStartMax = 0.8f;
    settings.alphaEndMin = settings.alphaEndMax = 0.0f;
    settings.fadeIn = true;
    settings.fadeInDurationFac = 0.2f;
    settings.useScale = true;
    settings.uniformScale = true;
    settings.scaleStartMin = settings.scaleStartMax = 2.0f;
    settings.scaleEndMin = settings.scaleEndMax = 4.0f;
    settings.scaleIn = true;
    settings.scaleInDurationFac = 0.25f;
    // The lead-ins are cut from the lifetime of 2: the fade-in lasts 0.2 * 2 = 0.4 and leaves 1.6
    // for the main alpha curve, the scale-in lasts 0.25 * 2 = 0.5 and leaves 1.5. Both rise from 0
    // to the start value of the main curve, so the scale is already 0 after Init.
    Particle p = Make();
    EXPECT_EQ(p.scale, (Vector2{0, 0}));
    EXPECT_FLOAT_EQ(p.fadeInDuration, 0.4f);
    EXPECT_FLOAT_EQ(p.alphaDuration, 1.6f);
    EXPECT_FLOAT_EQ(p.scaleInDuration, 0.5f);
    p.Update(0.2f, spawn);  // in the fade-in and the scale-in: easeInSine
    EXPECT_NEAR(p.color.a, 0.8f - 0.8f * std::cos(0.5f * kHalfPiF), 1e-6f);
    EXPECT_NEAR(p.scale.x, 2.0f - 2.0f * std::cos(0.4f * kHalfPiF), 1e-6f);
    EXPECT_EQ(p.scale.x, p.scale.y);
    p.Update(0.3f, spawn);  // age 0.5: past the fade-in, at the end of the scale-in
    // The main curve counts from the end of the fade-in: 0.5 - 0.4 = 0.1 of its 1.6 seconds has
    // passed, so alpha is 0.8 - 0.05 = 0.75.
    EXPECT_NEAR(p.color.a, 0.8f - 0.8f * (0.1f / 1.6f), 1e-6f);
    EXPECT_NEAR(p.scale.x, 2.0f, 1e-6f);
    p.Update(1.4f, spawn);  // near the end: both main curves are linear here
    EXPECT_NEAR(p.color.a, 0.8f - 0.8f * ((p.age - 0.4f) / 1.6f), 1e-5f);
    EXPECT_NEAR(p.scale.x, 2.0f + 2.0f * ((p.age - 0.5f) / 1.5f), 1e-5f);
}

TEST_F(ParticleTest, TintFollowsItsClampedCurveAndWithoutTintOrAlphaTheColourIsWhite) {
    Particle plain = Make();
    plain.Update(1.0f, spawn);
    EXPECT_EQ(plain.color, (Color{1, 1, 1, 1}));

    settings.useTint = true;
    settings.tintStart = 0xFF0000u;
    settings.tintEnd = 0x0000FFu;
    Particle linear = Make();
    linear.Update(1.0f, spawn);
    EXPECT_EQ(linear.color, (Color{0.5f, 0.0f, 0.5f, 1.0f}));
    settings.tintEase = "easeOutBack";  // overshoots near its end
    Particle back = Make();
    // At 1.6 of 2 seconds this ease gives about 1.05, which would push red below 0 and blue above
    // 1 without the clamp.
    back.Update(1.6f, spawn);
    EXPECT_EQ(back.color, (Color{0.0f, 0.0f, 1.0f, 1.0f}));
}

TEST_F(ParticleTest, ChildrenFollowAndDieWithTheParticle) {
    settings.useChilds = true;
    // The third argument decides whether the child takes the particle's angle. Children keep the
    // order of their requests, so child 0 comes from id 1 and child 1 from id 3.
    settings.childs = std::vector<BundleData::Spawn>{Request(0, 1, true), Request(5, 2), Request(1, 3, false)};
    spawns.startRotation = 0.5f;
    Particle p = Make({3, 4}, 1.0f);
    // ASSERT stops the test here on failure, since the lines below index into the children.
    ASSERT_TRUE(p.children);
    ASSERT_EQ(p.children->size(), 2u);  // the request of type 5 starts nothing
    EXPECT_EQ((*p.children)[0]->rotation, 1.5f);
    EXPECT_EQ((*p.children)[1]->rotation, 0.5f);
    EXPECT_EQ((*p.children)[0]->position, (Vector2{3, 4}));
    p.rotation = 2.0f;
    p.position = {7, 8};
    p.Update(0.1f, spawn);
    EXPECT_EQ((*p.children)[0]->rotation, 2.0f);  // the particle's angle alone
    EXPECT_EQ((*p.children)[1]->rotation, 0.5f);
    EXPECT_EQ((*p.children)[1]->position, (Vector2{7, 8}));
    // Age 5.1 is past the lifetime of 2, and the particle's death finishes its children in the
    // same update.
    p.Update(5.0f, spawn);
    EXPECT_TRUE(p.finished);
    EXPECT_TRUE((*p.children)[0]->finished);
    EXPECT_TRUE((*p.children)[1]->finished);
}

TEST_F(ParticleTest, AZeroLifetimeAtAZeroStepStaysFinite) {
    record.particleSettings->durationMin = record.particleSettings->durationMax = 0.0f;
    settings.useMotion = true;
    settings.distanceMin = settings.distanceMax = 10.0f;
    settings.useAlpha = true;
    settings.alphaStartMin = settings.alphaStartMax = 1.0f;
    settings.alphaEase = "easeInQuad";
    settings.fadeIn = true;
    settings.fadeInDurationFac = 0.5f;
    settings.useTint = true;
    settings.useScale = true;
    settings.scaleIn = true;
    settings.scaleInDurationFac = 0.5f;
    // With a lifetime of 0 the lead-ins and main curves last 0 seconds too, so a plain age /
    // duration would be 0 / 0, which is NaN. An age of 0 still equals the lifetime, so this update
    // must give usable values.
    Particle p = Make();
    p.Update(0.0f, spawn);
    EXPECT_FALSE(p.finished);
    for (float v : {p.position.x, p.position.y, p.color.r, p.color.a, p.scale.x, p.scale.y})
        EXPECT_TRUE(std::isfinite(v));
    p.Update(0.016f, spawn);
    EXPECT_TRUE(p.finished);
}

TEST_F(ParticleTest, BlendWeightIsOneForBlendModeZeroOnly) {
    Particle p = Make();
    EXPECT_EQ(p.BlendWeight(), 1.0f);
    // The change is seen without a new Make, so the weight is read from the record at the call,
    // not kept from Init. The record must therefore outlive its particles.
    settings.blendMode = 1;
    EXPECT_EQ(p.BlendWeight(), 0.0f);
}

}  // namespace
}  // namespace Taleweave::Player::Particles
