#pragma once
// Reading the skeleton document of the DragonBones 5.x export format ("_ske.json": armatures
// with bones, slots, skins and animations) from a parsed JSON document (common/json_reader)
// into SkeletonData, at a scale for lengths. Every index into another list is checked here,
// so the runtime never meets a dangling one; sizes past safe limits are refused, since the
// documents come from the network.

#include "common/json_reader.h"
#include "player/skeletal/dragonbones/parse_result.h"
#include "player/skeletal/dragonbones/skeleton_data.h"

namespace Taleweave::Player::DragonBones {

// The document's major version must be 5; anything else (or a missing version) is refused,
// since an older or newer layout would silently give wrong poses.
ParseResult<SkeletonData> ParseSkeleton(const Common::JsonObject& document, float scale = 1.0f);

}  // namespace Taleweave::Player::DragonBones
