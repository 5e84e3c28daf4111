#pragma once
// Factory: parsed skeleton and atlas data registered under names, and armatures built from
// them. Registrations of atlases under one name accumulate (a character with several atlas
// pictures); removing a registration never disposes of the data, which whatever was built
// from it keeps alive by reference.
//
// Whoever builds characters owns its factory: the scene keeps one per story.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_reader.h"
#include "player/skeletal/dragonbones/armature.h"
#include "player/skeletal/dragonbones/skeleton_data.h"
#include "player/skeletal/dragonbones/skeleton_json.h"
#include "player/skeletal/dragonbones/texture_atlas.h"

namespace Taleweave::Player::DragonBones {

class Factory {
public:
    // The skeleton data of `document`, registered under `name` (replacing an earlier one), or
    // the reason the document cannot be read.
    ParseResult<SkeletonData> ParseSkeletonData(const Common::JsonObject& document, const std::string& name,
                                                float scale = 1.0f);
    // The atlas data of `document`, added to the atlases registered under `name`, or the reason.
    ParseResult<TextureAtlasData> ParseTextureAtlasData(const Common::JsonObject& document, const std::string& name,
                                                        float scale = 1.0f);

    std::shared_ptr<SkeletonData> GetSkeletonData(std::string_view name) const;
    std::vector<std::shared_ptr<const TextureAtlasData>> GetTextureAtlases(std::string_view name) const;

    // The armature `armatureName` of the skeleton data under `dataName`, showing the skin
    // named `skinName` (empty: the default skin) with regions from the atlases under
    // `atlasName` (empty: those under `dataName`); none when either is missing.
    std::unique_ptr<Armature> BuildArmature(std::string_view armatureName, std::string_view dataName,
                                            std::string_view skinName = {}, std::string_view atlasName = {}) const;
    // Replaces the displays of the slots that `skin` of `skinArmature` (in `skeleton`) lists,
    // with regions from the atlases under `atlasName`.
    void ReplaceSkin(Armature& armature, const std::shared_ptr<const SkeletonData>& skeleton,
                     const ArmatureData& skinArmature, const SkinData& skin, std::string_view atlasName) const;

    void RemoveSkeletonData(std::string_view name);
    void RemoveTextureAtlasData(std::string_view name);
    bool HasRegistrations(std::string_view name) const;

private:
    std::map<std::string, std::shared_ptr<SkeletonData>, std::less<>> skeletons_;
    std::map<std::string, std::vector<std::shared_ptr<TextureAtlasData>>, std::less<>> atlases_;
};

}  // namespace Taleweave::Player::DragonBones
