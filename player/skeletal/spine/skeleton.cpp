#include "player/skeletal/spine/skeleton.h"

#include <algorithm>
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

void Bone::SetToSetupPose() { static_cast<BoneLocal&>(*this) = *data; }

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
    ik_.resize(data_->ikConstraints.size());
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
    for (size_t i = 0; i < ik_.size(); ++i) {
        ik_[i] = {data_->ikConstraints[i].mix, data_->ikConstraints[i].bendPositive};
    }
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
    for (Bone& bone : bones_) bone.ikRotation = 0.0f;
    UpdateBones(0);
    for (size_t i = 0; i < ik_.size(); ++i) ApplyIk(data_->ikConstraints[i], ik_[i]);
}

void Skeleton::TurnBone(int index, float degrees) {
    Bone& bone = bones_[static_cast<size_t>(index)];
    // A mirrored parent turns its children the other way round.
    float turn = degrees;
    if (bone.data->parent >= 0) {
        const Bone& p = bones_[static_cast<size_t>(bone.data->parent)];
        if (p.a * p.d - p.b * p.c < 0.0f && bone.data->inherit != Inherit::OnlyTranslation &&
            bone.data->inherit != Inherit::NoRotationOrReflection && bone.data->inherit != Inherit::NoScaleOrReflection) {
            turn = -turn;
        }
    }
    bone.ikRotation += turn;
    UpdateBones(static_cast<size_t>(index));
}

void Skeleton::ApplyIk(const IkConstraintData& ik, const IkState& state) {
    const float mix = std::clamp(state.mix, 0.0f, 1.0f);
    if (mix <= 0.0f || ik.bones.empty()) return;
    const Bone& target = bones_[static_cast<size_t>(ik.target)];
    const float tx = target.worldX;
    const float ty = target.worldY;
    if (ik.bones.size() == 1) {
        const Bone& bone = bones_[static_cast<size_t>(ik.bones[0])];
        const float want = std::atan2(ty - bone.worldY, tx - bone.worldX) * kRadiansToDegrees;
        const float delta = want - bone.WorldRotationX();
        TurnBone(ik.bones[0], (delta - 360.0f * std::floor(delta / 360.0f + 0.5f)) * mix);
        return;
    }
    const int parentIndex = ik.bones[0];
    const int childIndex = ik.bones[1];
    const Bone& parent = bones_[static_cast<size_t>(parentIndex)];
    const Bone& child = bones_[static_cast<size_t>(childIndex)];
    // The two sides of the triangle the chain makes with the target (law of cosines).
    const float l1 = std::hypot(child.worldX - parent.worldX, child.worldY - parent.worldY);
    const float l2 = child.data->length * child.WorldScaleX();
    const float dx = tx - parent.worldX;
    const float dy = ty - parent.worldY;
    const float d = std::hypot(dx, dy);
    float inner = 0.0f;  // the angle at the parent between the target line and the upper side
    if (l1 > 1e-6f && d > 1e-6f) {
        const float c = std::clamp((d * d + l1 * l1 - l2 * l2) / (2.0f * d * l1), -1.0f, 1.0f);
        inner = std::acos(c) * kRadiansToDegrees;
    }
    const float bend = state.bendPositive ? 1.0f : -1.0f;
    const float toTarget = std::atan2(dy, dx) * kRadiansToDegrees;
    const float upper = std::atan2(child.worldY - parent.worldY, child.worldX - parent.worldX) * kRadiansToDegrees;
    float delta = toTarget - bend * inner - upper;
    TurnBone(parentIndex, (delta - 360.0f * std::floor(delta / 360.0f + 0.5f)) * mix);
    // The child then points at the target from where the parent put it.
    const Bone& moved = bones_[static_cast<size_t>(childIndex)];
    const float want = std::atan2(ty - moved.worldY, tx - moved.worldX) * kRadiansToDegrees;
    delta = want - moved.WorldRotationX();
    TurnBone(childIndex, (delta - 360.0f * std::floor(delta / 360.0f + 0.5f)) * mix);
}

void Skeleton::UpdateBones(size_t first) {
    for (size_t i = first; i < bones_.size(); ++i) {
        Bone& bone = bones_[i];
        const float rotation = bone.rotation + bone.ikRotation;
        const float rx = rotation + bone.shearX;
        const float ry = rotation + 90.0f + bone.shearY;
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
