/*
 * Checks sampling and blending against values worked out by hand, from single curves up to whole
 * tracks. The timeline cases build a one-bone skeleton from JSON and apply its animation directly,
 * without a track. The arm cases load a fixture and go through AnimationState, and each runs once
 * per fixture with the same expected numbers, so a difference between the two syntaxes shows up as
 * a failure. Many expectations depend on the time built up by earlier steps of the same test, so
 * steps cannot be reordered or removed on their own.
 */
#include "player/skeletal/spine/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "player/skeletal/spine/animation_state.h"
#include "player/skeletal/spine/skeleton.h"
#include "player/skeletal/spine/skeleton_json.h"
#include "player/skeletal/spine/skeleton_mesh.h"
#include "player/skeletal/spine/spine_error.h"
#include "player/skeletal/spine/testing/fixtures.h"

namespace Taleweave::Player::Spine {
namespace {

constexpr float kTolerance = 1e-3f;

// One bone whose rotation the keys move; `keys` is the "rotate" list.
std::shared_ptr<SkeletonData> RotateKeys(const std::string& version, const std::string& keys) {
    // The version and the key syntax go together: the 4.1.0 cases write "value", the 3.8.99 cases
    // "angle".
    return SkeletonJson::Read(
               R"({"skeleton": {"spine": ")" + version +
                   R"("}, "bones": [{"name": "root"}], "animations": {"a": {"bones": {"root": {"rotate": )" + keys +
                   "}}}}}",
               nullptr)
        .value();
}

// A fresh skeleton each time, so no earlier sample leaks in. The base is the untouched setup pose
// and the weight is 1, so the result is the sampled key value itself, or the setup rotation of 0
// when the timeline does not apply.
float RotationAt(const std::shared_ptr<SkeletonData>& data, float time) {
    Skeleton skeleton(data);
    PoseBase base;
    base.Capture(skeleton);
    data->FindAnimation("a")->Apply(skeleton, time, false, 1.0f, base, false);
    return skeleton.Bones()[0].rotation;
}

TEST(TimelineTest, SampledAtKeysAndBetween) {
    struct Case {
        const char* label;
        std::shared_ptr<SkeletonData> data;
        float time;
        float expected;
    };
    // Rises by 100 and falls again over a second each: 0.25 s gives 10 + 25 = 35, and 1.5 s gives
    // 110 - 50 = 60.
    const auto linear = RotateKeys("4.1.0", R"([{"value": 10}, {"time": 1, "value": 110}, {"time": 2, "value": 10}])");
    const auto stepped = RotateKeys("4.1.0", R"([{"value": 10, "curve": "stepped"}, {"time": 1, "value": 110}])");
    const auto stepped3 =
        RotateKeys("3.8.99", R"([{"time": 0, "angle": 10, "curve": "stepped"}, {"time": 1, "angle": 110}])");
    // The same ease-in-out segment in both syntaxes: normalised control points in 3.x,
    // absolute (time, value) ones in 4.x.
    const auto bezier4 =
        RotateKeys("4.1.0", R"([{"value": 0, "curve": [0.25, 0, 0.75, 100]}, {"time": 1, "value": 100}])");
    const auto bezier3 =
        RotateKeys("3.8.99", R"([{"time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1]}, {"time": 1, "angle": 100}])");
    // The shortest form leaves out the second and fourth control numbers, which stand for 0 and 1
    // here, so this is the same curve as bezier3. The control points mirror each other about the
    // middle, which is why half the time gives exactly half the value in all three.
    const auto bezier38 =
        RotateKeys("3.8.99", R"([{"time": 0, "angle": 0, "curve": 0.25, "c3": 0.75}, {"time": 1, "angle": 100}])");
    const auto late = RotateKeys("4.1.0", R"([{"time": 0.5, "value": 40}])");
    const Case cases[] = {
        {"linear at first key", linear, 0.0f, 10.0f},
        {"linear between", linear, 0.25f, 35.0f},
        {"linear at middle key", linear, 1.0f, 110.0f},
        {"linear falling", linear, 1.5f, 60.0f},
        {"after last key", linear, 5.0f, 10.0f},
        {"stepped holds", stepped, 0.99f, 10.0f},
        {"stepped at next key", stepped, 1.0f, 110.0f},
        {"stepped older syntax", stepped3, 0.5f, 10.0f},
        {"bezier middle", bezier4, 0.5f, 50.0f},
        {"bezier older middle", bezier3, 0.5f, 50.0f},
        {"bezier older single-number form", bezier38, 0.5f, 50.0f},
        {"before the first key", late, 0.25f, 0.0f},
        {"single key", late, 0.75f, 40.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(RotationAt(c.data, c.time), c.expected, kTolerance) << c.label;

    // Off the middle, an ease-in-out runs behind linear early and ahead of it late, the same
    // in both syntaxes.
    const float early4 = RotationAt(bezier4, 0.2f);
    // Linear would give 20 here. The exact curve gives about 12.8, and by symmetry about 87.2 at
    // 0.8 s, so the bounds of 15 and 85 rule out a linear fallback.
    EXPECT_LT(early4, 15.0f);
    EXPECT_GT(early4, 0.0f);
    EXPECT_NEAR(RotationAt(bezier3, 0.2f), early4, kTolerance);
    EXPECT_NEAR(RotationAt(bezier38, 0.2f), early4, kTolerance);
    EXPECT_GT(RotationAt(bezier4, 0.8f), 85.0f);
}

TEST(CurveFramesTest, BezierFollowsTheCurve) {
    // A curve that rises fast and levels off: control points (0.1, 1) and (0.2, 1) on (0,0)-(1,1).
    CurveFrames frames(1);
    const float v0 = 0.0f;
    const float v1 = 1.0f;
    frames.AddFrame(0.0f, &v0);
    frames.AddFrame(1.0f, &v1);
    // Only the control points are passed; the ends of the curve are the two keys, both added
    // beforehand.
    frames.SetBezier(0, 0, 0.1f, 1.0f, 0.2f, 1.0f);
    // Reference: solve x(s) = t by bisection on the exact curve.
    auto exact = [](float t) {
        // Time grows steadily with s on this curve, so halving the interval closes in on the one s
        // that gives t. The start point is (0, 0), so its term is left out of the polynomial.
        double lo = 0.0;
        double hi = 1.0;
        auto coord = [](double s, double p1, double p2, double p3) {
            const double r = 1.0 - s;
            return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
        };
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (coord(mid, 0.1, 0.2, 1.0) < t ? lo : hi) = mid;
        }
        return static_cast<float>(coord(lo, 1.0, 1.0, 1.0));
    };
    // The tolerance is wider than kTolerance because the frames store a fixed number of points per
    // curve, not the curve itself. Each t lies between the two keys, so frame 0 is the right one
    // to pass.
    for (float t : {0.05f, 0.1f, 0.3f, 0.6f, 0.9f}) EXPECT_NEAR(frames.Sample(0, 0, t), exact(t), 0.02f) << t;
    // A key's own time already belongs to that key, and the last key is found like the others.
    EXPECT_EQ(frames.Search(-0.1f), -1);
    EXPECT_EQ(frames.Search(0.0f), 0);
    EXPECT_EQ(frames.Search(1.0f), 1);
}

// The parameter is the name of the fixture to load. Skeleton and state share its data, but only
// Apply connects them, so a test can move time on without posing.
class ArmAnimationTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        arm_ = Testing::LoadArm(GetParam());
        skeleton_ = std::make_unique<Skeleton>(arm_.data);
        state_ = std::make_unique<AnimationState>(arm_.data);
    }
    // The order matters: Apply reads the times Update has set, and the world transforms are
    // computed from the local values Apply leaves.
    void Pose(float dt) {
        state_->Update(dt);
        state_->Apply(*skeleton_);
        skeleton_->UpdateWorldTransform();
    }
    // The local rotation in degrees, not the world one, so a parent's turn does not show in it.
    // The bone must exist, as the result of the lookup is not checked.
    float Rotation(const char* bone) { return skeleton_->FindBone(bone)->rotation; }

    Testing::SkeletonFixture arm_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
};

TEST_P(ArmAnimationTest, TrackTimeLoopAndHold) {
    // "raise" turns the upper arm from 0 to 90 degrees in one second. The lower arm sits 100 units
    // along it, hence the cosine and sine below.
    state_->SetAnimation(0, "raise", true);
    Pose(0.25f);
    EXPECT_NEAR(Rotation("upper"), 22.5f, kTolerance);
    const Bone& lower = *skeleton_->FindBone("lower");
    EXPECT_NEAR(lower.worldX, 100.0f * std::cos(22.5f * 3.14159265f / 180.0f), kTolerance);
    EXPECT_NEAR(lower.worldY, 100.0f * std::sin(22.5f * 3.14159265f / 180.0f), kTolerance);
    Pose(1.0f);  // looping: 1.25 s shows 0.25 s
    EXPECT_NEAR(Rotation("upper"), 22.5f, kTolerance);

    auto entry = state_->SetAnimation(0, "raise", false);
    entry->timeScale = 2.0f;
    Pose(0.25f);
    EXPECT_NEAR(entry->trackTime, 0.5f, kTolerance);
    EXPECT_NEAR(Rotation("upper"), 45.0f, kTolerance);
    Pose(3.0f);  // not looping: the end holds
    EXPECT_NEAR(Rotation("upper"), 90.0f, kTolerance);
    // 90 degrees from the upper arm plus the lower arm's own 90 make a half turn, which may come
    // out as 180 or -180, so the sign is dropped.
    EXPECT_NEAR(std::fabs(skeleton_->FindBone("lower")->WorldRotationX()), 180.0f, kTolerance);

    state_->ClearTracks();
    // No time passes, but posing again is what takes the bones back to setup; clearing the tracks
    // alone leaves the skeleton as it was.
    Pose(0.0f);
    EXPECT_NEAR(Rotation("upper"), 0.0f, kTolerance);
    EXPECT_EQ(state_->GetCurrent(0), nullptr);
}

TEST_P(ArmAnimationTest, CrossFadeWeightsOverTheMixDuration) {
    state_->SetAnimation(0, "raise", true);
    Pose(0.5f);
    auto bend = state_->SetAnimation(0, "bend", true);
    // Set after the entry is already on the track, but before the next Update, which would drop
    // "raise" at once with a duration of 0.
    bend->mixDuration = 1.0f;
    ASSERT_NE(bend->MixingFrom(), nullptr);
    EXPECT_FLOAT_EQ(bend->MixWeight(), 0.0f);
    state_->Apply(*skeleton_);
    EXPECT_NEAR(Rotation("upper"), 45.0f, kTolerance);  // still all "raise"

    Pose(0.25f);
    EXPECT_FLOAT_EQ(bend->MixWeight(), 0.25f);
    // raise at 0.75 s: 67.5 degrees with weight 0.75; bend holds -30 with weight 0.25.
    EXPECT_NEAR(Rotation("upper"), 67.5f * 0.75f - 30.0f * 0.25f, kTolerance);
    // Only bend keys the lower arm: 90 + (-11.25) faded in by a quarter.
    EXPECT_NEAR(Rotation("lower"), 90.0f - 11.25f * 0.25f, kTolerance);

    Pose(0.5f);
    EXPECT_FLOAT_EQ(bend->MixWeight(), 0.75f);
    // The fade's clock reaches 1.25 s, past its duration of 1. "bend" has played just as long, so
    // its lower arm stands at 90 - 56.25 = 33.75.
    Pose(0.5f);  // the fade is complete: raise is gone
    EXPECT_EQ(bend->MixingFrom(), nullptr);
    EXPECT_FLOAT_EQ(bend->MixWeight(), 1.0f);
    EXPECT_NEAR(Rotation("upper"), -30.0f, kTolerance);
    EXPECT_NEAR(Rotation("lower"), 90.0f - 45.0f * 1.25f, kTolerance);
}

TEST_P(ArmAnimationTest, ZeroMixSwitchesAtOnceAndHigherTracksOverride) {
    state_->SetAnimation(0, "raise", true);
    Pose(0.5f);
    state_->SetAnimation(0, "bend", true);
    // Applied without an Update, so "raise" is still linked behind "bend" and must count for
    // nothing.
    state_->Apply(*skeleton_);
    EXPECT_NEAR(Rotation("upper"), -30.0f, kTolerance);

    state_->SetAnimation(0, "raise", true);
    state_->SetAnimation(1, "bend", true);
    Pose(0.5f);
    // Track 1 keys both arm bones, so it decides them; nothing of track 0 shows.
    EXPECT_NEAR(Rotation("upper"), -30.0f, kTolerance);
    EXPECT_NEAR(Rotation("lower"), 90.0f - 22.5f, kTolerance);
    // Colour is keyed only on track 0: it shows through.
    EXPECT_NEAR(skeleton_->FindSlot("flag")->color.g, 1.0f - 0.5f, kTolerance);
    // Track 0 kept its own time of 0.5 s under the other track, so its 45 degrees appear without
    // any time passing.
    state_->ClearTrack(1);
    Pose(0.0f);
    EXPECT_NEAR(Rotation("upper"), 45.0f, kTolerance);
    EXPECT_THROW(state_->SetAnimation(0, "missing", true), SpineArgumentError);
    // The names are valid here, so it is the index that fails: one below the first track, then one
    // past the last.
    EXPECT_THROW(state_->SetAnimation(-1, "raise", true), SpineError);
    EXPECT_THROW(state_->SetAnimation(AnimationState::kMaxTracks, "raise", true), SpineError);
}

TEST_P(ArmAnimationTest, SlotTimelines) {
    // Not looping, so that a full second holds the last keys instead of wrapping to the start.
    state_->SetAnimation(0, "raise", false);
    Pose(1.0f);
    const Slot& flag = *skeleton_->FindSlot("flag");
    EXPECT_NEAR(flag.color.r, 1.0f, kTolerance);
    EXPECT_NEAR(flag.color.g, 0.0f, kTolerance);
    EXPECT_NEAR(flag.color.a, 64.0f / 255.0f, kTolerance);
    // The deform lifts the flag's second vertex by 10, carried round with the upper arm.
    SkeletonMesh mesh;
    mesh.Build(*skeleton_);
    // The index counts over the whole mesh: eight positions come before the flag's first vertex,
    // so it changes if the fixture's earlier slots do.
    const Platform::Vector3 second = mesh.Positions()[9];
    EXPECT_NEAR(second.x, 0.0f, kTolerance);  // (110, -10) + (0, 10), turned a quarter
    EXPECT_NEAR(second.y, 110.0f, kTolerance);

    state_->SetAnimation(0, "swap", false);
    Pose(0.4f);
    EXPECT_NE(skeleton_->FindSlot("lower")->attachment, nullptr);
    EXPECT_EQ(skeleton_->DrawOrder(), (std::vector<int>{0, 1, 2, 3}));
    // The two samples, at 0.4 s and 0.6 s, lie on either side of the keys. Afterwards the lower
    // slot is empty and slot 2 has moved to the front of the order.
    Pose(0.2f);
    EXPECT_EQ(skeleton_->FindSlot("lower")->attachment, nullptr);
    EXPECT_EQ(skeleton_->DrawOrder(), (std::vector<int>{2, 0, 1, 3}));
}

INSTANTIATE_TEST_SUITE_P(BothSyntaxes, ArmAnimationTest, ::testing::Values("arm-4", "arm-3"));

}  // namespace
}  // namespace Taleweave::Player::Spine
