#pragma once
// Skeleton: one posed instance of skeleton data. Bones carry a local transform (position,
// rotation, scale, shear) and the world transform worked out from it: a 2 x 2 matrix
// [a b; c d] and an origin (worldX, worldY) in skeleton space. Slots carry the colours, the
// attachment and the deform (vertex offsets of a vertex attachment) that animations set. A
// skin decides which attachment a name gives in a slot; names the skin lacks fall back to the
// data's default skin.
//
// Constraints (IK, transform, path) apply in their data's `order`, interleaved with the bone
// updates: before a constraint, the bones it reads and moves are worked out; after it, the
// bones below the ones it moved are worked out again from their new world transforms.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/vector_math.h"
#include "player/skeletal/spine/path_geometry.h"
#include "player/skeletal/spine/skeleton_data.h"

namespace Taleweave::Player::Spine {

struct Bone : BoneLocal {
    const BoneData* data = nullptr;
    // The local transform the world transform stands for: the pose's own values, changed by
    // the constraints that moved the bone during the last UpdateWorldTransform.
    BoneLocal applied;
    // World transform.
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float worldX = 0.0f;
    float worldY = 0.0f;

    void SetToSetupPose();
    // A point of the bone's space in skeleton space.
    Platform::Vector2 LocalToWorld(float lx, float ly) const {
        return {a * lx + b * ly + worldX, c * lx + d * ly + worldY};
    }
    // The world rotation of the bone's x axis, degrees.
    float WorldRotationX() const;
    float WorldScaleX() const;
};

struct Slot {
    const SlotData* data = nullptr;
    Platform::Color color = Platform::Color::White();
    // Used when the slot's data has a dark colour (two-colour tint).
    Platform::Color dark = {0.0f, 0.0f, 0.0f, 1.0f};
    const Attachment* attachment = nullptr;
    // Offsets added to the attachment's vertices (empty: none); MeshAttachment::DeformLength
    // floats when set.
    std::vector<float> deform;
};

// What an animation may change of an IK constraint.
struct IkState {
    float mix = 1.0f;
    bool bendPositive = true;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& Data() const { return *data_; }

    std::vector<Bone>& Bones() { return bones_; }
    const std::vector<Bone>& Bones() const { return bones_; }
    std::vector<Slot>& Slots() { return slots_; }
    const std::vector<Slot>& Slots() const { return slots_; }
    // Slot indices, first drawn first.
    std::vector<int>& DrawOrder() { return drawOrder_; }
    const std::vector<int>& DrawOrder() const { return drawOrder_; }

    // One per constraint of the data, in its order.
    std::vector<IkState>& IkStates() { return ik_; }
    const std::vector<IkState>& IkStates() const { return ik_; }
    std::vector<TransformMix>& TransformMixes() { return transform_; }
    const std::vector<TransformMix>& TransformMixes() const { return transform_; }
    std::vector<PathState>& PathStates() { return path_; }
    const std::vector<PathState>& PathStates() const { return path_; }

    Bone* FindBone(std::string_view name);
    Slot* FindSlot(std::string_view name);

    // The skin by name; throws SpineArgumentError when the data has no such skin (also for
    // the empty name). See SetSkin(const Skin*).
    void SetSkin(std::string_view name);
    // Changes the skin: where a slot shows an attachment of the old skin, the new skin's
    // attachment of the same name replaces it (the slot keeps the old one when the new skin
    // has none). Without an old skin, each slot takes its setup attachment from the new skin
    // when it has one. None keeps only the default skin.
    void SetSkin(const Skin* skin);
    const Skin* CurrentSkin() const { return skin_; }

    // The attachment of that name for the slot: the skin's, else the default skin's.
    const Attachment* GetAttachment(int slot, std::string_view name) const;

    // Bones and constraints.
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    void SetToSetupPose();

    // Works out every bone's world transform from the local ones, parents first, with the
    // constraints applied in their order.
    void UpdateWorldTransform();

    // The attachment's vertices in skeleton space (x, y pairs) for the slot: through the
    // slot's bone, or through the bones of the weights, with the slot's deform added when it
    // has the attachment's length. `out` is resized to vertexCount * 2.
    void ComputeWorldVertices(const VertexAttachment& attachment, const Slot& slot, std::vector<float>& out) const;

    Platform::Color color = Platform::Color::White();
    float x = 0.0f;  // the root bones' origin
    float y = 0.0f;

private:
    enum class StepKind : std::uint8_t { Bone, Ik, Transform, Path };
    struct Step {
        StepKind kind;
        int index;
    };

    void CacheSetupAttachments();
    void BuildUpdateOrder();
    // The part of the parent's 2 x 2 matrix the bone takes, by its inherit mode, as
    // [ma mb; mc md]; the identity for a root.
    void ParentBasis(const Bone& bone, float& ma, float& mb, float& mc, float& md) const;
    // The bone's world transform from its applied values and its parent's world transform.
    void UpdateBone(int bone);
    // The applied values that give the bone's current world transform under its parent.
    void UpdateAppliedTransform(int bone);
    void ApplyIk(const IkConstraintData& ik, const IkState& state);
    void ApplyTransform(const TransformConstraintData& constraint, const TransformMix& mix);
    void ApplyPath(const PathConstraintData& constraint, const PathState& state);
    // Turns `bone` by `degrees` of world rotation and works out its world transform again.
    void TurnBone(int bone, float degrees);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<int> drawOrder_;
    std::vector<IkState> ik_;
    std::vector<TransformMix> transform_;
    std::vector<PathState> path_;
    std::vector<Step> updateOrder_;
    // Reused by the path constraints.
    std::vector<float> pathVertices_;
    std::vector<float> pathDistances_;
    PathGeometry pathGeometry_;
    std::vector<const Attachment*> setupAttachments_;
    const Skin* skin_ = nullptr;
};

}  // namespace Taleweave::Player::Spine
