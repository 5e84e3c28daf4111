/*
 * Reads an atlas document into a shared TextureAtlasData, filling the region list and the name
 * index side by side so that each index entry is a position in the list. A DataError thrown while
 * the fields are read ends the whole parse and becomes the failed result, so a caller gets a full
 * atlas or none.
 */
#include "player/skeletal/dragonbones/texture_atlas.h"

#include "player/skeletal/dragonbones/json_fields.h"

namespace Taleweave::Player::DragonBones {

using Common::JsonObject;
using Common::JsonValue;
using namespace JsonFields;

// The pointer leads into the regions vector, so it lasts only until that vector changes or the
// atlas goes.
const TextureRegion* TextureAtlasData::FindRegion(std::string_view n) const {
    const int at = FindIndex(regionIndex, n);
    return at >= 0 ? &regions[static_cast<std::size_t>(at)] : nullptr;
}

ParseResult<TextureAtlasData> ParseTextureAtlas(const Common::JsonObject& document, float scale) {
    try {
        auto atlas = std::make_shared<TextureAtlasData>();
        atlas->name = String(document, "name");
        atlas->imagePath = String(document, "imagePath");
        atlas->width = static_cast<std::uint32_t>(Integer(document, "width", 0, 0, 1 << 16));
        atlas->height = static_cast<std::uint32_t>(Integer(document, "height", 0, 0, 1 << 16));
        // The scale is only stored; region numbers stay as the document gives them.
        atlas->scale = scale;
        if (const JsonValue::List* list = List(document, "SubTexture")) {
            for (const JsonValue& item : *list) {
                const JsonObject& o = ItemObject(item, "SubTexture");
                TextureRegion r;
                r.name = String(o, "name");
                r.x = Number(o, "x", 0.0f);
                r.y = Number(o, "y", 0.0f);
                r.width = Number(o, "width", 0.0f);
                r.height = Number(o, "height", 0.0f);
                if (r.width < 0.0f || r.height < 0.0f) Fail("a region has a negative size");
                r.rotated = Bool(o, "rotated", false);
                r.hasFrame = o.Contains("frameWidth") || o.Contains("frameHeight");
                r.frameX = Number(o, "frameX", 0.0f);
                r.frameY = Number(o, "frameY", 0.0f);
                // Without frame fields the frame is the upright region: one stored rotated as 30 x
                // 80 gets an 80 x 30 frame.
                r.frameWidth = Number(o, "frameWidth", r.rotated ? r.height : r.width);
                r.frameHeight = Number(o, "frameHeight", r.rotated ? r.width : r.height);
                // Must precede the push_back, which moves the name out of r and changes the size
                // used as index.
                atlas->regionIndex.try_emplace(r.name, static_cast<int>(atlas->regions.size()));
                atlas->regions.push_back(std::move(r));
            }
        }
        return atlas;
    } catch (const DataError& e) {
        return Common::Fail(e.what());
    }
}

}  // namespace Taleweave::Player::DragonBones
