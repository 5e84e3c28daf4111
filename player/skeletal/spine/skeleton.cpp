/*
 * Poses a skeleton: local bone values become world matrices, constraints then bend the result, and
 * slots show attachments looked up through the current skin. The constructor works out one list of
 * steps, and UpdateWorldTransform copies the local pose into `applied` and runs that list.
 * Constraints change `applied` and the world matrix but not the local pose, and those that write
 * the matrix directly call UpdateAppliedTransform so that both describe the same bone. After a
 * change to the pose, world values stay old until UpdateWorldTransform runs again.
 */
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
// `degrees` turned into the range -180..180.
float ShortestTurn(float degrees) { return degrees - 360.0f * std::floor(degrees / 360.0f + 0.5f); }

// Turns the bone's world matrix (both axes) by `degrees`.
void TurnWorld(Bone& bone, float degrees) {
    const float cos = CosDeg(degrees);
    const float sin = SinDeg(degrees);
    // The old values are copied first, because the new c and d still need the a and b from before
    // the turn.
    const float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
    bone.a = cos * a - sin * c;
    bone.b = cos * b - sin * d;
    bone.c = sin * a + cos * c;
    bone.d = sin * b + cos * d;
}

}  // namespace

// Only the BoneLocal part is assigned; `applied` and the world matrix keep their values until the
// next UpdateWorldTransform.
void Bone::SetToSetupPose() { static_cast<BoneLocal&>(*this) = *data; }

// (a, c) is the bone's x axis in the world, so its direction is the rotation, in -180..180.
float Bone::WorldRotationX() const { return std::atan2(c, a) * kRadiansToDegrees; }
// The length of the x axis is never negative, so a mirrored bone cannot be told from this value.
float Bone::WorldScaleX() const { return std::sqrt(a * a + c * c); }

// The order of the calls matters: the setup attachments must be cached before SetToSetupPose puts
// them into the slots, and both the update order and the pose must exist before the first
// UpdateWorldTransform. Null data throws before anything is read from it.
Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    if (!data_) throw SpineError("a skeleton needs skeleton data");
    bones_.resize(data_->bones.size());
    // Bones and slots point into the vectors of the data, so those must not be resized while the
    // skeleton lives.
    for (size_t i = 0; i < bones_.size(); ++i) bones_[i].data = &data_->bones[i];
    slots_.resize(data_->slots.size());
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots[i];
    setupAttachments_.resize(slots_.size(), nullptr);
    ik_.resize(data_->ikConstraints.size());
    transform_.resize(data_->transformConstraints.size());
    path_.resize(data_->pathConstraints.size());
    BuildUpdateOrder();
    CacheSetupAttachments();
    SetToSetupPose();
    UpdateWorldTransform();
}

// Builds the step list by walking the constraints in order, adding the bones each one reads or
// moves before the constraint itself. A bone can appear more than once, since those below a moved
// bone are due again. With root 0, arm 1 and target 3 under the root, hand 2 under the arm, and an
// IK constraint turning 1 towards 3, the list is 0, 3, 1, IK, 2. It appends without clearing, so
// it is meant to run once.
void Skeleton::BuildUpdateOrder() {
    const std::vector<BoneData>& bones = data_->bones;
    std::vector<bool> sorted(bones.size(), false);
    // Appends a bone's update after its parents'.
    auto sortBone = [&](int index, auto& self) -> void {
        // A parent index of -1 ends the climb at a root.
        if (index < 0 || sorted[static_cast<size_t>(index)]) return;
        self(bones[static_cast<size_t>(index)].parent, self);
        updateOrder_.push_back({StepKind::Bone, index});
        sorted[static_cast<size_t>(index)] = true;
    };
    // After a constraint has moved `moved`, the bones below them are worked out again; the
    // moved bones themselves keep what the constraint made of them.
    auto resetBelow = [&](const std::vector<int>& moved) {
        // One forward pass is enough only because a parent stands before its children in the list;
        // a child placed earlier would miss the mark of its parent.
        std::vector<bool> below(bones.size(), false);
        for (int m : moved) below[static_cast<size_t>(m)] = true;
        for (size_t i = 0; i < bones.size(); ++i) {
            const int parent = bones[i].parent;
            if (parent >= 0 && below[static_cast<size_t>(parent)]) {
                below[i] = true;
                sorted[i] = false;
            }
        }
        // A moved bone below another moved one was just unmarked by the loop, as with the lower
        // bone of a two-bone IK chain. Marking it again keeps a later Bone step from overwriting
        // what the constraint did.
        for (int m : moved) sorted[static_cast<size_t>(m)] = true;
    };

    // Every constraint by its order; at equal orders IK first, then transform, then path.
    struct Entry {
        int order;
        StepKind kind;
        int index;
    };
    std::vector<Entry> constraints;
    for (size_t i = 0; i < data_->ikConstraints.size(); ++i) {
        constraints.push_back({data_->ikConstraints[i].order, StepKind::Ik, static_cast<int>(i)});
    }
    for (size_t i = 0; i < data_->transformConstraints.size(); ++i) {
        constraints.push_back({data_->transformConstraints[i].order, StepKind::Transform, static_cast<int>(i)});
    }
    for (size_t i = 0; i < data_->pathConstraints.size(); ++i) {
        constraints.push_back({data_->pathConstraints[i].order, StepKind::Path, static_cast<int>(i)});
    }
    // The tie-break compares StepKind values, so it depends on the order of the enumerators. The
    // stable sort keeps constraints of the same order and kind as the data lists them.
    std::stable_sort(constraints.begin(), constraints.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.kind < b.kind;
    });

    for (const Entry& entry : constraints) {
        const std::vector<int>* moved = nullptr;
        switch (entry.kind) {
            case StepKind::Ik: {
                const IkConstraintData& ik = data_->ikConstraints[static_cast<size_t>(entry.index)];
                // The target is worked out first, since ApplyIk reads its world position.
                sortBone(ik.target, sortBone);
                for (int bone : ik.bones) sortBone(bone, sortBone);
                moved = &ik.bones;
                break;
            }
            case StepKind::Transform: {
                const TransformConstraintData& c = data_->transformConstraints[static_cast<size_t>(entry.index)];
                sortBone(c.target, sortBone);
                for (int bone : c.bones) sortBone(bone, sortBone);
                moved = &c.bones;
                break;
            }
            case StepKind::Path: {
                const PathConstraintData& c = data_->pathConstraints[static_cast<size_t>(entry.index)];
                // For a path constraint the target is a slot, so the bone is found through it.
                sortBone(data_->slots[static_cast<size_t>(c.target)].bone, sortBone);
                // Whatever path the slot shows, the bones that carry it come first.
                for (const auto& skin : data_->skins) {
                    // All skins are searched, not just the current one, because SetSkin does not
                    // build the list again.
                    const std::vector<Skin::Entry>* attachments = skin->Entries(c.target);
                    if (attachments == nullptr) continue;
                    for (const Skin::Entry& a : *attachments) {
                        if (a.second->type != AttachmentType::Path) continue;
                        for (int bone : static_cast<const PathAttachment&>(*a.second).bones) sortBone(bone, sortBone);
                    }
                }
                for (int bone : c.bones) sortBone(bone, sortBone);
                moved = &c.bones;
                break;
            }
            case StepKind::Bone: break;
        }
        updateOrder_.push_back({entry.kind, entry.index});
        // This only unmarks bones; they are added again when a later constraint needs them or by
        // the loop at the end.
        if (moved != nullptr) resetBelow(*moved);
    }
    // Picks up the bones no constraint asked for and those still unmarked after the last
    // constraints.
    for (size_t i = 0; i < bones.size(); ++i) sortBone(static_cast<int>(i), sortBone);
}

// A plain search in list order: the first match wins, and an unknown name gives null.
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

// An unknown name throws before the current skin or a slot has changed.
void Skeleton::SetSkin(std::string_view name) {
    const Skin* skin = data_->FindSkin(name);
    if (skin == nullptr) throw SpineArgumentError("Skin not found: " + std::string(name));
    SetSkin(skin);
}

// Changes the skin and swaps what the slots show, without resetting the pose. A null skin leaves
// the slots showing what they did and only alters later lookups.
void Skeleton::SetSkin(const Skin* skin) {
    if (skin == skin_) return;
    if (skin != nullptr) {
        for (size_t i = 0; i < slots_.size(); ++i) {
            Slot& slot = slots_[i];
            const int index = static_cast<int>(i);
            if (skin_ != nullptr) {
                // Attachments of the old skin are swapped for the new skin's of the same name.
                const std::vector<Skin::Entry>* entries = skin_->Entries(index);
                // A slot that shows nothing stays empty when one skin replaces another.
                if (entries == nullptr || slot.attachment == nullptr) continue;
                for (const Skin::Entry& entry : *entries) {
                    if (entry.second.get() != slot.attachment) continue;
                    // If the new skin has nothing under that name, the slot keeps the old skin's
                    // attachment.
                    if (const Attachment* replacement = skin->Find(index, entry.first)) slot.attachment = replacement;
                    break;
                }
            } else if (slot.data->attachment) {
                // With no skin before, there is no old entry to match, so the slot's setup name is
                // looked up instead. A match replaces whatever the slot shows at that moment, even
                // if it was empty.
                if (const Attachment* a = skin->Find(index, *slot.data->attachment)) slot.attachment = a;
            }
        }
    }
    skin_ = skin;
    // This has to follow the assignment above, because GetAttachment reads skin_.
    CacheSetupAttachments();
}

// The current skin hides the default one name by name: a name it lacks is still found in the
// default skin, and null comes back when neither has it.
const Attachment* Skeleton::GetAttachment(int slot, std::string_view name) const {
    if (skin_ != nullptr) {
        if (const Attachment* a = skin_->Find(slot, name)) return a;
    }
    if (data_->defaultSkin != nullptr) return data_->defaultSkin->Find(slot, name);
    return nullptr;
}

// Resolves the setup names ahead of time so that SetSlotsToSetupPose needs no lookups by name. The
// result depends on skin_ and is stale once that changes.
void Skeleton::CacheSetupAttachments() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        const SlotData& data = *slots_[i].data;
        setupAttachments_[i] = data.attachment ? GetAttachment(static_cast<int>(i), *data.attachment) : nullptr;
    }
}

// Resets the constraint settings along with the bones, as both belong to the pose that can be
// changed. World matrices are not touched here.
void Skeleton::SetBonesToSetupPose() {
    for (Bone& bone : bones_) bone.SetToSetupPose();
    for (size_t i = 0; i < ik_.size(); ++i) {
        ik_[i] = {data_->ikConstraints[i].mix, data_->ikConstraints[i].bendPositive};
    }
    for (size_t i = 0; i < transform_.size(); ++i) transform_[i] = data_->transformConstraints[i].mix;
    for (size_t i = 0; i < path_.size(); ++i) path_[i] = data_->pathConstraints[i].setup;
}

// Draw order goes back to the order of the slots in the data, and a cleared deform makes
// ComputeWorldVertices use the plain vertices again.
void Skeleton::SetSlotsToSetupPose() {
    drawOrder_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        drawOrder_[i] = static_cast<int>(i);
        slot.color = slot.data->color;
        // A slot without a dark colour gets black at full alpha.
        slot.dark = slot.data->dark.value_or(Platform::Color{0.0f, 0.0f, 0.0f, 1.0f});
        slot.attachment = setupAttachments_[i];
        slot.deform.clear();
    }
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::UpdateWorldTransform() {
    // Starting again from the local pose drops what the constraints did last time; otherwise their
    // turns would add up from one update to the next.
    for (Bone& bone : bones_) bone.applied = static_cast<const BoneLocal&>(bone);
    for (const Step& step : updateOrder_) {
        const size_t i = static_cast<size_t>(step.index);
        switch (step.kind) {
            // The same bone may come up again after a constraint has moved one above it, and is
            // then rebuilt from `applied` on the new parent.
            case StepKind::Bone: UpdateBone(step.index); break;
            case StepKind::Ik: ApplyIk(data_->ikConstraints[i], ik_[i]); break;
            case StepKind::Transform: ApplyTransform(data_->transformConstraints[i], transform_[i]); break;
            case StepKind::Path: ApplyPath(data_->pathConstraints[i], path_[i]); break;
        }
    }
}

void Skeleton::TurnBone(int index, float degrees) {
    Bone& bone = bones_[static_cast<size_t>(index)];
    // A mirrored parent turns its children the other way round.
    float turn = degrees;
    if (bone.data->parent >= 0) {
        const Bone& p = bones_[static_cast<size_t>(bone.data->parent)];
        // A negative determinant means the parent is mirrored. With a parent of a = 1 and d = -1,
        // a local turn of 30 shows as -30 in the world, so the sign is swapped. The three modes
        // named here take a basis without the mirroring and need no swap.
        if (p.a * p.d - p.b * p.c < 0.0f && bone.data->inherit != Inherit::OnlyTranslation &&
            bone.data->inherit != Inherit::NoRotationOrReflection &&
            bone.data->inherit != Inherit::NoScaleOrReflection) {
            turn = -turn;
        }
    }
    bone.applied.rotation += turn;
    // Only this bone's matrix is renewed; bones below it wait for their own step or an explicit
    // UpdateBone.
    UpdateBone(index);
}

void Skeleton::ApplyIk(const IkConstraintData& ik, const IkState& state) {
    const float mix = std::clamp(state.mix, 0.0f, 1.0f);
    // With no mix the bones keep the pose they came with.
    if (mix <= 0.0f || ik.bones.empty()) return;
    const Bone& target = bones_[static_cast<size_t>(ik.target)];
    const float tx = target.worldX;
    const float ty = target.worldY;
    if (ik.bones.size() == 1) {
        const Bone& bone = bones_[static_cast<size_t>(ik.bones[0])];
        const float want = std::atan2(ty - bone.worldY, tx - bone.worldX) * kRadiansToDegrees;
        // The shortest turn keeps the bone from going the long way round: from 170 to -170 the
        // difference is -340, which becomes 20, and a mix of 0.5 turns it by 10.
        TurnBone(ik.bones[0], ShortestTurn(want - bone.WorldRotationX()) * mix);
        return;
    }
    // The first bone is the upper one and the second hangs from it, so that rebuilding the child
    // picks up the parent's turn.
    const int parentIndex = ik.bones[0];
    const int childIndex = ik.bones[1];
    const Bone& parent = bones_[static_cast<size_t>(parentIndex)];
    const Bone& child = bones_[static_cast<size_t>(childIndex)];
    // The two sides of the triangle the chain makes with the target (law of cosines).
    const float l1 = std::hypot(child.worldX - parent.worldX, child.worldY - parent.worldY);
    // The upper side is measured between the two origins, but no bone marks the far end of the
    // lower side, so that one comes from the child's length and world scale.
    const float l2 = child.data->length * child.WorldScaleX();
    const float dx = tx - parent.worldX;
    const float dy = ty - parent.worldY;
    const float d = std::hypot(dx, dy);
    float inner = 0.0f;  // the angle at the parent between the target line and the upper side
    // A zero side or a target on the parent's origin would divide by zero; the inner angle then
    // stays 0.
    if (l1 > 1e-6f && d > 1e-6f) {
        // With sides 3 and 4 and a target 5 away, the cosine is 18 / 30 = 0.6 and the angle about
        // 53 degrees. A target 10 away gives 1.55, and the clamp turns that into a straight chain
        // instead of a NaN from acos.
        const float c = std::clamp((d * d + l1 * l1 - l2 * l2) / (2.0f * d * l1), -1.0f, 1.0f);
        inner = std::acos(c) * kRadiansToDegrees;
    }
    const float bend = state.bendPositive ? 1.0f : -1.0f;
    const float toTarget = std::atan2(dy, dx) * kRadiansToDegrees;
    const float upper = std::atan2(child.worldY - parent.worldY, child.worldX - parent.worldX) * kRadiansToDegrees;
    // `upper` is the direction from parent to child rather than the parent's x axis, so a child
    // set off to the side still lands where the triangle wants it. A positive bend turns the
    // parent below the target line, and the child then turns back up.
    TurnBone(parentIndex, ShortestTurn(toTarget - bend * inner - upper) * mix);
    // The child then points at the target from where the parent put it.
    UpdateBone(childIndex);
    const Bone& moved = bones_[static_cast<size_t>(childIndex)];
    const float want = std::atan2(ty - moved.worldY, tx - moved.worldX) * kRadiansToDegrees;
    // With a partial mix the parent stops short, and the child covers the same share of its own
    // remaining turn from there.
    TurnBone(childIndex, ShortestTurn(want - moved.WorldRotationX()) * mix);
}

// Gives the 2x2 matrix that a bone's local axes are multiplied by, according to its inherit mode.
// UpdateBone multiplies by it and UpdateAppliedTransform undoes it, so both must get it from here
// to stay inverse to each other. A bone without a parent gets the identity.
void Skeleton::ParentBasis(const Bone& bone, float& ma, float& mb, float& mc, float& md) const {
    ma = 1.0f;
    mb = 0.0f;
    mc = 0.0f;
    md = 1.0f;
    const int parentIndex = bone.data->parent;
    if (parentIndex < 0) return;
    const Bone& p = bones_[static_cast<size_t>(parentIndex)];
    switch (bone.data->inherit) {
        case Inherit::Normal:
            ma = p.a;
            mb = p.b;
            mc = p.c;
            md = p.d;
            break;
        // The identity set above stays, so the parent affects only the position.
        case Inherit::OnlyTranslation: break;
        case Inherit::NoRotationOrReflection: {
            // The parent's scale along the world axes: the length of its x axis, and the
            // area it scales by divided by that.
            const float sx = std::sqrt(p.a * p.a + p.c * p.c);
            // A parent turned by 90 degrees and scaled 2 by 3 has a = 0, b = -3, c = 2, d = 0: sx
            // is 2, the area 6 and md 3. The absolute value drops the mirroring.
            const float det = std::fabs(p.a * p.d - p.b * p.c);
            ma = sx;
            // With the x axis collapsed the division is impossible, so the length of the y axis is
            // used.
            md = sx > 1e-6f ? det / sx : std::sqrt(p.b * p.b + p.d * p.d);
            break;
        }
        case Inherit::NoScale:
        case Inherit::NoScaleOrReflection: {
            // The parent's x axis direction, and the axis at a quarter turn from it
            // (mirrored with a mirrored parent unless reflection is dropped too).
            const float len = std::sqrt(p.a * p.a + p.c * p.c);
            // A collapsed x axis has no direction and counts as unturned.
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
}

// Builds the world matrix and position from `applied`. The parent's matrix must already be up to
// date, which the step order sees to. Without shear the y axis stands 90 degrees from the x axis,
// so rotation 0 and scale 1 give the identity.
void Skeleton::UpdateBone(int index) {
    Bone& bone = bones_[static_cast<size_t>(index)];
    const BoneLocal& l = bone.applied;
    const float rx = l.rotation + l.shearX;
    const float ry = l.rotation + 90.0f + l.shearY;
    const float la = CosDeg(rx) * l.scaleX;
    const float lb = CosDeg(ry) * l.scaleY;
    const float lc = SinDeg(rx) * l.scaleX;
    const float ld = SinDeg(ry) * l.scaleY;
    const int parentIndex = bone.data->parent;
    if (parentIndex < 0) {
        // Root bones are shifted by the skeleton's own position; the others get that shift through
        // their parents.
        bone.worldX = l.x + x;
        bone.worldY = l.y + y;
    } else {
        const Bone& p = bones_[static_cast<size_t>(parentIndex)];
        // The position goes through the parent's whole matrix in every inherit mode; only the axes
        // below use the reduced basis.
        bone.worldX = p.a * l.x + p.b * l.y + p.worldX;
        bone.worldY = p.c * l.x + p.d * l.y + p.worldY;
    }
    float ma, mb, mc, md;
    ParentBasis(bone, ma, mb, mc, md);
    bone.a = ma * la + mb * lc;
    bone.b = ma * lb + mb * ld;
    bone.c = mc * la + md * lc;
    bone.d = mc * lb + md * ld;
}

// Works backwards from the world matrix to `applied`, for constraints that write world values
// directly. Without it a later TurnBone or local transform constraint would start from the values
// before the change.
void Skeleton::UpdateAppliedTransform(int index) {
    Bone& bone = bones_[static_cast<size_t>(index)];
    BoneLocal& l = bone.applied;
    // The origin through the parent's whole matrix, as UpdateBone places it.
    float px = bone.worldX - x;
    float py = bone.worldY - y;
    if (bone.data->parent >= 0) {
        const Bone& p = bones_[static_cast<size_t>(bone.data->parent)];
        const float det = p.a * p.d - p.b * p.c;
        // A flattened parent cannot be inverted, so `applied` stays as it was.
        if (std::fabs(det) < 1e-12f) return;
        const float dx = bone.worldX - p.worldX;
        const float dy = bone.worldY - p.worldY;
        px = (p.d * dx - p.b * dy) / det;
        py = (p.a * dy - p.c * dx) / det;
    }
    // The local matrix: the inherited basis undone.
    float ma, mb, mc, md;
    ParentBasis(bone, ma, mb, mc, md);
    const float mdet = ma * md - mb * mc;
    // Tested before anything is written, so `applied` is replaced either whole or not at all.
    if (std::fabs(mdet) < 1e-12f) return;
    const float la = (md * bone.a - mb * bone.c) / mdet;
    const float lb = (md * bone.b - mb * bone.d) / mdet;
    const float lc = (ma * bone.c - mc * bone.a) / mdet;
    const float ld = (ma * bone.d - mc * bone.b) / mdet;
    // Taken apart as rotation, scale and shear of the y axis (no shear of x).
    l.x = px;
    l.y = py;
    // Any shear of x is folded into the other values: rotation 30 with shearX 10 has its axes at
    // 40 and 120 degrees, and comes back as rotation 40 with shearY -10. The matrix is the same
    // although the numbers differ.
    l.shearX = 0.0f;
    l.scaleX = std::hypot(la, lc);
    l.rotation = l.scaleX > 1e-12f ? std::atan2(lc, la) * kRadiansToDegrees : 0.0f;
    // Mirroring is put on the y scale, since the x scale is a length here: scales of -1 and 1 come
    // back as rotation 180 with scales 1 and -1.
    const float sign = la * ld - lb * lc < 0.0f ? -1.0f : 1.0f;
    l.scaleY = sign * std::hypot(lb, ld);
    const float yAngle =
        std::fabs(l.scaleY) > 1e-12f ? std::atan2(sign * ld, sign * lb) * kRadiansToDegrees : l.rotation + 90.0f;
    l.shearY = ShortestTurn(yAngle - l.rotation - 90.0f);
}

// Pulls the listed bones towards the target, in local values or in world space. Relative mode adds
// the target's values on top of the bone's own; otherwise the bone moves from its own value to the
// target's by the mix.
void Skeleton::ApplyTransform(const TransformConstraintData& c, const TransformMix& mix) {
    const bool translate = mix.x != 0.0f || mix.y != 0.0f;
    if (mix.rotate == 0.0f && !translate && mix.scaleX == 0.0f && mix.scaleY == 0.0f && mix.shearY == 0.0f) return;
    const Bone& target = bones_[static_cast<size_t>(c.target)];
    if (c.local) {
        // `applied` is read rather than the pose, so what earlier constraints did to the target
        // counts.
        const BoneLocal& t = target.applied;
        for (int index : c.bones) {
            Bone& bone = bones_[static_cast<size_t>(index)];
            BoneLocal l = bone.applied;
            if (c.relative) {
                l.rotation += (t.rotation + c.offsetRotation) * mix.rotate;
                l.x += (t.x + c.offsetX) * mix.x;
                l.y += (t.y + c.offsetY) * mix.y;
                // Only the target's departure from scale 1 is passed on: a target scale of 1.5
                // with no offset and a mix of 0.5 multiplies by 1.25.
                l.scaleX *= (t.scaleX - 1.0f + c.offsetScaleX) * mix.scaleX + 1.0f;
                l.scaleY *= (t.scaleY - 1.0f + c.offsetScaleY) * mix.scaleY + 1.0f;
                l.shearY += (t.shearY + c.offsetShearY) * mix.shearY;
            } else {
                l.rotation += ShortestTurn(t.rotation - l.rotation + c.offsetRotation) * mix.rotate;
                l.x += (t.x - l.x + c.offsetX) * mix.x;
                l.y += (t.y - l.y + c.offsetY) * mix.y;
                l.scaleX += (t.scaleX - l.scaleX + c.offsetScaleX) * mix.scaleX;
                l.scaleY += (t.scaleY - l.scaleY + c.offsetScaleY) * mix.scaleY;
                l.shearY += ShortestTurn(t.shearY - l.shearY + c.offsetShearY) * mix.shearY;
            }
            bone.applied = l;
            // Rebuilt at once, so that a child further on in the list builds on the new matrix.
            UpdateBone(index);
        }
        return;
    }
    // In world space. A mirrored target turns the offsets the other way round.
    const float reflect = target.a * target.d - target.b * target.c < 0.0f ? -1.0f : 1.0f;
    const float offsetRotation = c.offsetRotation * reflect;
    const float offsetShearY = c.offsetShearY * reflect;
    const float targetX = std::atan2(target.c, target.a) * kRadiansToDegrees;
    // About 90 for an unsheared target, but possibly a full turn away; ShortestTurn brings it back
    // into range where it is used.
    const float targetShear = std::atan2(target.d, target.b) * kRadiansToDegrees - targetX;
    const float targetScaleX = std::hypot(target.a, target.c);
    const float targetScaleY = std::hypot(target.b, target.d);
    // The offset lies in the target's own space and so turns and scales with it.
    const Platform::Vector2 point = target.LocalToWorld(c.offsetX, c.offsetY);
    for (int index : c.bones) {
        Bone& bone = bones_[static_cast<size_t>(index)];
        if (mix.rotate != 0.0f) {
            const float current = std::atan2(bone.c, bone.a) * kRadiansToDegrees;
            const float turn =
                c.relative ? ShortestTurn(targetX + offsetRotation) : ShortestTurn(targetX - current + offsetRotation);
            // Both axes turn together, which keeps the bone's scale and shear. For a bone at 10, a
            // target at 30 and a mix of 0.5, the relative form ends at 25 and the other at 20.
            TurnWorld(bone, turn * mix.rotate);
        }
        if (translate) {
            if (c.relative) {
                bone.worldX += point.x * mix.x;
                bone.worldY += point.y * mix.y;
            } else {
                bone.worldX += (point.x - bone.worldX) * mix.x;
                bone.worldY += (point.y - bone.worldY) * mix.y;
            }
        }
        if (mix.scaleX != 0.0f) {
            const float s = std::hypot(bone.a, bone.c);
            // The axis is stretched by a ratio so that its direction stays: from 2 towards 4 at a
            // mix of 0.5 the length should be 3, so k is 1.5. An axis of no length has no ratio
            // and is left alone in the absolute form.
            const float k = c.relative
                                ? (targetScaleX - 1.0f + c.offsetScaleX) * mix.scaleX + 1.0f
                                : (s > 1e-12f ? (s + (targetScaleX - s + c.offsetScaleX) * mix.scaleX) / s : 1.0f);
            bone.a *= k;
            bone.c *= k;
        }
        if (mix.scaleY != 0.0f) {
            const float s = std::hypot(bone.b, bone.d);
            const float k = c.relative
                                ? (targetScaleY - 1.0f + c.offsetScaleY) * mix.scaleY + 1.0f
                                : (s > 1e-12f ? (s + (targetScaleY - s + c.offsetScaleY) * mix.scaleY) / s : 1.0f);
            bone.b *= k;
            bone.d *= k;
        }
        if (mix.shearY != 0.0f) {
            // The angle of the y axis from the x axis, 90 degrees without shear.
            const float xAngle = std::atan2(bone.c, bone.a) * kRadiansToDegrees;
            // The angles are read again here because the rotation above may have turned both axes.
            const float yAngle = std::atan2(bone.d, bone.b) * kRadiansToDegrees;
            const float shear =
                c.relative ? ShortestTurn(targetShear - 90.0f) : ShortestTurn(targetShear - (yAngle - xAngle));
            const float angle = yAngle + (shear + offsetShearY) * mix.shearY;
            // The y axis is set anew at its old length, so shearing does not change the scale just
            // worked out.
            const float length = std::hypot(bone.b, bone.d);
            bone.b = CosDeg(angle) * length;
            bone.d = SinDeg(angle) * length;
        }
        UpdateAppliedTransform(index);
    }
}

// Places the listed bones along the path shown by the target slot and turns them to follow it.
// Distances for the whole chain are worked out first, from the bones as they stand, before any of
// them is moved or scaled.
void Skeleton::ApplyPath(const PathConstraintData& c, const PathState& state) {
    if (state.mixRotate == 0.0f && state.mixX == 0.0f && state.mixY == 0.0f) return;
    const Slot& slot = slots_[static_cast<size_t>(c.target)];
    // What the slot shows can change with the skin or the pose; without a path the constraint does
    // nothing.
    if (slot.attachment == nullptr || slot.attachment->type != AttachmentType::Path) return;
    const auto& path = static_cast<const PathAttachment&>(*slot.attachment);
    ComputeWorldVertices(path, slot, pathVertices_);
    PathGeometry& geometry = pathGeometry_;
    // The path is measured on each call because the bones carrying it may have moved. The buffers
    // are shared by the path constraints and hold only the latest one's data.
    geometry.Set(pathVertices_.data(), path.vertexCount, path.closed, path.constantSpeed, path.lengths);
    const float length = geometry.Length();
    if (geometry.CurveCount() == 0) return;

    // Each bone's distance along the path, and one more past the last bone for the chains.
    const size_t count = c.bones.size();
    pathDistances_.resize(count + 1);
    // In percent mode a position of 0.25 on a path of length 400 starts at 100.
    float at = c.positionMode == PathPositionMode::Percent ? state.position * length : state.position;
    auto boneLength = [this](int index) {
        const Bone& bone = bones_[static_cast<size_t>(index)];
        return bone.data->length * std::hypot(bone.a, bone.c);
    };
    float meanLength = 0.0f;
    if (c.spacingMode == PathSpacingMode::Proportional && count > 0) {
        for (int index : c.bones) meanLength += boneLength(index);
        meanLength /= static_cast<float>(count);
    }
    for (size_t i = 0; i < count; ++i) {
        pathDistances_[i] = at;
        switch (c.spacingMode) {
            case PathSpacingMode::Length: at += boneLength(c.bones[i]) + state.spacing; break;
            case PathSpacingMode::Fixed: at += state.spacing; break;
            case PathSpacingMode::Percent: at += state.spacing * length; break;
            case PathSpacingMode::Proportional:
                // The spacing is shared out by bone length: on 400 units with spacing 0.1 the base
                // step is 40, and bones of 10 and 30 with a mean of 20 step by 20 and 60. When the
                // bones have no length, the steps are equal.
                at += state.spacing * length * (meanLength > 1e-6f ? boneLength(c.bones[i]) / meanLength : 1.0f);
                break;
        }
    }
    pathDistances_[count] = at;

    // The extra entry makes this index valid even for an empty list of bones.
    PathPoint here = geometry.At(pathDistances_[0]);
    for (size_t i = 0; i < count; ++i) {
        const int index = c.bones[i];
        Bone& bone = bones_[static_cast<size_t>(index)];
        const PathPoint next = geometry.At(pathDistances_[i + 1]);
        bone.worldX += (here.x - bone.worldX) * state.mixX;
        bone.worldY += (here.y - bone.worldY) * state.mixY;
        if (state.mixRotate != 0.0f) {
            float direction = here.angle * kRadiansToDegrees;
            if (c.rotateMode != PathRotateMode::Tangent) {
                const float dx = next.x - here.x;
                const float dy = next.y - here.y;
                // If both points coincide there is no chord, and the tangent direction stays.
                if (dx != 0.0f || dy != 0.0f) direction = std::atan2(dy, dx) * kRadiansToDegrees;
                const float own = boneLength(index);
                if (c.rotateMode == PathRotateMode::ChainScale && own > 1e-6f) {
                    // Stretches only the x axis so that the bone spans to the next point: a gap of
                    // 60 for a bone of 50 gives 1.2 at full mix. A bone without length is skipped,
                    // as it cannot be stretched to fit.
                    const float k = (std::hypot(dx, dy) / own - 1.0f) * state.mixRotate + 1.0f;
                    bone.a *= k;
                    bone.c *= k;
                }
            }
            const float current = std::atan2(bone.c, bone.a) * kRadiansToDegrees;
            TurnWorld(bone, ShortestTurn(direction + c.offsetRotation - current) * state.mixRotate);
        }
        UpdateAppliedTransform(index);
        // The next bone starts at the point this one aims for, which spares a second lookup.
        here = next;
    }
}

// Turns an attachment's vertices into x, y pairs in skeleton space, from the bones' current world
// matrices, which must therefore be up to date. Weighted vertices blend several bones, others
// follow the slot's bone.
void Skeleton::ComputeWorldVertices(const VertexAttachment& attachment, const Slot& slot,
                                    std::vector<float>& out) const {
    const size_t count = static_cast<size_t>(attachment.vertexCount);
    out.resize(count * 2);
    // A deform of the wrong length, for instance one made for another attachment, is ignored
    // instead of being read out of step.
    const bool deformed = !slot.deform.empty() && slot.deform.size() == attachment.DeformLength();
    if (!attachment.weighted) {
        const Bone& bone = bones_[static_cast<size_t>(slot.data->bone)];
        for (size_t v = 0; v < count && 2 * v + 1 < attachment.vertices.size(); ++v) {
            float lx = attachment.vertices[2 * v];
            float ly = attachment.vertices[2 * v + 1];
            if (deformed) {
                lx += slot.deform[2 * v];
                ly += slot.deform[2 * v + 1];
            }
            const Platform::Vector2 p = bone.LocalToWorld(lx, ly);
            out[2 * v] = p.x;
            out[2 * v + 1] = p.y;
        }
        return;
    }
    // Runs on across all vertices: bone counts of 2 and 1 give entries 0 and 1 to the first vertex
    // and entry 2, with weights from index 6, to the second.
    size_t entry = 0;
    for (size_t v = 0; v < count && v < attachment.boneCounts.size(); ++v) {
        float wx = 0.0f;
        float wy = 0.0f;
        for (int k = 0; k < attachment.boneCounts[v]; ++k, ++entry) {
            const Bone& b = bones_[static_cast<size_t>(attachment.bones[entry])];
            float lx = attachment.weights[3 * entry];
            float ly = attachment.weights[3 * entry + 1];
            const float w = attachment.weights[3 * entry + 2];
            // In the weighted case the deform holds one x, y offset per bone entry, not per
            // vertex, so it is indexed by `entry`.
            if (deformed) {
                lx += slot.deform[2 * entry];
                ly += slot.deform[2 * entry + 1];
            }
            const Platform::Vector2 p = b.LocalToWorld(lx, ly);
            // The sum is not divided by the total weight, so the weights of a vertex are expected
            // to add up to 1: x of 10 at 0.25 and 20 at 0.75 give 17.5.
            wx += p.x * w;
            wy += p.y * w;
        }
        out[2 * v] = wx;
        out[2 * v + 1] = wy;
    }
}

}  // namespace Taleweave::Player::Spine
