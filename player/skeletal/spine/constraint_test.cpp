// Transform and path constraints: bone world transforms worked out by hand for given mixes,
// modes and orders, the local values a world-space constraint leaves behind, and points along
// paths.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "player/skeletal/spine/animation_state.h"
#include "player/skeletal/spine/path_geometry.h"
#include "player/skeletal/spine/skeleton.h"
#include "player/skeletal/spine/skeleton_json.h"
#include "player/skeletal/spine/spine_error.h"
#include "player/skeletal/spine/testing/fixtures.h"

namespace Taleweave::Player::Spine {
namespace {

// Poses small skeletons through their constraints and compares the resulting world transforms with
// values worked out by hand. Most skeletons are JSON written in the test, with the constraint's
// keys spliced in; others come from the emblem fixture. A constructed skeleton is already posed,
// but after a change to local values, mixes or animation the world transforms must be updated
// before they are read. With an animation the order is Update, Apply, UpdateWorldTransform. Path
// geometry is also tested on its own, and broken documents must be refused on reading.
constexpr float kTolerance = 1e-3f;
constexpr float kSlope = 36.8698976f;  // degrees of a 4-3-5 triangle's slope

// A bone's expected world transform, with the rotation in degrees. Only the x axis is described;
// the y axis's direction and scale are not compared by these cases.
struct Pose {
    float x, y, rotation, scaleX;
};

void ExpectPose(const Bone& bone, const Pose& want, const std::string& label) {
    EXPECT_NEAR(bone.worldX, want.x, kTolerance) << label << " " << bone.data->name;
    EXPECT_NEAR(bone.worldY, want.y, kTolerance) << label << " " << bone.data->name;
    // Angles are compared as plain numbers without wrapping, so an expected 270 would not match
    // -90.
    EXPECT_NEAR(bone.WorldRotationX(), want.rotation, kTolerance) << label << " " << bone.data->name;
    EXPECT_NEAR(bone.WorldScaleX(), want.scaleX, kTolerance) << label << " " << bone.data->name;
}

// ---- transform constraints ----

TEST(TransformConstraintTest, EmblemFollowerAtGivenMixes) {
    struct Case {
        const char* label;
        float handRotation, handScaleX;
        TransformMix mix;
        Pose follower;
        float sparkX, sparkY;
    };
    // The spark sits 80 along the follower's x axis; at 45 degrees that is about 56.57 in both x
    // and y.
    const float r45 = 80.0f * std::sqrt(0.5f);
    // The hand is at (150, 200) and the follower's own place is (-150, 160). The first four mix
    // values are rotate, x, y and x scale. Moved, y half way: x goes all the way to 150, y to (160
    // + 200) / 2 = 180, and the spark to 150 + 80 = 230. Half the scale: 1 + (2 - 1) * 0.5 = 1.5,
    // so the spark lies 120 out, at -150 + 120 = -30.
    const Case cases[] = {
        // The data's own mixes: half the hand's turn.
        {"setup mixes", 90, 1, {0.5f, 0, 0, 0, 0, 0}, {-150, 160, 45, 1}, -150 + r45, 160 + r45},
        {"whole turn", 90, 1, {1, 0, 0, 0, 0, 0}, {-150, 160, 90, 1}, -150, 240},
        {"moved, y half way", 90, 1, {0, 1, 0.5f, 0, 0, 0}, {150, 180, 0, 1}, 230, 180},
        {"half the scale", 0, 2, {0, 0, 0, 0.5f, 0, 0}, {-150, 160, 0, 1.5f}, -30, 160},
        {"everything", 90, 1, {1, 1, 1, 1, 1, 1}, {150, 200, 90, 1}, 150, 280},
        {"nothing", 90, 2, {0, 0, 0, 0, 0, 0}, {-150, 160, 0, 1}, -70, 160},
    };
    const Testing::SkeletonFixture emblem = Testing::LoadFixture("emblem");
    for (const Case& c : cases) {
        // A new skeleton for each case, so the hand's values and the mixes of one case cannot
        // reach the next.
        Skeleton skeleton(emblem.data);
        skeleton.FindBone("hand")->rotation = c.handRotation;
        skeleton.FindBone("hand")->scaleX = c.handScaleX;
        // The mixes are state of the skeleton and not of its shared data, so they can be replaced
        // here. They take effect in the update that follows.
        skeleton.TransformMixes()[0] = c.mix;
        skeleton.UpdateWorldTransform();
        ExpectPose(*skeleton.FindBone("follower"), c.follower, c.label);
        // The bone below the constrained one follows it.
        EXPECT_NEAR(skeleton.FindBone("spark")->worldX, c.sparkX, kTolerance) << c.label;
        EXPECT_NEAR(skeleton.FindBone("spark")->worldY, c.sparkY, kTolerance) << c.label;
    }
}

// `constraint` completes the constraint's object, so it holds bare keys without a comma at either
// end. Both t and b hang from an unmoved root, so their local and world values start out equal,
// which lets world and local modes be compared on the same numbers.
std::string TransformSkeleton(const std::string& constraint) {
    return R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"},
        {"name": "t", "parent": "root", "x": 100, "y": 50, "rotation": 90, "scaleX": 2},
        {"name": "b", "parent": "root", "x": 10, "rotation": 10},
        {"name": "c", "parent": "b", "x": 10}],
        "transform": [{"name": "copy", "bones": ["b"], "target": "t", )" +
           constraint + "}]}";
}

TEST(TransformConstraintTest, ModesAndOffsets) {
    struct Case {
        const char* label;
        const char* keys;
        Pose b;
    };
    // b starts at (10, 0) turned 10 degrees, t is at (100, 50) turned 90 with x scale 2. Half the
    // turn: 10 + (90 - 10) * 0.5 = 50. A mix left out counts as 1, but a missing mixY follows
    // mixX. The world offset of 10 runs along the target's scaled axis, 20 upwards, so y = 70.
    // Relative modes add to the bone's own values: 10 + 100 = 110 and 10 + 90 = 100.
    const Case cases[] = {
        {"world, half the turn", R"("mixRotate": 0.5, "mixX": 0, "mixScaleX": 0, "mixShearY": 0)", {10, 0, 50, 1}},
        {"world, moved", R"("mixRotate": 0, "mixX": 1, "mixY": 0.5, "mixScaleX": 0, "mixShearY": 0)", {100, 25, 10, 1}},
        {"world, offsets", R"("rotation": 30, "x": 10, "mixScaleX": 0, "mixShearY": 0)", {100, 70, 120, 1}},
        {"world, half the scale",
         R"("mixRotate": 0, "mixX": 0, "mixScaleX": 0.5, "mixScaleY": 0, "mixShearY": 0)",
         {10, 0, 10, 1.5f}},
        {"world relative", R"("relative": true, "mixScaleX": 0, "mixShearY": 0)", {110, 50, 100, 1}},
        {"world relative scale",
         R"("relative": true, "mixRotate": 0, "mixX": 0, "mixScaleY": 0, "mixShearY": 0)",
         {10, 0, 10, 2}},
        {"local", R"("local": true, "mixRotate": 0.5, "mixY": 0, "mixScaleX": 0, "mixShearY": 0)", {100, 0, 50, 1}},
        {"local relative", R"("local": true, "relative": true, "mixScaleY": 0, "mixShearY": 0)", {110, 50, 100, 2}},
        {"local, scale offset",
         R"("local": true, "scaleX": 0.5, "mixRotate": 0, "mixX": 0, "mixScaleY": 0, "mixShearY": 0)",
         {10, 0, 10, 2.5f}},
    };
    for (const Case& k : cases) {
        Skeleton skeleton(SkeletonJson::Read(TransformSkeleton(k.keys), nullptr).value());
        skeleton.UpdateWorldTransform();
        const Bone& b = *skeleton.FindBone("b");
        ExpectPose(b, k.b, k.label);
        // The child sits 10 along the moved bone's x axis.
        const float radians = k.b.rotation * 3.14159265f / 180.0f;
        // The x scale stretches the child's distance too: at scale 1.5 it lies 15 out. This shows
        // that the bones below are updated after the constraint has moved their parent.
        EXPECT_NEAR(skeleton.FindBone("c")->worldX, k.b.x + 10 * k.b.scaleX * std::cos(radians), kTolerance) << k.label;
        EXPECT_NEAR(skeleton.FindBone("c")->worldY, k.b.y + 10 * k.b.scaleX * std::sin(radians), kTolerance) << k.label;
    }
    // 3.x names, keyed: the rotate and translate mixes rise from 0 to 1 over a second.
    const std::string older = R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"},
        {"name": "t", "parent": "root", "x": 100, "y": 50, "rotation": 90, "scaleX": 2},
        {"name": "b", "parent": "root", "x": 10, "rotation": 10}],
        "transform": [{"name": "copy", "bones": ["b"], "target": "t", "rotateMix": 0, "translateMix": 0, "scaleMix": 0,
          "shearMix": 0}],
        "animations": {"a": {"transform": {"copy": [{"rotateMix": 0, "translateMix": 0, "scaleMix": 0, "shearMix": 0},
          {"time": 1, "scaleMix": 0, "shearMix": 0}]}}}})";
    // The key at time 1 leaves out rotateMix and translateMix, which then count as 1, while the
    // first key sets both to 0.
    const auto data = SkeletonJson::Read(older, nullptr).value();
    Skeleton skeleton(data);
    // With all mixes 0 at setup, the constraint leaves b as it was.
    ExpectPose(*skeleton.FindBone("b"), {10, 0, 10, 1}, "3.x setup");
    AnimationState state(data);
    state.SetAnimation(0, "a", false);
    state.Update(0.5f);
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
    EXPECT_NEAR(skeleton.TransformMixes()[0].rotate, 0.5f, 1e-5f);
    // The single translateMix of the older form drives x and y alike.
    EXPECT_NEAR(skeleton.TransformMixes()[0].y, 0.5f, 1e-5f);
    // Half way to the target: x = 10 + 90 * 0.5 = 55, y = 25, and rotation = 10 + 80 * 0.5 = 50.
    ExpectPose(*skeleton.FindBone("b"), {55, 25, 50, 1}, "3.x keyed");
}

// A world-space constraint leaves local values behind that give the same world transform
// again, whatever the bone takes from its parent.
TEST(TransformConstraintTest, AppliedValuesGiveTheWorldTransformBack) {
    for (const char* inherit :
         {"normal", "onlyTranslation", "noRotationOrReflection", "noScale", "noScaleOrReflection"}) {
        // The parent is turned, sheared, unevenly scaled and mirrored by its negative y scale, so
        // that the ways of inheriting give different results. The constraint names no mixes, so b
        // takes the target's whole transform.
        const std::string json = std::string(R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"},
            {"name": "p", "parent": "root", "x": 7, "rotation": 30, "scaleX": 2, "scaleY": -1.5, "shearY": 10},
            {"name": "b", "parent": "p", "x": 5, "y": 3, "inherit": ")") +
                                 inherit + R"("},
            {"name": "t", "parent": "root", "x": 40, "y": -20, "rotation": 70, "scaleX": 1.5, "scaleY": 0.5, "shearY": 20}],
            "transform": [{"name": "copy", "bones": ["b"], "target": "t"}]})";
        const auto data = SkeletonJson::Read(json, nullptr).value();
        Skeleton constrained(data);
        const Bone& b = *constrained.FindBone("b");
        const Bone& t = *constrained.FindBone("t");
        // The matrix and position are compared number by number, since rotation and scale alone
        // would not show shear or mirroring.
        const float moved[6] = {b.a, b.b, b.c, b.d, b.worldX, b.worldY};
        const float target[6] = {t.a, t.b, t.c, t.d, t.worldX, t.worldY};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(moved[i], target[i], kTolerance) << inherit << " " << i;

        Skeleton plain(data);
        // With its mixes at 0 the constraint does nothing in this second skeleton, so whatever it
        // shows comes from the local values alone.
        plain.TransformMixes()[0] = {0, 0, 0, 0, 0, 0};
        // The cast limits the assignment to the local values, leaving the rest of the bone, such
        // as its world transform, to be worked out by the update.
        static_cast<BoneLocal&>(*plain.FindBone("b")) = b.applied;
        plain.UpdateWorldTransform();
        const Bone& again = *plain.FindBone("b");
        const float rebuilt[6] = {again.a, again.b, again.c, again.d, again.worldX, again.worldY};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(rebuilt[i], moved[i], kTolerance) << inherit << " " << i;
    }
}

// Constraints apply by their order across kinds: a copy of a bone's turn sees the IK's turn
// only when the IK comes first.
TEST(TransformConstraintTest, OrderAcrossKinds) {
    // The goal is straight above the arm, so the IK turns the arm from 0 to 90 degrees. If the
    // copy runs first, it still sees 0. The lists stand in the same place in both documents, so
    // only the order numbers can make the difference.
    for (const auto& [ikOrder, copyOrder, expected] : {std::tuple{0, 1, 90.0f}, std::tuple{1, 0, 0.0f}}) {
        const std::string json =
            R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"},
            {"name": "arm", "parent": "root", "length": 100}, {"name": "copy", "parent": "root", "y": 50, "length": 100},
            {"name": "goal", "parent": "root", "y": 100}],
            "ik": [{"name": "reach", "order": )" +
            std::to_string(ikOrder) +
            R"(, "bones": ["arm"], "target": "goal"}],
            "transform": [{"name": "turn", "order": )" +
            std::to_string(copyOrder) +
            R"(, "bones": ["copy"], "target": "arm", "mixX": 0, "mixScaleX": 0, "mixShearY": 0}]})";
        Skeleton skeleton(SkeletonJson::Read(json, nullptr).value());
        EXPECT_NEAR(skeleton.FindBone("arm")->WorldRotationX(), 90.0f, kTolerance);
        EXPECT_NEAR(skeleton.FindBone("copy")->WorldRotationX(), expected, kTolerance) << "IK order " << ikOrder;
    }
}

// ---- path constraints ----

// The emblem's V: (-120, 0) -> (0, -90) -> (120, 0), with three beads of lengths 20, 40, 60.
std::string PathSkeleton(const std::string& constraint) {
    // The points come in threes of handle, point, handle, so the path itself passes through the
    // second, fifth and eighth. The handles lie at thirds of straight arms, which makes distance
    // and curve parameter run evenly together. "lengths" are running totals: 150 at the corner,
    // 300 at the end.
    return R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"},
        {"name": "b1", "parent": "root", "length": 20}, {"name": "b2", "parent": "root", "length": 40},
        {"name": "b3", "parent": "root", "length": 60}],
        "slots": [{"name": "rail", "bone": "root", "attachment": "rail"}],
        "path": [{"name": "string", "bones": ["b1", "b2", "b3"], "target": "rail", )" +
           constraint + R"(}],
        "skins": [{"name": "default", "attachments": {"rail": {"rail": {"type": "path", "lengths": [150, 300],
          "vertexCount": 9, "vertices": [-160, 30, -120, 0, -80, -30, -40, -60, 0, -90, 40, -60, 80, -30, 120, 0, 160, 30]}}}}]})";
}

TEST(PathConstraintTest, BonesAlongThePath) {
    struct Case {
        const char* label;
        const char* keys;
        Pose bones[3];
    };
    const float down = -kSlope;
    const float up = kSlope;
    // Position 30 is (-120 + 24, -18) = (-96, -18). Length spacing adds the bone's length: 30 + 20
    // + 10 = 60, then 60 + 40 + 10 = 110. Percent spacing of 0.1 is 30 of the 300. Proportional
    // gaps are 15 and 30, as the lengths 20 and 40. Chain bones aim at the next one: from (-8,
    // -84) to (8, -84) is 0 degrees and 16 long, so chain scale gives 16 / 20 = 0.8.
    const Case cases[] = {
        {"fixed position, length spacing",
         R"("positionMode": "fixed", "position": 30, "spacing": 10)",
         {{-96, -18, down, 1}, {-72, -36, down, 1}, {-32, -66, down, 1}}},
        {"percent position, fixed spacing",
         R"("position": 0.1, "spacingMode": "fixed", "spacing": 40)",
         {{-96, -18, down, 1}, {-64, -42, down, 1}, {-32, -66, down, 1}}},
        {"percent spacing",
         R"("position": 0.1, "spacingMode": "percent", "spacing": 0.1)",
         {{-96, -18, down, 1}, {-72, -36, down, 1}, {-48, -54, down, 1}}},
        {"proportional spacing",
         R"("positionMode": "fixed", "position": 100, "spacingMode": "proportional", "spacing": 0.1)",
         {{-40, -60, down, 1}, {-28, -69, down, 1}, {-4, -87, down, 1}}},
        {"round the corner",
         R"("positionMode": "fixed", "position": 140, "spacingMode": "fixed", "spacing": 20)",
         {{-8, -84, down, 1}, {8, -84, up, 1}, {24, -72, up, 1}}},
        {"past the end",
         R"("positionMode": "fixed", "position": 290, "spacingMode": "fixed", "spacing": 20)",
         {{112, -6, up, 1}, {128, 6, up, 1}, {144, 18, up, 1}}},
        {"before the start",
         R"("positionMode": "fixed", "position": -20, "spacingMode": "fixed", "spacing": 10)",
         {{-136, 12, down, 1}, {-128, 6, down, 1}, {-120, 0, down, 1}}},
        {"rotation offset",
         R"("positionMode": "fixed", "position": 30, "spacing": 10, "rotation": 90)",
         {{-96, -18, 90 + down, 1}, {-72, -36, 90 + down, 1}, {-32, -66, 90 + down, 1}}},
        {"half mixed",
         R"("positionMode": "fixed", "position": 30, "spacing": 10, "mixRotate": 0.5, "mixX": 0.5)",
         {{-48, -9, down / 2, 1}, {-36, -18, down / 2, 1}, {-16, -33, down / 2, 1}}},
        {"chain",
         R"("positionMode": "fixed", "position": 140, "rotateMode": "chain")",
         {{-8, -84, 0, 1}, {8, -84, up, 1}, {40, -60, up, 1}}},
        {"chain scale",
         R"("positionMode": "fixed", "position": 140, "rotateMode": "chainScale")",
         {{-8, -84, 0, 0.8f}, {8, -84, up, 1}, {40, -60, up, 1}}},
    };
    for (const Case& c : cases) {
        Skeleton skeleton(SkeletonJson::Read(PathSkeleton(c.keys), nullptr).value());
        skeleton.UpdateWorldTransform();
        for (int i = 0; i < 3; ++i) ExpectPose(*skeleton.FindBone("b" + std::to_string(i + 1)), c.bones[i], c.label);
    }
}

TEST(PathConstraintTest, EmblemBeadsFollowTheKeyedPosition) {
    const Testing::SkeletonFixture emblem = Testing::LoadFixture("emblem");
    Skeleton skeleton(emblem.data);
    // 10 % of 300, then 50 apart.
    const Pose setup[4] = {
        {-96, -18, -kSlope, 1}, {-56, -48, -kSlope, 1}, {-16, -78, -kSlope, 1}, {24, -72, kSlope, 1}};
    for (int i = 0; i < 4; ++i) ExpectPose(*skeleton.FindBone("bead" + std::to_string(i + 1)), setup[i], "setup");

    AnimationState state(emblem.data);
    state.SetAnimation(0, "idle", true);
    state.Update(1.0f);
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
    // Half way from 10 % to 40 %: 75 along.
    EXPECT_NEAR(skeleton.PathStates()[0].position, 0.25f, 1e-5f);
    // 0.25 * 300 = 75 is half way down the first arm. The fourth bead, 150 further on, is at 225,
    // half way up the second.
    ExpectPose(*skeleton.FindBone("bead1"), {-60, -45, -kSlope, 1}, "keyed");
    ExpectPose(*skeleton.FindBone("bead4"), {60, -45, kSlope, 1}, "keyed");
    // The hand at 60 degrees, the follower half of it.
    EXPECT_NEAR(skeleton.FindBone("hand")->WorldRotationX(), 60.0f, kTolerance);
    EXPECT_NEAR(skeleton.FindBone("follower")->WorldRotationX(), 30.0f, kTolerance);
}

TEST(PathConstraintTest, NothingWithoutAPath) {
    // The slot shows no path: the bones keep their own pose.
    std::string json = PathSkeleton(R"("positionMode": "fixed", "position": 30)");
    // 20 is the length of the text being replaced and must be changed with it. The slot's entry is
    // the only match, as the skin has "attachments". If the text were not found, replace would
    // throw. A harmless colour key takes its place so that the document stays valid.
    json.replace(json.find(R"("attachment": "rail")"), 20, R"("color": "ffffffff")");
    Skeleton skeleton(SkeletonJson::Read(json, nullptr).value());
    ExpectPose(*skeleton.FindBone("b2"), {0, 0, 0, 1}, "no path");
}

TEST(PathGeometryTest, SpeedClosingAndEnds) {
    // A straight curve from (0, 0) to (100, 0) whose handles sit near its start.
    const float uneven[] = {-10, 0, 0, 0, 10, 0, 20, 0, 100, 0, 110, 0};
    PathGeometry geometry;
    // Six points of an open path make one curve from the second point to the fifth; the outer two
    // are handles of ends that have no neighbour.
    geometry.Set(uneven, 6, false, false, {100});
    EXPECT_FLOAT_EQ(geometry.Length(), 100.0f);
    // Without constant speed the distance is the curve's parameter: at t = 0.5,
    // x = 3 * 0.25 * 0.5 * 10 + 3 * 0.5 * 0.25 * 20 + 0.125 * 100.
    EXPECT_NEAR(geometry.At(50).x, 23.75f, kTolerance);
    // The same points at constant speed: half the length must now be half way, although the
    // parameter's midpoint is at 23.75. The tolerance of 0.5 below leaves room for measuring the
    // curve in steps.
    geometry.Set(uneven, 6, false, true, {100});
    EXPECT_NEAR(geometry.Length(), 100.0f, kTolerance);
    EXPECT_NEAR(geometry.At(50).x, 50.0f, 0.5f);
    EXPECT_NEAR(geometry.At(150).x, 150.0f, kTolerance);  // straight on past the end
    EXPECT_NEAR(geometry.At(-5).x, -5.0f, kTolerance);

    // A closed square of side 100, handles at thirds, counter-clockwise from (0, 0).
    const float square[] = {0,   33.333333f, 0,   0,   33.333333f, 0,   66.666667f, 0,   100, 0,   100, 33.333333f,
                            100, 66.666667f, 100, 100, 66.666667f, 100, 33.333333f, 100, 0,   100, 0,   66.666667f};
    // Closed, so the last point joins the first: twelve points give four curves instead of three.
    // No lengths are supplied, so the 400 has to be measured from the curves.
    geometry.Set(square, 12, true, true, {});
    ASSERT_EQ(geometry.CurveCount(), 4);
    EXPECT_NEAR(geometry.Length(), 400.0f, 1e-2f);
    // A closed path wraps where an open one runs straight on: 450 - 400 = 50 lies on the bottom
    // side.
    const PathPoint wrapped = geometry.At(450);
    EXPECT_NEAR(wrapped.x, 50.0f, 1e-2f);
    EXPECT_NEAR(wrapped.y, 0.0f, 1e-2f);
    // -50 wraps to 350, half way down the left side from (0, 100) to (0, 0). The direction there
    // is straight down, in radians.
    const PathPoint before = geometry.At(-50);
    EXPECT_NEAR(before.x, 0.0f, 1e-2f);
    EXPECT_NEAR(before.y, 50.0f, 1e-2f);
    EXPECT_NEAR(before.angle, -3.14159265f / 2.0f, 1e-4f);

    // Fewer than two points: no curve, the one point.
    const float single[] = {1, 2, 3, 4, 5, 6};
    // Three points are one path point, (3, 4), with its two handles. There is nothing to travel
    // along, so a distance of 10 still gives that point.
    geometry.Set(single, 3, false, true, {});
    EXPECT_EQ(geometry.CurveCount(), 0);
    EXPECT_FLOAT_EQ(geometry.At(10).x, 3.0f);
}

TEST(ConstraintJsonTest, BrokenConstraintsAreRefused) {
    const std::string head =
        R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"}, {"name": "a", "parent": "root"}],
        "slots": [{"name": "s", "bone": "root"}], )";
    // The head leaves its object open and each tail closes it, so a tail adds one section to an
    // otherwise plain document. The tails cover names that do not exist, an empty bone list, a
    // bone that is its own target, unknown modes, a path whose two points do not fill a group of
    // three, and animations keying a constraint that is not there.
    const std::string cases[] = {
        R"("transform": [{"name": "t", "bones": ["a"], "target": "nope"}]})",
        R"("transform": [{"name": "t", "bones": ["ghost"], "target": "root"}]})",
        R"("transform": [{"name": "t", "bones": [], "target": "root"}]})",
        R"("transform": [{"name": "t", "bones": ["a"], "target": "a"}]})",
        R"("path": [{"name": "p", "bones": ["a"], "target": "no slot"}]})",
        R"("path": [{"name": "p", "bones": ["a"], "target": "s", "rotateMode": "spin"}]})",
        R"("path": [{"name": "p", "bones": ["a"], "target": "s", "spacingMode": "wide"}]})",
        R"("skins": [{"name": "default", "attachments": {"s": {"p": {"type": "path", "vertexCount": 2, "vertices": [0, 0, 1, 1]}}}}]})",
        R"("animations": {"a": {"transform": {"ghost": [{}]}}}})",
        R"("animations": {"a": {"path": {"ghost": {"position": [{}]}}}}})",
    };
    for (const std::string& tail : cases) {
        // The tail is printed as the label, since it alone tells the cases apart.
        EXPECT_FALSE(SkeletonJson::Read(head + tail, nullptr)) << tail;
    }
}

}  // namespace
}  // namespace Taleweave::Player::Spine
