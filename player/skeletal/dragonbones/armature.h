#pragma once
// Armature: one posed instance of an ArmatureData. It holds the bones (animated local pose,
// an offset the owner may add, global transform after the IK constraints), the slots (which
// display of their list they show, colour, mesh deform, nested armatures) and the draw
// order, plays one animation state at a time, reports the events its animation passes, and
// writes its drawable geometry (nested armatures' included) into a reusable buffer.
//
// Time moves only through Advance(t): animation time and its events, then bone poses and IK,
// slot displays and colours, mesh deforms, the draw order, and the nested armatures shown.
// Nothing runs on its own clock.
//
// Textures are not the runtime's business: a display refers to its atlas data (holding the
// drawing side's material) and its region, both resolved when the armature is built or its
// skin replaced, and kept alive by reference, so removing a registration later changes
// nothing here.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "player/skeletal/dragonbones/skeleton_data.h"
#include "player/skeletal/dragonbones/texture_atlas.h"

namespace Taleweave::Player::DragonBones {

class Armature;

enum class OffsetMode : std::uint8_t { None, Additive };

class Bone {
public:
    const std::string& Name() const { return data_->name; }
    Bone* Parent() const { return parent_; }

    OffsetMode offsetMode = OffsetMode::None;
    // Added to the animated pose at the next Advance while offsetMode is Additive (x, y and
    // rotation in radians are used).
    Transform offset;

    // The pose in the armature's frame as the last Advance computed it.
    const Transform& Global() const { return global_; }
    // Recomputes x, y, rotation, skew and scales of Global() from the global matrix.
    void RefreshGlobal();

private:
    friend class Armature;
    const BoneData* data_ = nullptr;
    Bone* parent_ = nullptr;
    Transform pose_;
    Transform global_;
    Matrix local_;  // the pose with the offset, as last posed
    Matrix globalMatrix_;
    float ikTurn_ = 0.0f;  // the turn IK gave it in this pose, kept when a chain above re-poses it
};

// A display of a slot's list with what it draws from, resolved at build time.
struct DisplayEntry {
    DisplayEntry();
    DisplayEntry(DisplayEntry&&) noexcept;
    ~DisplayEntry();

    const DisplayData* data = nullptr;
    std::shared_ptr<const TextureAtlasData> atlas;  // none: drawn as nothing
    const TextureRegion* region = nullptr;
    // Weighted meshes of another armature's skin: its bones -> ours (-1: none); empty when the
    // skin is the armature's own.
    std::vector<int> boneMap;
    std::shared_ptr<const void> owner;  // keeps `data` (and its skin's document) alive
    std::unique_ptr<Armature> child;    // Armature displays: the nested armature, or none
};

class Slot {
public:
    const std::string& Name() const { return data_->name; }

    int DisplayIndex() const { return displayIndex_; }
    // Shows entry `index` of the display list; -1 (or any index outside it) shows nothing.
    void SetDisplayIndex(int index) { displayIndex_ = index; }
    const std::vector<DisplayEntry>& Displays() const { return displays_; }
    // The shown entry, or none.
    const DisplayEntry* CurrentDisplay() const;
    // The nested armature the slot shows, or none.
    Armature* ChildArmature() const;
    const ColorTransform& Color() const { return color_; }

private:
    friend class Armature;
    const SlotData* data_ = nullptr;
    Bone* bone_ = nullptr;
    int displayIndex_ = -1;
    std::vector<DisplayEntry> displays_;
    ColorTransform color_;
    std::vector<float> deform_;  // offsets of the shown mesh; empty: none
};

class AnimationState {
public:
    const std::string& Name() const { return data_->name; }
    int PlayTimes() const { return playTimes_; }
    float Duration() const { return data_->Duration(); }
    // Seconds into the current pass (the duration once every pass of a counted play is done).
    float CurrentTime() const;
    void SetCurrentTime(float seconds);
    bool IsPlaying() const { return !paused_; }
    bool IsCompleted() const;
    void Stop() { paused_ = true; }

private:
    friend class Armature;
    // Whether the pass now playing is followed by another, so that its last key tweens on
    // towards its first.
    bool LoopsAgain() const;

    const AnimationData* data_ = nullptr;
    int playTimes_ = 1;
    double time_ = 0.0;
    bool paused_ = false;
    bool started_ = false;          // its first Advance has sent Start
    std::vector<int> displayKeys_;  // per slot timeline: the key last applied (-1: none yet)
};

// What an animation passed in one Advance. The pointers stay valid until the armature is
// advanced again, its skin replaced, or it is gone.
struct AnimationEvent {
    EventKind kind = EventKind::Frame;
    const Armature* armature = nullptr;  // whose animation sent it: this armature or a nested one
    const AnimationData* animation = nullptr;
    const EventData* data = nullptr;  // Frame and Sound: the keyed event; none for the others
    float time = 0.0f;                // seconds into the pass

    // The keyed event's name; "" for the others.
    const std::string& Name() const;
};

// Drawable output of an armature, in its frame, in draw order. Batches group consecutive
// slots of one atlas and blend mode; each batch's indices count from its first vertex.
struct Geometry {
    struct Batch {
        const TextureAtlasData* atlas = nullptr;
        BlendMode blend = BlendMode::Normal;
        int vertexStart = 0;
        int vertexCount = 0;
        int indexStart = 0;
        int indexCount = 0;
    };
    std::vector<float> positions;  // x, y
    std::vector<float> uvs;        // u, v; v = 0 at the picture's bottom row
    std::vector<float> colors;     // r, g, b, a
    std::vector<std::uint16_t> indices;
    std::vector<Batch> batches;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;  // bounds; all 0 when empty

    void Clear();
    // Whether (x, y) lies on a triangle whose texel, as `alphaAt`(atlas, u, v) reports it, has
    // an alpha above 0. Triangles are tried from the top of the draw order down.
    template <class F>
    bool HitTest(float x, float y, F alphaAt) const;
};

class Armature {
public:
    // Builds the armature `data` of `skeleton`, showing `skin` (none: the default skin) with
    // regions from `atlases` (the first atlas holding a region's name supplies it).
    static std::unique_ptr<Armature> Build(std::shared_ptr<const SkeletonData> skeleton,
                                           std::shared_ptr<const ArmatureData> data,
                                           const std::vector<std::shared_ptr<const TextureAtlasData>>& atlases,
                                           const SkinData* skin = nullptr);

    const ArmatureData& Data() const { return *data_; }
    const std::string& Name() const { return data_->name; }

    Bone* FindBone(std::string_view name);
    Slot* FindSlot(std::string_view name);
    std::vector<Bone>& Bones() { return bones_; }
    std::vector<Slot>& Slots() { return slots_; }
    const std::vector<Slot>& Slots() const { return slots_; }
    // Slot indices from the back to the front.
    const std::vector<int>& DrawOrder() const { return drawOrder_; }

    // ---- animation ----
    bool HasAnimation(std::string_view name) const { return data_->FindAnimation(name) != nullptr; }
    // A new state at time 0 that replaces the current one; playTimes -1 takes the data's
    // count, 0 repeats for ever. None when there is no such animation (nothing changes).
    std::shared_ptr<AnimationState> Play(std::string_view name, int playTimes = -1);
    // Pauses the current state where it stands; it keeps posing the armature.
    void StopAll();
    const std::shared_ptr<AnimationState>& CurrentState() const { return state_; }

    // Moves the animation by `seconds` (0 re-poses at the current time) and updates everything.
    // Events: a state's first Advance sends Start and the keys at its time 0; later ones the
    // keys in (the time before, the time after], at most one pass of them however long the
    // step; LoopComplete as a pass ends with another to follow, Complete as the last one ends.
    // A time set by hand (a seek) passes no keys.
    void Advance(float seconds);
    // What the last Advance sent, in time order, then what the nested armatures sent.
    const std::vector<AnimationEvent>& Events() const { return events_; }
    void ClearEvents() { events_.clear(); }

    // The weight an IK constraint has in the current pose (the setup one, or as animated).
    float IKWeight(std::string_view constraint) const;

    // Gives each slot that `skin` lists that skin's display list, with regions from `atlases`;
    // other slots keep theirs. `skinArmature` is the armature data of `skeleton` the skin
    // belongs to (for the bones of its weighted meshes and its nested armatures), which the
    // armature keeps alive from then on.
    void ReplaceSkin(const SkinData& skin, const ArmatureData& skinArmature,
                     const std::vector<std::shared_ptr<const TextureAtlasData>>& atlases,
                     std::shared_ptr<const SkeletonData> skeleton);

    // Writes what the armature shows now; reuses the buffers' storage.
    void BuildGeometry(Geometry& out) const;

private:
    // What one build may still make: nested armatures left, and the armatures being built
    // around the current one (a display naming one of them is not built).
    struct BuildScope {
        int nestedLeft = kMaxNestedArmatures;
        std::vector<const ArmatureData*> chain;
    };
    struct IKState {
        float weight = 1.0f;
        bool bendPositive = true;
    };
    using AtlasList = std::vector<std::shared_ptr<const TextureAtlasData>>;

    Armature() = default;
    static std::unique_ptr<Armature> Build(std::shared_ptr<const SkeletonData> skeleton,
                                           std::shared_ptr<const ArmatureData> data, const AtlasList& atlases,
                                           const SkinData* skin, BuildScope& scope);
    void ResolveDisplays(Slot& slot, const std::vector<DisplayData>& displays, const ArmatureData& source,
                         const std::shared_ptr<const SkeletonData>& skeleton, const AtlasList& atlases,
                         const std::shared_ptr<const void>& owner, BuildScope& scope);
    // Poses bones, slots, draw order and the nested armatures at the current time, without
    // moving it.
    void Pose();
    void CollectEvents(double before);
    void PoseBones();
    void SolveIK();
    // Turns bone `index` by `angle` about its origin and re-poses everything below it.
    void Turn(std::size_t index, float angle);
    void Aim(std::size_t index, float targetX, float targetY, float weight);
    void ApplySlotTimelines();
    void ApplyDrawOrder();
    void AdvanceNested(float seconds);
    void AppendGeometry(Geometry& out, const Matrix* outer, const float tint[4], bool& first) const;

    std::shared_ptr<const SkeletonData> skeleton_;
    std::shared_ptr<const ArmatureData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<int> drawOrder_;
    std::vector<int> scratch_;
    std::vector<char> dirty_;  // per bone, while IK re-poses below a turned bone
    std::vector<IKState> ik_;
    std::shared_ptr<AnimationState> state_;
    std::vector<AnimationEvent> events_;
    std::string currentSkin_;
};

// ---- inline ----

template <class F>
bool Geometry::HitTest(float x, float y, F alphaAt) const {
    for (auto b = batches.rbegin(); b != batches.rend(); ++b) {
        for (int i = b->indexStart + b->indexCount - 3; i >= b->indexStart; i -= 3) {
            const std::size_t ia = static_cast<std::size_t>(b->vertexStart + indices[static_cast<std::size_t>(i)]);
            const std::size_t ib = static_cast<std::size_t>(b->vertexStart + indices[static_cast<std::size_t>(i) + 1]);
            const std::size_t ic = static_cast<std::size_t>(b->vertexStart + indices[static_cast<std::size_t>(i) + 2]);
            const float ax = positions[ia * 2], ay = positions[ia * 2 + 1];
            const float bx = positions[ib * 2], by = positions[ib * 2 + 1];
            const float cx = positions[ic * 2], cy = positions[ic * 2 + 1];
            const float det = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy);
            if (det == 0.0f) continue;
            const float wa = ((by - cy) * (x - cx) + (cx - bx) * (y - cy)) / det;
            const float wb = ((cy - ay) * (x - cx) + (ax - cx) * (y - cy)) / det;
            const float wc = 1.0f - wa - wb;
            if (wa < 0.0f || wb < 0.0f || wc < 0.0f) continue;
            const float u = wa * uvs[ia * 2] + wb * uvs[ib * 2] + wc * uvs[ic * 2];
            const float v = wa * uvs[ia * 2 + 1] + wb * uvs[ib * 2 + 1] + wc * uvs[ic * 2 + 1];
            if (alphaAt(b->atlas, u, v) > 0.0f) return true;
        }
    }
    return false;
}

}  // namespace Taleweave::Player::DragonBones
