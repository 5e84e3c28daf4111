/*
 * Checks the skeletal runtime by building small skeletons and comparing the numbers that come out.
 * Apart from the ArmTest fixtures, which are loaded from files, the documents are written inline
 * as JSON and read by SkeletonJson::Read. The data goes into a Skeleton, is posed by
 * UpdateWorldTransform, an AnimationState or a skin change, and is read back as bone matrices,
 * constraint states, attachments or a built SkeletonMesh. The SkeletonJson tests stop earlier, at
 * what the reader returns: the data, or a refusal with its error. Where an animation plays, the
 * order is Update, Apply, UpdateWorldTransform, since each step works on what the one before it
 * left.
 */
#include "player/skeletal/spine/skeleton.h"

#include <gtest/gtest.h>

#include <string>

#include "player/skeletal/spine/animation_state.h"
#include "player/skeletal/spine/skeleton_json.h"
#include "player/skeletal/spine/skeleton_mesh.h"
#include "player/skeletal/spine/spine_error.h"
#include "player/skeletal/spine/testing/fixtures.h"

namespace Taleweave::Player::Spine {
namespace {

// Allowance for float rounding in matrices, positions and colours; the IK angles further down, in
// degrees, get a wider 1e-2.
constexpr float kTolerance = 1e-4f;

// `inherit` is a mode name, or the keys of the older flags when it starts with a quote.
std::string TwoBones(const std::string& parent, const std::string& inherit) {
    // front() needs a non-empty string. The name noScale becomes "transform": "noScale", while a
    // text that already starts with a quote is spliced in unchanged and can therefore hold several
    // keys.
    const std::string mode = inherit.front() == '"' ? inherit : R"("transform": ")" + inherit + R"(")";
    // The parent is listed first, which puts the child at index 1, where the test looks for it.
    // The child has no rotation or scale of its own, so its matrix shows purely what it takes from
    // the parent.
    return R"({"skeleton": {"spine": "3.4.02"}, "bones": [{"name": "p", )" + parent +
           R"(}, {"name": "c", "parent": "p", "x": 10, )" + mode + "}]}";
}

// One row of the table below. The matrix reads [a b; c d]: (a, c) is the child's x axis in world
// space and (b, d) its y axis.
struct InheritCase {
    const char* label;
    const char* parent;  // the parent bone's transform keys
    const char* inherit;
    float a, b, c, d;  // expected world matrix of the child
    float worldX, worldY;
};

class InheritTest : public ::testing::TestWithParam<InheritCase> {};

// The child's origin goes through the parent's full matrix whatever the mode: (10, 0) through [0
// -2; 2 0] gives (0, 20), and through the mirror (-10, 0). The mode alters just the axes. For
// noScaleOrReflection under the mirror, the x axis stays (-1, 0) and the y axis becomes its
// quarter turn (0, -1), so the determinant goes from -1 to 1.
TEST_P(InheritTest, ChildWorldTransform) {
    const InheritCase& k = GetParam();
    Skeleton skeleton(SkeletonJson::Read(TwoBones(k.parent, k.inherit), nullptr).value());
    skeleton.UpdateWorldTransform();
    const Bone& child = skeleton.Bones()[1];
    EXPECT_NEAR(child.a, k.a, kTolerance);
    EXPECT_NEAR(child.b, k.b, kTolerance);
    EXPECT_NEAR(child.c, k.c, kTolerance);
    EXPECT_NEAR(child.d, k.d, kTolerance);
    EXPECT_NEAR(child.worldX, k.worldX, kTolerance);
    EXPECT_NEAR(child.worldY, k.worldY, kTolerance);
}

// The parent turned a quarter and doubled: [0 -2; 2 0]; the child sits at (10, 0) in it.
// The mirrored parent: [-1 0; 0 1].
INSTANTIATE_TEST_SUITE_P(
    EachMode, InheritTest,
    ::testing::Values(
        InheritCase{"normal", R"("rotation": 90, "scaleX": 2, "scaleY": 2)", "normal", 0, -2, 2, 0, 0, 20},
        InheritCase{"only_translation", R"("rotation": 90, "scaleX": 2, "scaleY": 2)", "onlyTranslation", 1, 0, 0, 1, 0,
                    20},
        InheritCase{"no_rotation", R"("rotation": 90, "scaleX": 2, "scaleY": 2)", "noRotationOrReflection", 2, 0, 0, 2,
                    0, 20},
        InheritCase{"no_scale", R"("rotation": 90, "scaleX": 2, "scaleY": 2)", "noScale", 0, -1, 1, 0, 0, 20},
        InheritCase{"no_scale_or_reflection", R"("rotation": 90, "scaleX": 2, "scaleY": 2)", "noScaleOrReflection", 0,
                    -1, 1, 0, 0, 20},
        InheritCase{"flags_no_rotation_or_scale", R"("rotation": 90, "scaleX": 2, "scaleY": 2)",
                    R"("inheritRotation": false, "inheritScale": false)", 1, 0, 0, 1, 0, 20},
        InheritCase{"flags_no_scale", R"("rotation": 90, "scaleX": 2, "scaleY": 2)", R"("inheritScale": false)", 0, -1,
                    1, 0, 0, 20},
        InheritCase{"mirrored_normal", R"("scaleX": -1)", "normal", -1, 0, 0, 1, -10, 0},
        InheritCase{"mirrored_no_rotation", R"("scaleX": -1)", "noRotationOrReflection", 1, 0, 0, 1, -10, 0},
        InheritCase{"mirrored_no_scale", R"("scaleX": -1)", "noScale", -1, 0, 0, 1, -10, 0},
        InheritCase{"mirrored_no_scale_or_reflection", R"("scaleX": -1)", "noScaleOrReflection", -1, 0, 0, -1, -10, 0}),
    [](const ::testing::TestParamInfo<InheritCase>& p) { return p.param.label; });

TEST(SkeletonTest, LocalShearAndScale) {
    // Shear turns the y axis alone: shearY 45 with scale (1, 2) gives the y axis 2 (cos 135, sin 135).
    Skeleton skeleton(
        SkeletonJson::Read(
            R"({"skeleton": {"spine": "4.0.1"}, "bones": [{"name": "p", "x": 3, "y": 4, "scaleY": 2, "shearY": 45}]})",
            nullptr)
            .value());
    // Read straight after construction, so the constructor has to leave the world transforms ready
    // without a call to UpdateWorldTransform. The bone has no parent, so its world matrix is its
    // local one.
    const Bone& bone = skeleton.Bones()[0];
    EXPECT_NEAR(bone.a, 1.0f, kTolerance);
    EXPECT_NEAR(bone.c, 0.0f, kTolerance);
    EXPECT_NEAR(bone.b, -1.41421356f, kTolerance);
    EXPECT_NEAR(bone.d, 1.41421356f, kTolerance);
    EXPECT_NEAR(bone.worldX, 3.0f, kTolerance);
    EXPECT_NEAR(bone.worldY, 4.0f, kTolerance);
}

// The angles follow from the lengths 100 and 50. For the target (100, 50), an upper bone at 0
// degrees ends at (100, 0) and the lower points straight up; bent the other way, the upper ends at
// (60, 80) and the lower adds (40, -30). A target at 300 is beyond the reach of 150, so both bones
// lie along the line to it. With one bone constrained, the lower rides along: 90 + 30 = 120. Half
// the mix covers half the turn: 30 + (90 - 30) x 0.5 = 60.
TEST(SkeletonTest, IkConstraintsReachTheirTarget) {
    struct Case {
        const char* label;
        const char* bones;  // the constraint's bone list
        float tx, ty;       // the target bone's position
        const char* extra;  // further constraint keys
        float upper;        // expected world rotation of the upper bone
        float lower;        // and of the lower one
    };
    // The upper bone (length 100) starts turned 30 degrees, the lower (length 50) at its end.
    const Case cases[] = {
        {"two bones", R"(["upper", "lower"])", 100, 50, "", 0.0f, 90.0f},
        {"two bones bent the other way", R"(["upper", "lower"])", 100, 50, R"(, "bendPositive": false)", 53.1301f,
         -36.8699f},
        {"out of reach: straight", R"(["upper", "lower"])", 300, 0, "", 0.0f, 0.0f},
        {"one bone", R"(["upper"])", 0, 100, "", 90.0f, 120.0f},
        {"one bone half mixed", R"(["upper"])", 0, 100, R"(, "mix": 0.5)", 60.0f, 90.0f},
        {"no mix", R"(["upper", "lower"])", 100, 50, R"(, "mix": 0)", 30.0f, 60.0f},
    };
    for (const Case& c : cases) {
        // The target hangs from the root at the origin, so tx and ty are also its world position.
        // `extra` brings its own leading comma, so that the constraint stays valid JSON when there
        // is nothing to add.
        const std::string json = R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"},
            {"name": "upper", "parent": "root", "length": 100, "rotation": 30},
            {"name": "lower", "parent": "upper", "length": 50, "x": 100, "rotation": 30},
            {"name": "target", "parent": "root", "x": )" +
                                 std::to_string(c.tx) + R"(, "y": )" + std::to_string(c.ty) +
                                 R"(}], "ik": [{"name": "reach", "bones": )" + c.bones + R"(, "target": "target")" +
                                 c.extra + "}]}";
        Skeleton skeleton(SkeletonJson::Read(json, nullptr).value());
        skeleton.UpdateWorldTransform();
        skeleton.UpdateWorldTransform();  // the same pose again: the turn is not added twice
        EXPECT_NEAR(skeleton.FindBone("upper")->WorldRotationX(), c.upper, 1e-2f) << c.label;
        EXPECT_NEAR(skeleton.FindBone("lower")->WorldRotationX(), c.lower, 1e-2f) << c.label;
        EXPECT_FLOAT_EQ(skeleton.FindBone("upper")->rotation, 30.0f) << c.label;  // the local pose stays
    }
    // Keyed: the mix rises from 0 to 1 over a second, the bend turns over at 1 s.
    const auto keyed = SkeletonJson::Read(R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"},
        {"name": "upper", "parent": "root", "length": 100, "rotation": 30},
        {"name": "lower", "parent": "upper", "length": 50, "x": 100, "rotation": 30},
        {"name": "target", "parent": "root", "x": 100, "y": 50}],
        "ik": [{"name": "reach", "bones": ["upper", "lower"], "target": "target"}],
        "animations": {"a": {"ik": {"reach": [{"mix": 0}, {"time": 1, "bendPositive": false}]}}}})",
                                          nullptr)
                           .value();
    Skeleton skeleton(keyed);
    AnimationState state(keyed);
    state.SetAnimation(0, "a", false);
    state.Update(0.5f);
    state.Apply(skeleton);
    // The keyed mix reaches the bones when the constraint is solved here, so the world rotation is
    // read after this call.
    skeleton.UpdateWorldTransform();
    EXPECT_NEAR(skeleton.IkStates()[0].mix, 0.5f, 1e-4f);
    // Half the mix takes the upper bone half way from 30 degrees to the solved 0. With the other
    // bend it would be near 41.6, so the angle also shows that the bend has not turned over yet.
    EXPECT_NEAR(skeleton.FindBone("upper")->WorldRotationX(), 15.0f, 1e-2f);
    // Reaches 1 s, the last key. It names no mix and so gets 1, which brings the bone fully to the
    // other solution.
    state.Update(0.5f);
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
    EXPECT_FALSE(skeleton.IkStates()[0].bendPositive);
    EXPECT_NEAR(skeleton.FindBone("upper")->WorldRotationX(), 53.1301f, 1e-2f);
    state.ClearTracks();
    // No track is left to play, yet this call still has work: what earlier keys set on the
    // constraint has to be undone.
    state.Apply(skeleton);
    EXPECT_TRUE(skeleton.IkStates()[0].bendPositive);  // back to the setup values

    // The loop closes each document with "]}". Bones "a" and "b" are both children of the root, so
    // they form no parent and child chain for a two-bone constraint; the second case names an
    // unknown target and the third has no bones.
    const std::string head =
        R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"}, {"name": "a", "parent": "root"},
        {"name": "b", "parent": "root"}], "ik": [)";
    for (const char* broken : {R"({"bones": ["a", "b"], "target": "root"})", R"({"bones": ["a"], "target": "nope"})",
                               R"({"bones": [], "target": "root"})"}) {
        EXPECT_FALSE(SkeletonJson::Read(head + broken + "]}", nullptr)) << broken;
    }
}

// The parameter is the fixture's name, so the same expectations run on both document syntaxes;
// where the two atlases differ, the test asks GetParam().
class ArmTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ArmTest, SetupPoseMeshAndBounds) {
    const Testing::SkeletonFixture arm = Testing::LoadArm(GetParam());
    Skeleton skeleton(arm.data);
    const Bone& lower = *skeleton.FindBone("lower");
    EXPECT_NEAR(lower.worldX, 100.0f, kTolerance);
    EXPECT_NEAR(lower.worldY, 0.0f, kTolerance);
    EXPECT_NEAR(lower.WorldRotationX(), 90.0f, kTolerance);

    SkeletonMesh mesh;
    mesh.Build(skeleton);
    // Upper arm, lower arm and flag; the badge has no picture without a skin.
    ASSERT_EQ(mesh.Positions().size(), 12u);
    // A region gives its corners as bottom left, top left, top right, bottom right in its own
    // frame. The lower arm's bottom left is (0, -5) in the bone; turned 90 degrees it is (5, 0),
    // and moved to the bone's origin (100, 0) it is (105, 0).
    const float expected[12][2] = {{0, -10},  {0, 10},    {100, 10}, {100, -10},  // upper, page 0
                                   {105, 0},  {95, 0},    {95, 50},  {105, 50},   // lower, page 1
                                   {90, -10}, {110, -10}, {115, 10}, {90, 10}};   // flag, weighted
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_NEAR(mesh.Positions()[i].x, expected[i][0], kTolerance) << i;
        EXPECT_NEAR(mesh.Positions()[i].y, expected[i][1], kTolerance) << i;
    }
    // Lower arm and flag follow each other on page 1 and agree in blend mode and tint, so they
    // share a batch of 6 + 6 indices. A wrong count has to stop the test, as the lines below index
    // the batches.
    ASSERT_EQ(mesh.Batches().size(), 2u);
    EXPECT_EQ(mesh.Batches()[0].page, 0);
    EXPECT_EQ(mesh.Batches()[0].indexCount, 6);
    EXPECT_EQ(mesh.Batches()[1].page, 1);
    EXPECT_EQ(mesh.Batches()[1].indexCount, 12);
    // The lower arm is stored a quarter turn round: its bottom-left corner samples the
    // footprint's bottom-right (v counted from the page's bottom here).
    EXPECT_NEAR(mesh.UVs()[4].x, 10.0f / 64.0f, kTolerance);
    // The atlas measures from the page's top, so 50 pixels down a 64-pixel page becomes 1 - 50/64
    // = 0.21875.
    EXPECT_NEAR(mesh.UVs()[4].y, 1.0f - 50.0f / 64.0f, kTolerance);
    EXPECT_NEAR(mesh.UVs()[6].x, 0.0f, kTolerance);
    EXPECT_NEAR(mesh.UVs()[6].y, 1.0f, kTolerance);
    // The flag's mesh coordinates map onto its region (20..40 across the 64-pixel page).
    EXPECT_NEAR(mesh.UVs()[9].x, 40.0f / 64.0f, kTolerance);
    // Different slots set the edges: the upper arm x = 0, the flag x = 115 and the lower arm y =
    // 50.
    const Platform::Bounds bounds = mesh.LocalBounds();
    EXPECT_NEAR(bounds.Min().x, 0.0f, kTolerance);
    EXPECT_NEAR(bounds.Max().x, 115.0f, kTolerance);
    EXPECT_NEAR(bounds.Min().y, -10.0f, kTolerance);
    EXPECT_NEAR(bounds.Max().y, 50.0f, kTolerance);
    // The flag slot's half alpha, premultiplied only where the atlas says the page is.
    const Platform::Color flag = mesh.Colors()[8];
    // Vertex 8 is the flag's first, after four for each arm bone's region. Its alpha is 128/255 =
    // 0.502; the premultiplied page scales full red to 1 x 0.502, the straight one keeps 1.
    EXPECT_NEAR(flag.a, 128.0f / 255.0f, kTolerance);
    EXPECT_NEAR(flag.r, GetParam() == "arm-4" ? 128.0f / 255.0f : 1.0f, kTolerance);
    EXPECT_EQ(mesh.Batches()[1].premultiplied, GetParam() == "arm-4");
}

TEST_P(ArmTest, SkinsFallBackToTheDefaultSkin) {
    const Testing::SkeletonFixture arm = Testing::LoadArm(GetParam());
    Skeleton skeleton(arm.data);
    // Held by reference across the skin changes, so each check sees the slot as it is at that
    // moment and not a copy.
    Slot& badge = *skeleton.FindSlot("badge");
    Slot& lower = *skeleton.FindSlot("lower");
    EXPECT_EQ(badge.attachment, nullptr);

    skeleton.SetSkin("red");
    ASSERT_NE(badge.attachment, nullptr);
    // static_cast checks nothing at run time; it holds because the fixture's badge and lower arm
    // pictures are region attachments.
    EXPECT_EQ(static_cast<const RegionAttachment*>(badge.attachment)->path, "badge-red");
    // "red" has no lower arm: the default skin's stays.
    EXPECT_EQ(static_cast<const RegionAttachment*>(lower.attachment)->path, "lower");

    // Switching swaps what the old skin supplied; the default skin's lower arm stays until
    // the slots return to the setup pose, which then takes the new skin's.
    skeleton.SetSkin("blue");
    EXPECT_EQ(static_cast<const RegionAttachment*>(badge.attachment)->path, "badge-blue");
    EXPECT_EQ(static_cast<const RegionAttachment*>(lower.attachment)->path, "lower");
    skeleton.SetSlotsToSetupPose();
    EXPECT_EQ(static_cast<const RegionAttachment*>(lower.attachment)->path, "lower-blue");

    // A refused name leaves the current skin as it was, which the last line confirms.
    EXPECT_THROW(skeleton.SetSkin("green"), SpineArgumentError);
    EXPECT_THROW(skeleton.SetSkin(""), SpineArgumentError);
    EXPECT_EQ(skeleton.CurrentSkin()->Name(), "blue");
}

// Runs every ArmTest once per name; each name needs an .atlas and a .json file in the fixture
// directory.
INSTANTIATE_TEST_SUITE_P(BothSyntaxes, ArmTest, ::testing::Values("arm-4", "arm-3"));

// Major versions 3 and 4 are read; 2 and 5 are refused, as is a header that names no version at
// all.
TEST(SkeletonJsonTest, VersionCheck) {
    auto read = [](const std::string& skeleton) {
        return SkeletonJson::Read(R"({"skeleton": )" + skeleton + R"(, "bones": [{"name": "root"}]})", nullptr);
    };
    EXPECT_EQ(read(R"({"spine": "3.8.99"})").value()->majorVersion, 3);
    EXPECT_EQ(read(R"({"spine": "4.2.43"})").value()->majorVersion, 4);
    for (const char* refused : {R"({"spine": "2.1.27"})", R"({"spine": "5.0.1"})", R"({"spine": ""})", R"({})"}) {
        const auto result = read(refused);
        EXPECT_FALSE(result) << refused << " was accepted";
        // The message has to mention the version, so that a refusal for some other reason does not
        // pass here.
        EXPECT_NE(result.error().find("version"), std::string::npos) << result.error();
    }
}

TEST(SkeletonJsonTest, BrokenDocumentsAreRefused) {
    // The atlas holds one region, "r". The linked mesh below names it as its path, so its picture
    // can be found and the missing parent "none" is what stops it.
    const std::shared_ptr<const Atlas> atlas =
        std::make_shared<Atlas>(Atlas::Parse("p.png\nsize: 4, 4\nr\nbounds: 0, 0, 4, 4\n").value());
    const std::string head = R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"}], )";
    // Besides text that is no JSON or no object, the cases include a slot on an unknown bone, a
    // picture the atlas does not have, keys that go back from 1 s to 0.5 s, and a timeline for an
    // unknown bone.
    const std::string cases[] = {
        "not json",
        "[1, 2]",
        head + R"("slots": [{"name": "s", "bone": "missing"}]})",
        head +
            R"("slots": [{"name": "s", "bone": "root"}], "skins": [{"name": "default", "attachments": {"s": {"a": {"path": "nope"}}}}]})",
        head +
            R"("slots": [{"name": "s", "bone": "root"}], "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "uvs": [0, 0, 1, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 1, 1]}}}}]})",
        head +
            R"("slots": [{"name": "s", "bone": "root"}], "skins": [{"name": "default", "attachments": {"s": {"l": {"type": "linkedmesh", "parent": "none", "path": "r"}}}}]})",
        head + R"("animations": {"a": {"bones": {"root": {"rotate": [{"time": 1}, {"time": 0.5}]}}}}})",
        head + R"("animations": {"a": {"bones": {"ghost": {"rotate": [{"time": 1}]}}}}})",
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(SkeletonJson::Read(text, atlas)) << text;
    }
}

// What a document holds that the runtime neither plays nor draws is named, each kind once,
// in the order first met; the rest of the document is read as usual.
TEST(SkeletonJsonTest, WhatCannotBePlayedIsNamed) {
    const auto data =
        SkeletonJson::Read(
            R"({"skeleton": {"spine": "4.2.0"}, "bones": [{"name": "root"}, {"name": "cape", "parent": "root", "skin": true}],
            "slots": [{"name": "s", "bone": "root", "attachment": "m"}],
            "physics": [{"name": "sway", "bone": "cape"}],
            "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1],
              "triangles": [0, 1, 2], "vertices": [0, 0, 4, 0, 4, 4], "sequence": {"count": 3}}}}}],
            "animations": {"a": {
              "bones": {"cape": {"inherit": [{"inherit": "noScale"}], "rotate": [{"value": 5}]}},
              "slots": {"s": {"glow": [{}]}},
              "attachments": {"default": {"s": {"m": {"sequence": [{}], "deform": [{}]}}}},
              "physics": {"sway": {"mix": [{}]}}}}})",
            nullptr)
            .value();
    // The order is the reader's, not that of the text: "physics" stands before "skins" in the
    // document, yet the sequence attachment is listed ahead of the physics constraint. The
    // comparison is exact, so reading the sections in another order changes this list.
    const std::vector<std::string> expected = {"bones bound to skins (always shown)",
                                               "sequence attachments (the first picture is shown)",
                                               "physics constraints",
                                               "physics timelines",
                                               "bone timeline \"inherit\"",
                                               "slot timeline \"glow\"",
                                               "attachment timeline \"sequence\""};
    EXPECT_EQ(data->unsupported, expected);
    ASSERT_EQ(data->animations.size(), 1u);
    // The animation holds six timelines; the four named above are left out, which leaves two.
    EXPECT_EQ(data->animations[0]->Timelines().size(), 2u);  // the rotation and the deform
}

TEST(SkeletonJsonTest, LinkedMeshSharesItsParentsGeometry) {
    // Region "a" starts at (0, 0) and "b" at (4, 4) on an 8-pixel page, so the same mesh
    // coordinate u = 0 lands at 0 in one and at 4/8 = 0.5 in the other.
    const std::shared_ptr<const Atlas> atlas = std::make_shared<Atlas>(
        Atlas::Parse("p.png\nsize: 8, 8\na\nbounds: 0, 0, 4, 4\nb\nbounds: 4, 4, 4, 4\n").value());
    const auto data =
        SkeletonJson::Read(
            R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
            "skins": [{"name": "default", "attachments": {"s": {
              "m": {"type": "mesh", "path": "a", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 4, 0, 4, 4]},
              "l": {"type": "linkedmesh", "parent": "m", "path": "b"},
              "own": {"type": "linkedmesh", "parent": "m", "path": "b", "timelines": false}}}}]})",
            atlas)
            .value();
    // A skin looks attachments up by slot index and name; 0 is "s", the only slot.
    const auto* mesh = static_cast<const MeshAttachment*>(data->defaultSkin->Find(0, "m"));
    const auto* linked = static_cast<const MeshAttachment*>(data->defaultSkin->Find(0, "l"));
    const auto* own = static_cast<const MeshAttachment*>(data->defaultSkin->Find(0, "own"));
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->vertices, mesh->vertices);
    EXPECT_EQ(linked->triangles, mesh->triangles);
    // Compared by address: the source has to be the very attachment held by the skin, not an equal
    // copy. With "timelines" false the linked mesh is its own source instead.
    EXPECT_EQ(linked->timelineSource, mesh);
    EXPECT_EQ(own->timelineSource, own);
    EXPECT_FLOAT_EQ(linked->uvs[0], 0.5f);  // on region "b"
    EXPECT_FLOAT_EQ(mesh->uvs[0], 0.0f);
}

}  // namespace
}  // namespace Taleweave::Player::Spine
