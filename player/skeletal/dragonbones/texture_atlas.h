#pragma once
// The texture atlas of a skeletal character in the DragonBones 5.x export format: the regions
// of one atlas picture, read from its document ("_tex.json", parsed by common/json_reader).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_reader.h"
#include "player/skeletal/dragonbones/index_by_name.h"
#include "player/skeletal/dragonbones/parse_result.h"

namespace Taleweave::Player::DragonBones {

// One region of an atlas picture, in pixels from its top-left corner.
struct TextureRegion {
    std::string name;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool rotated = false;  // stored turned a quarter clockwise
    // The untrimmed frame: the region sits at (-frameX, -frameY) in a frame of this size.
    float frameX = 0.0f, frameY = 0.0f, frameWidth = 0.0f, frameHeight = 0.0f;
    bool hasFrame = false;
};

struct TextureAtlasData {
    std::string name;
    std::string imagePath;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float scale = 1.0f;
    std::vector<TextureRegion> regions;
    IndexByName regionIndex;  // the first region of a name
    // What the drawing side attaches: its material for this picture (opaque to the runtime),
    // and whether the runtime may dispose of it. The runtime never disposes of anything it
    // does not own, so the flag is only carried.
    std::shared_ptr<void> material;
    bool autoDisposeMaterial = true;

    const TextureRegion* FindRegion(std::string_view name) const;
};

ParseResult<TextureAtlasData> ParseTextureAtlas(const Common::JsonObject& document, float scale = 1.0f);

}  // namespace Taleweave::Player::DragonBones
