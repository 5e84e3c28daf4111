#pragma once
// The hand-made test skeleton: a two-bone arm (root, upper at the origin along x with length
// 100, lower at x = 100 turned 90 degrees) with a region per bone, a badge whose picture
// comes only from the skins "red" and "blue" ("blue" also replaces the lower arm's), and a
// weighted four-vertex mesh "flag" on both arm bones; animations "raise" (upper arm 0 -> 90
// degrees over 1 s, flag colour and deform), "bend" (upper arm held at -30, lower arm 0 ->
// -90 over 2 s) and "swap" (the lower arm hidden and the badge drawn first from 0.5 s). The
// same skeleton exists in both document syntaxes, with an atlas of two pages in each.
//
// The emblem ("emblem.json", 4.x syntax, one 64 x 64 page): a striped square (160 x 160 at
// (0, 200)) seen through a plus-shaped clipping window (bars 60 wide reaching 90 from the
// centre), a grey gradient panel (240 x 60 at (0, 50)) with the light colour ffcc33 and the
// dark colour 1a2a6c, an arm on bone "hand" (at (150, 200)) that bone "follower" (at
// (-150, 160), carrying bone "spark" at x = 80) follows by the transform constraint "follow"
// (rotation mix 0.5, the other mixes 0), and four beads laid by the path constraint "string"
// along the V-shaped path "rail" (points (-120, 0), (0, -90), (120, 0): two straight curves
// of length 150) from 10 % of its length, 50 apart. Its animation "idle" swings the hand
// 0 -> 60 -> -60 -> 0 degrees (keys at 0, 1, 3, 4 s), slides the beads from 10 % to 40 % and
// back (0, 2, 4 s) and moves the panel's colours to 66ffcc and 4a0a2a at 2 s and back.

#include <memory>
#include <string>

#include "player/skeletal/spine/atlas.h"
#include "player/skeletal/spine/skeleton_data.h"

namespace Taleweave::Player::Spine::Testing {

// A fixture file's text; fails the test (and returns "") when it cannot be read.
std::string ReadFixture(const std::string& name);

// A fixture's atlas ("<name>.atlas") and the skeleton ("<name>.json") read against it.
struct SkeletonFixture {
    std::shared_ptr<Atlas> atlas;
    std::shared_ptr<SkeletonData> data;
};
SkeletonFixture LoadFixture(const std::string& name);
// "arm-4" or "arm-3".
inline SkeletonFixture LoadArm(const std::string& syntax) { return LoadFixture(syntax); }

}  // namespace Taleweave::Player::Spine::Testing
