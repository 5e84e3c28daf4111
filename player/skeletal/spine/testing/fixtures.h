#pragma once
// The hand-made test skeleton: a two-bone arm (root, upper at the origin along x with length
// 100, lower at x = 100 turned 90 degrees) with a region per bone, a badge whose picture
// comes only from the skins "red" and "blue" ("blue" also replaces the lower arm's), and a
// weighted four-vertex mesh "flag" on both arm bones; animations "raise" (upper arm 0 -> 90
// degrees over 1 s, flag colour and deform), "bend" (upper arm held at -30, lower arm 0 ->
// -90 over 2 s) and "swap" (the lower arm hidden and the badge drawn first from 0.5 s). The
// same skeleton exists in both document syntaxes, with an atlas of two pages in each.

#include <memory>
#include <string>

#include "player/skeletal/spine/atlas.h"
#include "player/skeletal/spine/skeleton_data.h"

namespace Taleweave::Player::Spine::Testing {

// A fixture file's text; fails the test (and returns "") when it cannot be read.
std::string ReadFixture(const std::string& name);

// "arm-4" or "arm-3": the atlas and the skeleton read against it.
struct ArmFixture {
    std::shared_ptr<Atlas> atlas;
    std::shared_ptr<SkeletonData> data;
};
ArmFixture LoadArm(const std::string& syntax);

}  // namespace Taleweave::Player::Spine::Testing
