#include "player/skeletal/spine/skeleton.h"

#include <cmath>
#include <string>

#include "player/skeletal/spine/spine_error.h"

namespace Taleweave::Player::Spine {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
constexpr float kRadiansToDegrees = 180.0f / 3.14159265358979323846f;

float CosDeg(float degrees) { return std::cos(degrees * kDegreesToRadians); }
float SinDeg(float degrees) { return std::sin(degrees * kDegreesToRadians); }

}  // namespace

void Bone::SetToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

float Bone::WorldRotationX() const { return std::atan2(c, a) * kRadiansToDegrees; }
float Bone::WorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::WorldScaleY() const { return std::sqrt(b * b + d * d); }

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    if (!data_) throw SpineError("a skeleton needs skeleton data");
    bones_.resize(data_->bones.size());
    for (size_t i = 0; i < bones_.size(); ++i) bones_[i].data = &data_->bones[i];
    slots_.resize(data_->slots.size());
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots[i];
    setupAttachments_.resize(slots_.size(), nullptr);
    CacheSetupAttachments();
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
    for (Bone& bone : bones_) {
        if (bone.data->name == name) return &bone;
    }
    return nullptr;
}

Slot* Skeleton::FindSlot(std::string_view name) {
    for (Slot& slot : slots_) {
        if (slot.data->name == name) return &slot;
    }
    return nullptr;
}

void Skeleton::SetSkin(std::string_view name) {
    const Skin* skin = data_->FindSkin(name);
    if (skin == nullptr) throw SpineArgumentError("Skin not found: " + std::string(name));
    SetSkin(skin);
}

void Skeleton::SetSkin(const Skin* skin) {
    if (skin == skin_) return;
    if (skin != nullptr) {
        for (size_t i = 0; i < slots_.size(); ++i) {
            Slot& slot = slots_[i];
            const int index = static_cast<int>(i);
            if (skin_ != nullptr) {
                // Attachments of the old skin are swapped for the new skin's of the same name.
                const std::vector<Skin::Entry>* entries = skin_->Entries(index);
                if (entries == nullptr || slot.attachment == nullptr) continue;
                for (const Skin::Entry& entry : *entries) {
                    if (entry.second.get() != slot.attachment) continue;
                    if (const Attachment* replacement = skin->Find(index, entry.first)) slot.attachment = replacement;
                    break;
                }
            } else if (slot.data->attachment) {
                if (const Attachment* a = skin->Find(index, *slot.data->attachment)) slot.attachment = a;
            }
        }
    }
    skin_ = skin;
    CacheSetupAttachments();
}

const Attachment* Skeleton::GetAttachment(int slot, std::string_view name) const {
    if (skin_ != nullptr) {
        if (const Attachment* a = skin_->Find(slot, name)) return a;
    }
    if (data_->defaultSkin != nullptr) return data_->defaultSkin->Find(slot, name);
    return nullptr;
}

void Skeleton::SetAttachment(std::string_view slotName, std::string_view name) {
    const int index = data_->SlotIndex(slotName);
    if (index < 0) throw SpineArgumentError("Slot not found: " + std::string(slotName));
    Slot& slot = slots_[static_cast<size_t>(index)];
    if (name.empty()) {
        slot.attachment = nullptr;
        slot.deform.clear();
        return;
    }
    const Attachment* a = GetAttachment(index, name);
    if (a == nullptr) throw SpineArgumentError("Attachment not found: " + std::string(name));
    if (a != slot.attachment) slot.deform.clear();
    slot.attachment = a;
}

void Skeleton::CacheSetupAttachments() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        const SlotData& data = *slots_[i].data;
        setupAttachments_[i] = data.attachment ? GetAttachment(static_cast<int>(i), *data.attachment) : nullptr;
    }
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& bone : bones_) bone.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
    drawOrder_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        drawOrder_[i] = static_cast<int>(i);
        slot.color = slot.data->color;
        slot.attachment = setupAttachments_[i];
        slot.deform.clear();
    }
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::UpdateWorldTransform() {
    for (Bone& bone : bones_) {
        const float rx = bone.rotation + bone.shearX;
        const float ry = bone.rotation + 90.0f + bone.shearY;
        const float la = CosDeg(rx) * bone.scaleX;
        const float lb = CosDeg(ry) * bone.scaleY;
        const float lc = SinDeg(rx) * bone.scaleX;
        const float ld = SinDeg(ry) * bone.scaleY;
        const int parentIndex = bone.data->parent;
        if (parentIndex < 0) {
            bone.a = la;
            bone.b = lb;
            bone.c = lc;
            bone.d = ld;
            bone.worldX = bone.x + x;
            bone.worldY = bone.y + y;
            continue;
        }
        const Bone& p = bones_[static_cast<size_t>(parentIndex)];
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
        // The part of the parent's 2 x 2 matrix the bone takes, as [ma mb; mc md].
        float ma = p.a;
        float mb = p.b;
        float mc = p.c;
        float md = p.d;
        switch (bone.data->inherit) {
            case Inherit::Normal:
                break;
            case Inherit::OnlyTranslation:
                ma = 1.0f;
                mb = 0.0f;
                mc = 0.0f;
                md = 1.0f;
                break;
            case Inherit::NoRotationOrReflection: {
                // The parent's scale along the world axes: the length of its x axis, and the
                // area it scales by divided by that.
                const float sx = std::sqrt(p.a * p.a + p.c * p.c);
                const float det = std::fabs(p.a * p.d - p.b * p.c);
                const float sy = sx > 1e-6f ? det / sx : std::sqrt(p.b * p.b + p.d * p.d);
                ma = sx;
                mb = 0.0f;
                mc = 0.0f;
                md = sy;
                break;
            }
            case Inherit::NoScale:
            case Inherit::NoScaleOrReflection: {
                // The parent's x axis direction, and the axis at a quarter turn from it
                // (mirrored with a mirrored parent unless reflection is dropped too).
                const float len = std::sqrt(p.a * p.a + p.c * p.c);
                const float ux = len > 1e-6f ? p.a / len : 1.0f;
                const float uy = len > 1e-6f ? p.c / len : 0.0f;
                const bool mirrored = bone.data->inherit == Inherit::NoScale && p.a * p.d - p.b * p.c < 0.0f;
                const float flip = mirrored ? -1.0f : 1.0f;
                ma = ux;
                mc = uy;
                mb = -uy * flip;
                md = ux * flip;
                break;
            }
        }
        bone.a = ma * la + mb * lc;
        bone.b = ma * lb + mb * ld;
        bone.c = mc * la + md * lc;
        bone.d = mc * lb + md * ld;
    }
}

}  // namespace Taleweave::Player::Spine
