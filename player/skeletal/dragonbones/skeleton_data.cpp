/*
 * Finds parts of the skeleton data by name, mostly through the indexes that the parser fills
 * beside each list. An index and its list must change together, since a found position subscripts
 * the list with no further check. A name that is not found gives -1 or null.
 */
#include "player/skeletal/dragonbones/skeleton_data.h"

namespace Taleweave::Player::DragonBones {

const std::vector<DisplayData>* SkinData::Displays(std::string_view slot) const {
    const auto found = slots.find(slot);
    return found != slots.end() ? &found->second : nullptr;
}

int ArmatureData::FindBone(std::string_view n) const { return FindIndex(boneIndex, n); }
int ArmatureData::FindSlot(std::string_view n) const { return FindIndex(slotIndex, n); }
int ArmatureData::FindIK(std::string_view n) const { return FindIndex(ikIndex, n); }

const AnimationData* ArmatureData::FindAnimation(std::string_view n) const {
    const int at = FindIndex(animationIndex, n);
    return at >= 0 ? &animations[static_cast<std::size_t>(at)] : nullptr;
}

const std::string& ArmatureData::NestedAnimation() const {
    // The result is a reference, so the empty name needs storage that outlives the call.
    static const std::string kNone;
    if (!defaultAnimation.empty()) return defaultAnimation;
    return animations.empty() ? kNone : animations.front().name;
}

const SkinData* ArmatureData::DefaultSkin() const {
    // The name wins over the position: "default" is returned even when it is the second skin.
    for (const SkinData& s : skins) {
        if (s.name == "default") return &s;
    }
    return skins.empty() ? nullptr : &skins.front();
}

std::vector<std::string> SkeletonData::ArmatureNames() const {
    std::vector<std::string> names;
    names.reserve(armatures.size());
    for (const auto& a : armatures) names.push_back(a->name);
    return names;
}

std::shared_ptr<const ArmatureData> SkeletonData::FindArmature(std::string_view n) const {
    const int at = FindIndex(armatureIndex, n);
    return at >= 0 ? armatures[static_cast<std::size_t>(at)] : nullptr;
}

}  // namespace Taleweave::Player::DragonBones
