// Reading documents: the version check, and bad members as load errors (never a crash).

#include "player/skeletal/dragonbones/skeleton_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "player/skeletal/dragonbones/skeleton_json.h"
#include "player/skeletal/dragonbones/texture_atlas.h"

namespace Taleweave::Player::DragonBones {
namespace {

// Parses a literal into the object the readers take. The object is copied out because the parse
// result dies with this call. ADD_FAILURE is used since the ASSERT macros need a function that
// returns void; the empty object then lets the test go on to its own checks.
Common::JsonObject Doc(const std::string& text) {
    Common::Result<Common::JsonValue> v = Common::JsonReader::Parse(text);
    if (!v || !v->IsObject()) {
        ADD_FAILURE() << "bad test JSON: " << text;
        return {};
    }
    return *v->AsObject();
}

// The part before the first dot must be exactly "5", and the member must be a string.
TEST(SkeletonDataTest, VersionDecidesWhetherTheDocumentIsRead) {
    EXPECT_TRUE(ParseSkeleton(Doc(R"({"version": "5.0", "armature": []})")));
    EXPECT_TRUE(ParseSkeleton(Doc(R"({"version": "5.6", "armature": [{"name": "a"}]})")));
    // In order: no version at all, a lower and a higher major, "55" (no dot, so the whole text is
    // compared and is not "5"), and a number where a string is needed.
    for (const char* text : {R"({"armature": []})", R"({"version": "4.5"})", R"({"version": "6.0"})",
                             R"({"version": "55"})", R"({"version": 5})"}) {
        const ParseResult<SkeletonData> r = ParseSkeleton(Doc(text));
        EXPECT_FALSE(r) << text;
        EXPECT_FALSE(r.error().empty()) << text;
    }
}

// Each text breaks one rule of the reader and must come back as an error with a message.
TEST(SkeletonDataTest, BadMembersAreLoadErrors) {
    // Some of the rules: two bones that are each other's parent, three vertex numbers where pairs
    // are needed, triangle corner 3 in a mesh of three vertices, a weight on bone 7 of an armature
    // with one bone, a curve of two numbers, and a draw order move of 5 with a single slot.
    const char* bad[] = {
        R"({"version": "5.5", "armature": {}})",
        R"({"version": "5.5", "armature": [3]})",
        R"({"version": "5.5", "armature": [{"bone": [{"name": "a", "transform": {"x": "1"}}]}]})",
        R"({"version": "5.5", "armature": [{"bone": [{"name": "a", "parent": "b"}]}]})",
        R"({"version": "5.5", "armature": [{"bone": [{"name": "a", "parent": "b"}, {"name": "b", "parent": "a"}]}]})",
        R"({"version": "5.5", "armature": [{"bone": [{"name": "a"}, {"name": "a"}]}]})",
        R"({"version": "5.5", "armature": [{"slot": [{"name": "s", "parent": "none"}]}]})",
        R"({"version": "5.5", "armature": [{"bone": [{"name": "a"}], "slot": [{"name": "s", "parent": "a"}],
            "skin": [{"slot": [{"name": "s", "display": [{"type": "mesh", "vertices": [0, 0, 1], "uvs": [0, 0, 1]}]}]}]}]})",
        R"({"version": "5.5", "armature": [{"bone": [{"name": "a"}], "slot": [{"name": "s", "parent": "a"}],
            "skin": [{"slot": [{"name": "s", "display": [{"type": "mesh", "vertices": [0, 0, 1, 1, 2, 0],
            "uvs": [0, 0, 1, 1, 1, 0], "triangles": [0, 1, 3]}]}]}]}]})",
        R"({"version": "5.5", "armature": [{"bone": [{"name": "a"}], "slot": [{"name": "s", "parent": "a"}],
            "skin": [{"slot": [{"name": "s", "display": [{"type": "mesh", "vertices": [0, 0, 1, 1, 2, 0],
            "uvs": [0, 0, 1, 1, 1, 0], "triangles": [0, 1, 2], "weights": [1, 7, 1, 1, 0, 1, 1, 0, 1]}]}]}]}]})",
        R"({"version": "5.5", "armature": [{"animation": [{"name": "x", "duration": -1}]}]})",
        R"({"version": "5.5", "armature": [{"bone": [{"name": "a"}], "animation": [{"name": "x",
            "bone": [{"name": "a", "rotateFrame": [{"duration": 1, "curve": [0, 1]}]}]}]}]})",
        R"({"version": "5.5", "armature": [{"bone": [{"name": "a"}], "slot": [{"name": "s", "parent": "a"}],
            "animation": [{"name": "x", "zOrder": {"frame": [{"zOrder": [0, 5]}]}}]}]})",
    };
    for (const char* text : bad) {
        const ParseResult<SkeletonData> r = ParseSkeleton(Doc(text));
        EXPECT_FALSE(r) << text;
        EXPECT_FALSE(r.error().empty()) << text;
    }
}

// Covers the fallbacks that pass from the document down to its animations, and the handling of
// repeated names.
TEST(SkeletonDataTest, NamesDefaultsAndOrder) {
    const ParseResult<SkeletonData> r = ParseSkeleton(Doc(R"({"version": "5.5", "frameRate": 30, "armature": [
        {"name": "b", "bone": [{"name": "child", "parent": "root"}, {"name": "root"}],
         "skin": [{"name": "extra"}, {"name": ""}], "animation": [{"name": "idle"}]},
        {"name": "a"}, {"name": "b"}]})"));
    ASSERT_TRUE(r) << r.error();
    // The second "b" is dropped; the first keeps its place, so document order holds.
    EXPECT_EQ(r.value()->ArmatureNames(), (std::vector<std::string>{"b", "a"}));
    const ArmatureData& b = *r.value()->FindArmature("b");
    // Neither the armature nor its animation gives a rate, so both take the document's 30.
    EXPECT_EQ(b.frameRate, 30);
    ASSERT_EQ(b.bones.size(), 2u);
    EXPECT_EQ(b.bones[0].name, "root");  // parents first
    // The document lists "child" before "root"; after sorting, root is at 0 and child's parent
    // index follows it there.
    EXPECT_EQ(b.bones[1].parent, 0);
    // The unnamed skin is stored as "default" and is chosen although "extra" comes before it.
    EXPECT_EQ(b.DefaultSkin()->name, "default");
    EXPECT_EQ(b.animations[0].playTimes, 1);
    EXPECT_EQ(b.animations[0].frameRate, 30);
}

TEST(SkeletonDataTest, WhatIsNotPlayedIsNamed) {
    // IK, nested armatures and shared meshes are played; what is not is named once per
    // armature, whatever the document repeats.
    const ParseResult<SkeletonData> r = ParseSkeleton(Doc(R"({"version": "5.5", "armature": [{"name": "a",
        "bone": [{"name": "b", "inheritScale": false}, {"name": "c", "parent": "b"}, {"name": "d", "parent": "c"},
                 {"name": "e", "parent": "b", "inheritRotation": false}],
        "slot": [{"name": "s", "parent": "b"}],
        "ik": [{"name": "leg", "bone": "d", "target": "b", "chain": 2}],
        "constraint": [{"name": "path"}],
        "skin": [{"slot": [{"name": "s", "display": [{"type": "armature", "name": "inner"},
                                                     {"type": "mesh", "name": "m", "share": "other"},
                                                     {"type": "path", "name": "p"},
                                                     {"type": "boundingBox", "name": "box"}]}]}],
        "animation": [{"name": "go", "frame": [{"actions": [{"gotoAndPlay": "go"}]}]}]},
        {"name": "inner"}, {"name": "loop", "slot": [{"name": "s", "parent": "r"}], "bone": [{"name": "r"}],
         "skin": [{"slot": [{"name": "s", "display": [{"type": "armature", "name": "loop"}]}]}]}]})"));
    ASSERT_TRUE(r) << r.error();
    // The phrases come in the order of reading: bones, IK, other constraints, displays, unresolved
    // shares, animations. Bones b and e both switch off an inheritance yet give one phrase, and
    // the bounding box gives none.
    EXPECT_EQ(r.value()->FindArmature("a")->unsupported,
              (std::vector<std::string>{
                  "bones that do not inherit their parent's translation, rotation or scale (posed as if they did)",
                  "IK chains of more than two bones (solved over the last two)", "constraints other than IK",
                  "displays of type \"path\"", "shared meshes whose source is missing",
                  "animations that start other animations from their keys"}));
    EXPECT_TRUE(r.value()->FindArmature("inner")->unsupported.empty());
    // The armature's only display names the armature itself, the shortest possible cycle.
    EXPECT_EQ(r.value()->FindArmature("loop")->unsupported,
              (std::vector<std::string>{"nested armatures that contain themselves (left out)"}));
    const ArmatureData& a = *r.value()->FindArmature("a");
    ASSERT_EQ(a.ik.size(), 1u);
    // Bone d with a chain of 2 asks for b, c and d; the solve keeps d and its parent c.
    EXPECT_EQ(a.ik[0].root, a.FindBone("c"));  // the last two bones
    EXPECT_TRUE(a.ik[0].bendPositive);
    EXPECT_FLOAT_EQ(a.ik[0].weight, 1.0f);
}

TEST(SkeletonDataTest, EasingsAndCurves) {
    Tween t;
    EXPECT_FLOAT_EQ(t.Apply(0.7f), 0.0f);  // no tween: the key holds
    t.kind = Tween::Kind::Linear;
    EXPECT_FLOAT_EQ(t.Apply(0.7f), 0.7f);
    t.kind = Tween::Kind::QuadIn;
    t.easing = 0.5f;
    // Halfway between linear and square: 0.5 * 0.3 + 0.5 * 0.09 = 0.195.
    EXPECT_FLOAT_EQ(t.Apply(0.3f), 0.195f);
    t.kind = Tween::Kind::QuadInOut;
    t.easing = 1.0f;
    // At full strength the ease in and out is half a cosine wave, about 0.206 at 0.3.
    EXPECT_NEAR(t.Apply(0.3f), 0.5f * (1.0f - std::cos(0.3f * 3.14159265f)), 1e-6f);
    // Two bezier segments meeting at (0.5, 0.5), each the other turned round: symmetric.
    t.kind = Tween::Kind::Curve;
    // Ten numbers make two segments: two control points, the joint, then two more control points.
    // The ends (0, 0) and (1, 1) are not listed.
    t.curve = {0.2f, 0.0f, 0.3f, 0.5f, 0.5f, 0.5f, 0.7f, 0.5f, 0.8f, 1.0f};
    EXPECT_NEAR(t.Apply(0.5f), 0.5f, 1e-5f);
    // Point symmetry about (0.5, 0.5) means that values at x and 1 - x add up to 1.
    EXPECT_NEAR(t.Apply(0.2f) + t.Apply(0.8f), 1.0f, 1e-4f);
    EXPECT_NEAR(t.Apply(1.0f), 1.0f, 1e-5f);
    // Both points lie in the second segment, so this shows that the curve rises there and that the
    // joint is passed correctly.
    EXPECT_LT(t.Apply(0.6f), t.Apply(0.7f));
}

TEST(SkeletonDataTest, AtlasDocuments) {
    const ParseResult<TextureAtlasData> r = ParseTextureAtlas(Doc(R"({"imagePath": "x.png", "width": 1,
        "SubTexture": [{"name": "r", "x": 1, "y": 2, "width": 3, "height": 4, "rotated": true}]})"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r.value()->imagePath, "x.png");
    EXPECT_EQ(r.value()->width, 1u);
    // A size the document leaves out reads as 0 and is not an error.
    EXPECT_EQ(r.value()->height, 0u);
    ASSERT_NE(r.value()->FindRegion("r"), nullptr);
    // The region is wider than the atlas's stated width of 1 and is still read.
    EXPECT_TRUE(r.value()->FindRegion("r")->rotated);
    // A negative size is refused, and so is a region list that is an object.
    EXPECT_FALSE(ParseTextureAtlas(Doc(R"({"SubTexture": [{"name": "r", "width": -3}]})")));
    EXPECT_FALSE(ParseTextureAtlas(Doc(R"({"SubTexture": {}})")));
}

}  // namespace
}  // namespace Taleweave::Player::DragonBones
