/*
 * Two name-keyed maps tie everything together: parsing fills them, building and skin replacement
 * read them, and removal erases from them. Skeletons and atlases are looked up separately, so one
 * name can hold either or both, and an atlas may be registered after its skeleton as long as it is
 * there before the build. Builds receive shared pointers and a copied atlas list, so later
 * registrations do not alter the list already handed over.
 */
#include "player/skeletal/dragonbones/factory.h"

namespace Taleweave::Player::DragonBones {

ParseResult<SkeletonData> Factory::ParseSkeletonData(const Common::JsonObject& document, const std::string& name,
                                                     float scale) {
    ParseResult<SkeletonData> result = ParseSkeleton(document, scale);
    // Stored only on success: a document that fails to parse leaves the earlier registration in
    // place.
    if (result) skeletons_[name] = *result;
    return result;
}

ParseResult<TextureAtlasData> Factory::ParseTextureAtlasData(const Common::JsonObject& document,
                                                             const std::string& name, float scale) {
    ParseResult<TextureAtlasData> result = ParseTextureAtlas(document, scale);
    // Indexing creates the list on first use, so doing it only on success means a name never has
    // an empty list, which HasRegistrations relies on.
    if (result) atlases_[name].push_back(*result);
    return result;
}

std::shared_ptr<SkeletonData> Factory::GetSkeletonData(std::string_view name) const {
    const auto it = skeletons_.find(name);
    return it != skeletons_.end() ? it->second : nullptr;
}

std::vector<std::shared_ptr<const TextureAtlasData>> Factory::GetTextureAtlases(std::string_view name) const {
    std::vector<std::shared_ptr<const TextureAtlasData>> out;
    const auto it = atlases_.find(name);
    if (it != atlases_.end()) out.assign(it->second.begin(), it->second.end());
    return out;
}

std::unique_ptr<Armature> Factory::BuildArmature(std::string_view armatureName, std::string_view dataName,
                                                 std::string_view skinName, std::string_view atlasName) const {
    const std::shared_ptr<SkeletonData> skeleton = GetSkeletonData(dataName);
    if (!skeleton) return nullptr;
    std::shared_ptr<const ArmatureData> armature = skeleton->FindArmature(armatureName);
    if (!armature) return nullptr;
    const SkinData* skin = nullptr;
    if (!skinName.empty()) {
        for (const SkinData& s : armature->skins) {
            // The last skin of that name wins. An unknown name leaves the pointer null, just as an
            // empty name does, and the build still goes ahead.
            if (s.name == skinName) skin = &s;
        }
    }
    // With no atlases under the name, the list passed is empty and the build is still attempted.
    return Armature::Build(skeleton, std::move(armature), GetTextureAtlases(atlasName.empty() ? dataName : atlasName),
                           skin);
}

void Factory::ReplaceSkin(Armature& armature, const std::shared_ptr<const SkeletonData>& skeleton,
                          const ArmatureData& skinArmature, const SkinData& skin, std::string_view atlasName) const {
    // Unlike in BuildArmature, an empty atlas name has no fallback here.
    armature.ReplaceSkin(skin, skinArmature, GetTextureAtlases(atlasName), skeleton);
}

void Factory::RemoveSkeletonData(std::string_view name) {
    // Found first and erased by iterator, because the transparent comparator lets find take a
    // string_view without building a string; an unknown name does nothing.
    if (const auto it = skeletons_.find(name); it != skeletons_.end()) skeletons_.erase(it);
}

void Factory::RemoveTextureAtlasData(std::string_view name) {
    if (const auto it = atlases_.find(name); it != atlases_.end()) atlases_.erase(it);
}

bool Factory::HasRegistrations(std::string_view name) const {
    return skeletons_.find(name) != skeletons_.end() || atlases_.find(name) != atlases_.end();
}

}  // namespace Taleweave::Player::DragonBones
