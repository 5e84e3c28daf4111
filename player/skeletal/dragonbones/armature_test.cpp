// Poses of the hand-made fixtures at given times, worked out on paper: the three-bone arm in
// both bone-timeline layouts, eased and curved keys, turns, play counts and seeking, display
// and colour keys, the weighted mesh with its deform, z order, skin replacement and geometry;
// IK chains, nested armatures and the events an animation passes.

#include "player/skeletal/dragonbones/armature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "player/skeletal/dragonbones/factory.h"

namespace Taleweave::Player::DragonBones {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;

Common::JsonObject LoadDocument(const std::string& file) {
    const char* dir = std::getenv("TW_TEST_DATA");
    std::ifstream in(std::string(dir != nullptr ? dir : "testdata") + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    Common::Result<Common::JsonValue> value = Common::JsonReader::Parse(text.str());
    if (!value || !value->IsObject()) {
        ADD_FAILURE() << "cannot read " << file << ": " << value.error();
        return {};
    }
    return *value->AsObject();
}

class ArmTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto parsed = factory_.ParseSkeletonData(LoadDocument("arm_ske.json"), "arm");
        ASSERT_TRUE(parsed) << parsed.error();
        ASSERT_TRUE(factory_.ParseTextureAtlasData(LoadDocument("arm_tex.json"), "arm"));
        armature_ = factory_.BuildArmature("arm", "arm");
        ASSERT_TRUE(armature_);
    }
    Factory factory_;
    std::unique_ptr<Armature> armature_;
};

struct ArmPose {
    float upperAngle;  // degrees
    float lowerX, lowerY, scaleX;
};

// The arm's chain by hand: upper at (10, 20) turned by the angle; lower 100 + x along it
// (and y across); hand 50 further, stretched by the lower bone's x scale.
void ExpectArm(Armature& a, const ArmPose& p) {
    const float t = p.upperAngle * kDeg;
    const float c = std::cos(t), s = std::sin(t);
    const float lx = 10.0f + c * (100.0f + p.lowerX) - s * p.lowerY;
    const float ly = 20.0f + s * (100.0f + p.lowerX) + c * p.lowerY;
    const Bone& upper = *a.FindBone("upper");
    const Bone& lower = *a.FindBone("lower");
    const Bone& hand = *a.FindBone("hand");
    EXPECT_NEAR(upper.Global().x, 10.0f, 1e-4f);
    EXPECT_NEAR(upper.Global().y, 20.0f, 1e-4f);
    EXPECT_NEAR(upper.Global().rotation, t, 1e-4f);
    EXPECT_NEAR(lower.Global().x, lx, 1e-3f);
    EXPECT_NEAR(lower.Global().y, ly, 1e-3f);
    EXPECT_NEAR(lower.Global().rotation, t, 1e-4f);
    EXPECT_NEAR(hand.Global().x, lx + c * 50.0f * p.scaleX, 1e-3f);
    EXPECT_NEAR(hand.Global().y, ly + s * 50.0f * p.scaleX, 1e-3f);
}

TEST_F(ArmTest, SetupPoseWithoutAnimation) {
    ExpectArm(*armature_, {0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(armature_->FindSlot("handSkin")->DisplayIndex(), 0);
    EXPECT_FLOAT_EQ(armature_->FindSlot("handSkin")->Color().redMultiplier, 0.5f);
}

TEST_F(ArmTest, BothTimelineLayoutsPoseTheBonesAsWorkedOut) {
    struct Case {
        const char* animation;
        float time;
        ArmPose pose;
    };
    // Split layout: upper turns 0..90 over frames 0..10; lower moves linearly to (10, -4) by
    // frame 5 and holds; its x scale grows 1..2. The combined layout gives the same up to
    // frame 5 (its scale key at 5 is 1.5). Frame rate 10.
    const Case cases[] = {
        {"wave", 0.0f, {0.0f, 0.0f, 0.0f, 1.0f}},
        {"wave", 0.2f, {18.0f, 4.0f, -1.6f, 1.2f}},
        {"wave", 0.5f, {45.0f, 10.0f, -4.0f, 1.5f}},
        {"wave", 0.7f, {63.0f, 10.0f, -4.0f, 1.7f}},
        {"wave", 1.3f, {27.0f, 6.0f, -2.4f, 1.3f}},  // looping: frame 3 of the second pass
        {"waveCombined", 0.0f, {0.0f, 0.0f, 0.0f, 1.0f}},
        {"waveCombined", 0.2f, {18.0f, 4.0f, -1.6f, 1.2f}},
        {"waveCombined", 0.5f, {45.0f, 10.0f, -4.0f, 1.5f}},
        {"waveCombined", 0.7f, {63.0f, 10.0f, -4.0f, 1.5f}},
        // Eased: quad out over frames 0..2 (half way: 3/4 of 40), a symmetric curve over 2..4.
        {"eased", 0.1f, {30.0f, 0.0f, 0.0f, 1.0f}},
        {"eased", 0.3f, {60.0f, 0.0f, 0.0f, 1.0f}},
        {"eased", 0.5f, {30.0f, 0.0f, 0.0f, 1.0f}},  // second of two passes
        {"eased", 2.0f, {80.0f, 0.0f, 0.0f, 1.0f}},  // both passes done: the last key holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + " at " + std::to_string(c.time));
        ASSERT_TRUE(armature_->Play(c.animation));
        armature_->Advance(c.time);
        ExpectArm(*armature_, c.pose);
    }
}

TEST_F(ArmTest, ALastKeyWithALengthTweensToTheFirstWhileAnotherPassFollows) {
    // sway: 0 at frame 0, 90 at frame 5 tweening on for five frames, two passes.
    struct Case {
        float time;
        float angle;
    };
    const Case cases[] = {
        {0.25f, 45.0f}, {0.75f, 45.0f},  // half way back to the first key
        {1.25f, 45.0f}, {1.75f, 90.0f},  // the last pass: the last key holds
        {3.0f, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        armature_->Play("sway");
        armature_->Advance(c.time);
        EXPECT_NEAR(armature_->FindBone("upper")->Global().rotation, c.angle * kDeg, 1e-4f);
    }
    armature_->Play("sway", 0);  // for ever: every pass wraps
    armature_->Advance(1.75f);
    EXPECT_NEAR(armature_->FindBone("upper")->Global().rotation, 45.0f * kDeg, 1e-4f);
}

TEST_F(ArmTest, TurnsTakeTheShortWayUnlessKeyedClockwise) {
    armature_->Play("spin");
    armature_->Advance(0.1f);
    // upper: 170 to -170 the short way, through 180: a quarter of the way is 175.
    EXPECT_NEAR(armature_->FindBone("upper")->Global().rotation, 175.0f * kDeg, 1e-4f);
    // lower: 0 to 0 keyed two turns clockwise is one whole turn (the first turn is the
    // difference itself, none here): a quarter of it is 90 on top of upper's.
    const float r = armature_->FindBone("lower")->Global().rotation - armature_->FindBone("upper")->Global().rotation;
    EXPECT_NEAR(std::remainder(r, 2.0f * kPi), 90.0f * kDeg, 1e-3f);
}

TEST_F(ArmTest, PlayCountsAndSeeking) {
    auto forever = armature_->Play("wave", 0);
    armature_->Advance(5.25f);
    EXPECT_NEAR(forever->CurrentTime(), 0.25f, 1e-4f);
    EXPECT_FALSE(forever->IsCompleted());

    auto fromData = armature_->Play("eased", -1);
    EXPECT_EQ(fromData->PlayTimes(), 2);
    EXPECT_FLOAT_EQ(fromData->Duration(), 0.4f);
    armature_->Advance(0.5f);
    EXPECT_NEAR(fromData->CurrentTime(), 0.1f, 1e-4f);
    armature_->Advance(1.0f);
    EXPECT_TRUE(fromData->IsCompleted());
    EXPECT_FLOAT_EQ(fromData->CurrentTime(), 0.4f);

    auto once = armature_->Play("wave", 1);
    EXPECT_FLOAT_EQ(once->CurrentTime(), 0.0f);
    armature_->Advance(3.0f);
    EXPECT_FLOAT_EQ(once->CurrentTime(), 1.0f);
    // At the end the keys that tween reach their closing key; lower's translation, which
    // holds from frame 5, stays there.
    ExpectArm(*armature_, {90.0f, 10.0f, -4.0f, 2.0f});

    // Seek back, then re-pose with a zero step.
    once->SetCurrentTime(0.5f);
    armature_->Advance(0.0f);
    ExpectArm(*armature_, {45.0f, 10.0f, -4.0f, 1.5f});

    // A stopped state keeps its pose and time.
    armature_->StopAll();
    armature_->Advance(0.3f);
    EXPECT_FLOAT_EQ(once->CurrentTime(), 0.5f);
    EXPECT_FALSE(armature_->Play("missing"));
    EXPECT_EQ(armature_->CurrentState(), once);
}

TEST_F(ArmTest, DisplayAndColourKeys) {
    Slot& hand = *armature_->FindSlot("handSkin");
    armature_->Play("wave");
    armature_->Advance(0.2f);
    EXPECT_EQ(hand.DisplayIndex(), 0);
    EXPECT_NEAR(hand.Color().alphaMultiplier, 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(hand.Color().redMultiplier, 1.0f);  // the key's colour replaces the setup's
    armature_->Advance(0.4f);
    EXPECT_EQ(hand.DisplayIndex(), 1);
    EXPECT_NEAR(hand.Color().alphaMultiplier, 0.4f, 1e-5f);

    // A display chosen by hand stays until the animation reaches its next display key.
    hand.SetDisplayIndex(-1);
    armature_->Advance(0.1f);
    EXPECT_EQ(hand.DisplayIndex(), -1);
    armature_->Advance(0.5f);  // loops to frame 2: the first key is reached again
    EXPECT_EQ(hand.DisplayIndex(), 0);

    armature_->Play("waveCombined");
    armature_->Advance(0.7f);
    EXPECT_EQ(hand.DisplayIndex(), 1);
    EXPECT_NEAR(hand.Color().alphaMultiplier, 0.3f, 1e-5f);
}

TEST_F(ArmTest, BoneOffsetsAddToTheAnimatedPose) {
    Bone& lower = *armature_->FindBone("lower");
    lower.offsetMode = OffsetMode::Additive;
    lower.offset.x = 5.0f;
    lower.offset.y = 2.0f;
    lower.offset.rotation = 0.5f;
    armature_->Advance(0.0f);
    EXPECT_NEAR(lower.Global().x, 115.0f, 1e-4f);
    EXPECT_NEAR(lower.Global().y, 22.0f, 1e-4f);
    EXPECT_NEAR(lower.Global().rotation, 0.5f, 1e-5f);
    EXPECT_NEAR(armature_->FindBone("hand")->Global().x, 115.0f + 50.0f * std::cos(0.5f), 1e-3f);
}

TEST_F(ArmTest, ImageGeometryFollowsTheRegions) {
    Geometry g;
    armature_->BuildGeometry(g);
    ASSERT_EQ(g.batches.size(), 1u);
    EXPECT_EQ(g.batches[0].vertexCount, 8);
    EXPECT_EQ(g.batches[0].indexCount, 12);
    // red: 40 x 20 centred 50 along the upper bone: x 40..80, y 10..30.
    EXPECT_FLOAT_EQ(g.positions[0], 40.0f);
    EXPECT_FLOAT_EQ(g.positions[1], 10.0f);
    EXPECT_FLOAT_EQ(g.positions[4], 80.0f);
    EXPECT_FLOAT_EQ(g.positions[5], 30.0f);
    // Its picture corner (0, 0) is the atlas's top-left: v 1 there.
    EXPECT_FLOAT_EQ(g.uvs[0], 0.0f);
    EXPECT_FLOAT_EQ(g.uvs[1], 1.0f);
    EXPECT_FLOAT_EQ(g.uvs[4], 40.0f / 64.0f);
    EXPECT_FLOAT_EQ(g.uvs[5], 1.0f - 20.0f / 64.0f);
    // green 16 x 16 centred on the hand at (160, 20), tinted half red.
    EXPECT_FLOAT_EQ(g.positions[8], 152.0f);
    EXPECT_FLOAT_EQ(g.positions[9], 12.0f);
    EXPECT_FLOAT_EQ(g.colors[16], 0.5f);
    EXPECT_FLOAT_EQ(g.minX, 40.0f);
    EXPECT_FLOAT_EQ(g.maxX, 168.0f);

    // blue: trimmed into a 20 x 24 frame at (2, 4): centred frame, so x 150..166, y 12..28.
    armature_->FindSlot("handSkin")->SetDisplayIndex(1);
    armature_->BuildGeometry(g);
    EXPECT_FLOAT_EQ(g.positions[8], 152.0f);
    EXPECT_FLOAT_EQ(g.positions[9], 12.0f);
    EXPECT_FLOAT_EQ(g.positions[12], 168.0f);
    EXPECT_FLOAT_EQ(g.positions[13], 28.0f);

    armature_->FindSlot("handSkin")->SetDisplayIndex(-1);
    armature_->BuildGeometry(g);
    EXPECT_EQ(g.batches[0].vertexCount, 4);

    auto opaque = [](const TextureAtlasData*, float, float) { return 1.0f; };
    EXPECT_TRUE(g.HitTest(60.0f, 20.0f, opaque));
    EXPECT_FALSE(g.HitTest(100.0f, 20.0f, opaque));
    EXPECT_FALSE(g.HitTest(60.0f, 20.0f, [](const TextureAtlasData*, float, float) { return 0.0f; }));
}

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto parsed = factory_.ParseSkeletonData(LoadDocument("mesh_ske.json"), "mesh");
        ASSERT_TRUE(parsed) << parsed.error();
        ASSERT_TRUE(factory_.ParseTextureAtlasData(LoadDocument("arm_tex.json"), "mesh"));
    }
    Factory factory_;
    Geometry g_;
};

TEST_F(MeshTest, WeightedMeshFollowsItsBones) {
    auto a = factory_.BuildArmature("strip", "mesh");
    ASSERT_TRUE(a);
    a->BuildGeometry(g_);
    ASSERT_EQ(g_.positions.size(), 10u);
    EXPECT_NEAR(g_.positions[4], 200.0f, 1e-4f);
    EXPECT_NEAR(g_.positions[8], 150.0f, 1e-4f);

    // b turned 90 degrees about (100, 0): its vertices (100, -10) and (100, 10) in b's frame
    // go to (110, 100) and (90, 100); the half-and-half vertex to the middle of (150, 0) and
    // (100, 50).
    a->Play("bend");
    a->Advance(1.0f);
    a->BuildGeometry(g_);
    const float expected[] = {0, -10, 0, 10, 110, 100, 90, 100, 125, 25};
    for (std::size_t i = 0; i < 10; ++i) EXPECT_NEAR(g_.positions[i], expected[i], 1e-3f) << i;
    EXPECT_NEAR(g_.uvs[8], 0.75f * 40.0f / 64.0f, 1e-6f);

    // Deform: vertex 0 moves (5, 0) at the start and back by the end; vertex 4 the other way.
    a->Play("squash");
    a->Advance(0.5f);
    a->BuildGeometry(g_);
    EXPECT_NEAR(g_.positions[0], 2.5f, 1e-4f);
    EXPECT_NEAR(g_.positions[9], 3.0f, 1e-4f);
}

TEST_F(MeshTest, PlainMeshDeformAndZOrder) {
    auto a = factory_.BuildArmature("plain", "mesh");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->DrawOrder(), (std::vector<int>{0, 1, 2}));
    a->Play("shuffle");
    a->Advance(0.0f);
    EXPECT_EQ(a->DrawOrder(), (std::vector<int>{2, 0, 1}));  // "mid" moved two back
    a->BuildGeometry(g_);
    // The blue quad comes first now; the mesh's vertex 2 is moved by (3, 1) from (15, 15).
    EXPECT_NEAR(g_.positions[8 + 4], 18.0f, 1e-4f);
    EXPECT_NEAR(g_.positions[8 + 5], 16.0f, 1e-4f);
    a->Advance(0.15f);
    EXPECT_EQ(a->DrawOrder(), (std::vector<int>{0, 1, 2}));
}

TEST_F(MeshTest, MeshesFollowTheDocumentsBoneOrderAndShareVertices) {
    // The document lists bone b (a's child) first: weights name bones by document position.
    auto shuffled = factory_.BuildArmature("shuffled", "mesh");
    ASSERT_TRUE(shuffled);
    EXPECT_EQ(shuffled->Bones()[0].Name(), "a");
    shuffled->Play("lift");
    shuffled->Advance(0.0f);
    shuffled->BuildGeometry(g_);
    const float lifted[] = {100, 30, 0, 0, 0, 10};
    ASSERT_EQ(g_.positions.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(g_.positions[i], lifted[i], 1e-4f) << i;

    // The twin shares the strip's vertices (listed before it): drawn on the same bones, with
    // the strip's deform.
    auto strip = factory_.BuildArmature("strip", "mesh");
    strip->FindSlot("copy")->SetDisplayIndex(0);
    strip->Play("bend");
    strip->Advance(1.0f);
    strip->BuildGeometry(g_);
    ASSERT_EQ(g_.positions.size(), 20u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_NEAR(g_.positions[10 + i], g_.positions[i], 1e-4f) << i;
}

class IKTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto parsed = factory_.ParseSkeletonData(LoadDocument("ik_ske.json"), "ik");
        ASSERT_TRUE(parsed) << parsed.error();
        armature_ = factory_.BuildArmature("leg", "ik");
        ASSERT_TRUE(armature_);
    }
    void Pose(const char* animation, float time) {
        if (animation != nullptr) {
            ASSERT_TRUE(armature_->Play(animation));
        }
        armature_->Advance(time);
    }
    Factory factory_;
    std::unique_ptr<Armature> armature_;
};

// The leg: thigh and shin of 100 from the hip at the origin, the goal at (100, 100); with the
// law of cosines the angle at the hip is 45 degrees either side of the line to the goal. The
// head at (0, -100) aims at the goal with half its weight.
TEST_F(IKTest, ChainsReachTheirTargetAsWorkedOut) {
    struct Case {
        const char* animation;
        float time;
        float thigh, shin;  // global angles, degrees
        float footX, footY;
        float head;
    };
    const float half = 0.5f * std::sqrt(2.0f) * 100.0f;
    const float look = 0.5f * std::atan2(200.0f, 100.0f) / kDeg;
    const Case cases[] = {
        // Bending positive: the thigh along x, the shin turned clockwise on screen down to the goal.
        {nullptr, 0.0f, 0.0f, 90.0f, 100.0f, 100.0f, look},
        // The other way round: the thigh straight down, the shin across.
        {"bendBack", 0.0f, 90.0f, 0.0f, 100.0f, 100.0f, look},
        // Out of reach at (300, 0): straight towards it.
        {"stretch", 0.0f, 0.0f, 0.0f, 200.0f, 0.0f, 0.5f * std::atan2(100.0f, 300.0f) / kDeg},
        // Weight tweened to a half: the thigh needs no turn, the shin turns half of 90.
        {"fade", 0.5f, 0.0f, 45.0f, 100.0f + half, half, look},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation != nullptr ? c.animation : "setup");
        Pose(c.animation, c.time);
        const Bone& thigh = *armature_->FindBone("thigh");
        const Bone& shin = *armature_->FindBone("shin");
        const Bone& foot = *armature_->FindBone("foot");
        EXPECT_NEAR(thigh.Global().rotation, c.thigh * kDeg, 1e-4f);
        EXPECT_NEAR(shin.Global().rotation, c.shin * kDeg, 1e-4f);
        EXPECT_NEAR(foot.Global().x, c.footX, 1e-3f);
        EXPECT_NEAR(foot.Global().y, c.footY, 1e-3f);
        EXPECT_NEAR(armature_->FindBone("head")->Global().rotation, c.head * kDeg, 1e-4f);
        EXPECT_NEAR(armature_->FindBone("head")->Global().x, 0.0f, 1e-4f);  // turned about its origin
    }
    EXPECT_FLOAT_EQ(armature_->IKWeight("reach"), 0.5f);
    EXPECT_FLOAT_EQ(armature_->IKWeight("look"), 0.5f);
}

TEST_F(IKTest, OffsetsMoveTheTargetAndTheChainFollows) {
    // The goal dragged to (0, 200): straight below the hip at the chain's full length.
    Bone& goal = *armature_->FindBone("goal");
    goal.offsetMode = OffsetMode::Additive;
    goal.offset.x = -100.0f;
    goal.offset.y = 100.0f;
    armature_->Advance(0.0f);
    EXPECT_NEAR(armature_->FindBone("thigh")->Global().rotation, 90.0f * kDeg, 1e-3f);
    EXPECT_NEAR(armature_->FindBone("foot")->Global().x, 0.0f, 1e-2f);
    EXPECT_NEAR(armature_->FindBone("foot")->Global().y, 200.0f, 1e-2f);
}

class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto parsed = factory_.ParseSkeletonData(LoadDocument("events_ske.json"), "events");
        ASSERT_TRUE(parsed) << parsed.error();
        armature_ = factory_.BuildArmature("bell", "events");
        ASSERT_TRUE(armature_);
    }
    // The events of the last step as "kind:name" words.
    std::string Sent() const {
        std::string out;
        for (const AnimationEvent& e : armature_->Events()) {
            static const char* kinds[] = {"start", "loop", "complete", "frame", "sound"};
            if (!out.empty()) out += ' ';
            out += kinds[static_cast<int>(e.kind)];
            if (!e.Name().empty()) out += ":" + e.Name();
        }
        return out;
    }
    Factory factory_;
    std::unique_ptr<Armature> armature_;
};

// ring: a sound at frame 0, an event at 4, a bone key's event at 7; ten frames at 10 a second,
// two passes.
TEST_F(EventTest, EventsArriveAsTheirFramesArePassed) {
    struct Step {
        float seconds;
        const char* sent;
    };
    const Step steps[] = {
        {0.0f, "start sound:ding"},
        {0.3f, ""},
        {0.1f, "frame:swing"},
        {0.6f, "frame:tap loop sound:ding"},
        {0.5f, "frame:swing"},
        {5.0f, "frame:tap complete"},
        {1.0f, ""},
    };
    armature_->Play("ring");
    for (const Step& s : steps) {
        armature_->Advance(s.seconds);
        EXPECT_EQ(Sent(), s.sent) << "after " << s.seconds;
    }

    // What the keyed event carries.
    armature_->Play("ring");
    armature_->Advance(0.4f);
    ASSERT_EQ(armature_->Events().size(), 3u);
    const AnimationEvent& swing = armature_->Events()[2];
    EXPECT_EQ(swing.armature, armature_.get());
    EXPECT_EQ(swing.animation->name, "ring");
    EXPECT_FLOAT_EQ(swing.time, 0.4f);
    EXPECT_EQ(swing.data->bone, 0);
    EXPECT_EQ(swing.data->ints, (std::vector<int>{3}));
    EXPECT_EQ(swing.data->floats, (std::vector<float>{0.5f}));
    EXPECT_EQ(swing.data->strings, (std::vector<std::string>{"left"}));
}

TEST_F(EventTest, SeeksPassNothingAndLongStepsOnePass) {
    armature_->Play("ring");
    armature_->Advance(0.0f);
    armature_->CurrentState()->SetCurrentTime(0.45f);
    armature_->Advance(0.0f);
    EXPECT_EQ(Sent(), "");
    armature_->Advance(0.3f);
    EXPECT_EQ(Sent(), "frame:tap");

    // For ever, with a step of more than ten passes: the keys of the last pass only.
    armature_->Play("ring", 0);
    armature_->Advance(0.0f);
    armature_->Advance(10.45f);
    EXPECT_EQ(Sent(), "frame:tap loop sound:ding frame:swing");

    // A pose of no length: its keys and its end at once, and never again.
    armature_->Play("snap");
    armature_->Advance(0.0f);
    EXPECT_EQ(Sent(), "start frame:click sound:clack complete");
    armature_->Advance(1.0f);
    EXPECT_EQ(Sent(), "");

    // A stopped state passes nothing.
    armature_->Play("ring", 0);
    armature_->Advance(0.1f);
    armature_->StopAll();
    armature_->Advance(1.0f);
    EXPECT_EQ(Sent(), "");
}

class NestedTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto parsed = factory_.ParseSkeletonData(LoadDocument("nested_ske.json"), "nested");
        ASSERT_TRUE(parsed) << parsed.error();
        ASSERT_TRUE(factory_.ParseTextureAtlasData(LoadDocument("arm_tex.json"), "nested"));
        cart_ = factory_.BuildArmature("cart", "nested");
        ASSERT_TRUE(cart_);
    }
    Factory factory_;
    std::unique_ptr<Armature> cart_;
    Geometry g_;
};

TEST_F(NestedTest, ANestedArmaturePlaysAndDrawsInItsSlot) {
    Armature* wheel = cart_->FindSlot("wheel")->ChildArmature();
    Armature* back = cart_->FindSlot("back")->ChildArmature();
    ASSERT_TRUE(wheel && back);
    EXPECT_EQ(wheel->CurrentState()->Name(), "spin");  // its display's action
    EXPECT_EQ(back->CurrentState()->Name(), "idle");   // its slot's action
    EXPECT_TRUE(cart_->Events().empty());

    cart_->Play("roll");
    cart_->Advance(0.0f);
    ASSERT_EQ(cart_->Events().size(), 3u);
    EXPECT_EQ(cart_->Events()[1].armature, wheel);
    EXPECT_EQ(cart_->Events()[1].animation->name, "spin");
    EXPECT_EQ(cart_->Events()[1].kind, EventKind::Start);

    // Half a second on: the cart's bump, then the wheel's tick, then the end of the back
    // one's single pass of idle; the hub turned 45 degrees.
    cart_->Advance(0.5f);
    ASSERT_EQ(cart_->Events().size(), 3u);
    EXPECT_EQ(cart_->Events()[0].Name(), "bump");
    EXPECT_EQ(cart_->Events()[0].armature, cart_.get());
    EXPECT_EQ(cart_->Events()[1].Name(), "tick");
    EXPECT_EQ(cart_->Events()[1].armature, wheel);
    EXPECT_EQ(cart_->Events()[2].kind, EventKind::Complete);
    EXPECT_EQ(cart_->Events()[2].armature, back);
    EXPECT_NEAR(wheel->FindBone("hub")->Global().rotation, 45.0f * kDeg, 1e-4f);

    // The wheel's red 40 x 20 spoke: its corner (-20, -10) turned 45 degrees, placed at the
    // axle (60, 20) moved 5 along it; at half the alpha of its slot. The back one sits on the
    // body at (50, 0), unturned.
    cart_->BuildGeometry(g_);
    ASSERT_EQ(g_.positions.size(), 16u);
    const float r = std::sqrt(0.5f);
    EXPECT_NEAR(g_.positions[0], 65.0f - 20.0f * r + 10.0f * r, 1e-3f);
    EXPECT_NEAR(g_.positions[1], 20.0f - 20.0f * r - 10.0f * r, 1e-3f);
    EXPECT_FLOAT_EQ(g_.colors[3], 0.5f);
    EXPECT_NEAR(g_.positions[8], 30.0f, 1e-4f);
    EXPECT_NEAR(g_.positions[9], -10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(g_.colors[16 + 3], 1.0f);
    // A nested armature is hit where its picture is.
    auto opaque = [](const TextureAtlasData*, float, float) { return 1.0f; };
    EXPECT_TRUE(g_.HitTest(65.0f, 20.0f, opaque));
    // A display key with an action starts the nested armature's animation (frame 6).
    cart_->Advance(0.1f);
    EXPECT_EQ(back->CurrentState()->Name(), "spin");
}

TEST(NestingTest, CyclesAndCopiesAreBounded) {
    // loop shows itself; tree shows 20 branches of 20 leaves each: 420 copies asked for.
    const auto holder = [](const std::string& name, const std::string& shown) {
        std::string displays;
        for (int i = 0; i < 20; ++i)
            displays += std::string(i > 0 ? ", " : "") + R"({"type": "armature", "name": ")" + shown + "\"}";
        return R"({"name": ")" + name + R"(", "bone": [{"name": "r"}], "slot": [{"name": "s", "parent": "r"}],
                  "skin": [{"slot": [{"name": "s", "display": [)" +
               displays + "]}]}]}";
    };
    const std::string tree = R"({"version": "5.5", "armature": [)" + holder("loop", "loop") + ", " +
                             holder("tree", "branch") + ", " + holder("branch", "leaf") + R"(, {"name": "leaf"}]})";
    Common::Result<Common::JsonValue> doc = Common::JsonReader::Parse(tree);
    ASSERT_TRUE(doc && doc->AsObject());
    Factory factory;
    const auto parsed = factory.ParseSkeletonData(*doc->AsObject(), "n");
    ASSERT_TRUE(parsed) << parsed.error();
    auto loop = factory.BuildArmature("loop", "n");
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->FindSlot("s")->ChildArmature(), nullptr);

    auto built = factory.BuildArmature("tree", "n");
    ASSERT_TRUE(built);
    int copies = 0;
    std::vector<Armature*> todo{built.get()};
    while (!todo.empty()) {
        Armature* a = todo.back();
        todo.pop_back();
        for (Slot& slot : a->Slots()) {
            for (const DisplayEntry& e : slot.Displays()) {
                if (!e.child) continue;
                ++copies;
                todo.push_back(e.child.get());
            }
        }
    }
    EXPECT_EQ(copies, kMaxNestedArmatures);
    EXPECT_FALSE(factory.GetSkeletonData("n")->FindArmature("tree")->unsupported.empty());
}

TEST(FactoryTest, SkinReplacementAndRegistrations) {
    Factory factory;
    ASSERT_TRUE(factory.ParseSkeletonData(LoadDocument("arm_ske.json"), "arm"));
    ASSERT_TRUE(factory.ParseTextureAtlasData(LoadDocument("arm_tex.json"), "arm"));
    auto a = factory.BuildArmature("arm", "arm");
    ASSERT_TRUE(a);
    EXPECT_FALSE(factory.BuildArmature("nope", "arm"));
    EXPECT_FALSE(factory.BuildArmature("arm", "nope"));

    // A skin from another document: the mesh strip's skin names a slot "body" we lack, so
    // nothing changes; the registrations can go while the armature keeps drawing.
    ASSERT_TRUE(factory.ParseSkeletonData(LoadDocument("mesh_ske.json"), "_skin"));
    ASSERT_TRUE(factory.ParseTextureAtlasData(LoadDocument("arm_tex.json"), "_skin"));
    const auto skinData = factory.GetSkeletonData("_skin");
    factory.ReplaceSkin(*a, skinData, *skinData->armatures[0], *skinData->armatures[0]->DefaultSkin(), "_skin");
    factory.RemoveSkeletonData("_skin");
    factory.RemoveTextureAtlasData("_skin");
    factory.RemoveSkeletonData("arm");
    factory.RemoveTextureAtlasData("arm");
    EXPECT_FALSE(factory.HasRegistrations("arm"));
    Geometry g;
    a->Advance(0.0f);
    a->BuildGeometry(g);
    EXPECT_EQ(g.batches.at(0).vertexCount, 8);
}

}  // namespace
}  // namespace Taleweave::Player::DragonBones
