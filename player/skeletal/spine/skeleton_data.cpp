/*
 * Builds and searches the shared skeleton data. Names are compared exactly, front to back, so the
 * first of two equal names wins, and a miss comes back as null or -1 instead of an error. A skin
 * keeps one list of entries per slot index; Add grows that table on demand, and Find relies on
 * Entries for the bounds check.
 */
#include "player/skeletal/spine/skeleton_data.h"

#include "player/skeletal/spine/animation.h"

namespace Taleweave::Player::Spine {

const Attachment* Skin::Find(int slot, std::string_view name) const {
    const std::vector<Entry>* entries = Entries(slot);
    if (entries == nullptr) return nullptr;
    for (const Entry& entry : *entries) {
        if (entry.first == name) return entry.second.get();
    }
    return nullptr;
}

void Skin::Add(int slot, std::string name, std::shared_ptr<Attachment> attachment) {
    if (slot < 0) return;
    // Adding to slot 5 of an empty skin makes six lists, five of them empty.
    if (static_cast<size_t>(slot) >= slots_.size()) slots_.resize(static_cast<size_t>(slot) + 1);
    std::vector<Entry>& entries = slots_[static_cast<size_t>(slot)];
    for (Entry& entry : entries) {
        if (entry.first == name) {
            entry.second = std::move(attachment);
            return;
        }
    }
    entries.emplace_back(std::move(name), std::move(attachment));
}

const std::vector<Skin::Entry>* Skin::Entries(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return nullptr;
    return &slots_[static_cast<size_t>(slot)];
}

// Defined here, where animation.h is included: destroying the list of unique_ptr<Animation> needs
// the complete type, which the header only declares.
SkeletonData::SkeletonData() = default;
SkeletonData::~SkeletonData() = default;

const Skin* SkeletonData::FindSkin(std::string_view name) const {
    for (const auto& skin : skins) {
        if (skin->Name() == name) return skin.get();
    }
    return nullptr;
}

const Animation* SkeletonData::FindAnimation(std::string_view name) const {
    for (const auto& animation : animations) {
        if (animation->Name() == name) return animation.get();
    }
    return nullptr;
}

int SkeletonData::BoneIndex(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int SkeletonData::SlotIndex(std::string_view name) const {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace Taleweave::Player::Spine
