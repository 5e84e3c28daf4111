#pragma once
// Armature: one posed instance of an ArmatureData. It holds the bones (animated local pose,
// an offset the owner may add, global transform), the slots (which display of their list
// they show, colour, mesh deform) and the draw order, plays one animation state at a time,
// and writes its drawable geometry into a reusable buffer.
//
// Time moves only through Advance(t): animation time, then bone poses, slot displays and
// colours, mesh deforms and the draw order. Nothing runs on its own clock.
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

namespace Taleweave::Skeletal::DragonBones {

class Armature;

enum class OffsetMode : std::uint8_t { None, Additive };

class Bone {
public:
    const BoneData& Data() const { return *data_; }
    const std::string& Name() const { return data_->name; }
    Bone* Parent() const { return parent_; }

    OffsetMode offsetMode = OffsetMode::None;
    // Added to the animated pose at the next Advance while offsetMode is Additive (x, y and
    // rotation in radians are used).
    Transform offset;

    // The pose in the armature's frame as the last Advance computed it.
    const Transform& Global() const { return global_; }
    const Matrix& GlobalMatrix() const { return globalMatrix_; }
    // Recomputes x, y, rotation, skew and scales of Global() from the global matrix.
    void RefreshGlobal();

private:
    friend class Armature;
    const BoneData* data_ = nullptr;
    Bone* parent_ = nullptr;
    Transform pose_;
    Transform global_;
    Matrix globalMatrix_;
};

// A display of a slot's list with what it draws from, resolved at build time.
struct DisplayEntry {
    const DisplayData* data = nullptr;
    std::shared_ptr<const TextureAtlasData> atlas;  // none: drawn as nothing
    const TextureRegion* region = nullptr;
    std::vector<int> boneMap;                  // weighted meshes: the skin data's bone -> ours
    std::shared_ptr<const void> owner;         // keeps `data` (and its skin's document) alive
};

class Slot {
public:
    const SlotData& Data() const { return *data_; }
    const std::string& Name() const { return data_->name; }
    Bone& GetBone() const { return *bone_; }

    int DisplayIndex() const { return displayIndex_; }
    // Shows entry `index` of the display list; -1 (or any index outside it) shows nothing.
    void SetDisplayIndex(int index) { displayIndex_ = index; }
    const std::vector<DisplayEntry>& Displays() const { return displays_; }
    // The shown entry, or none.
    const DisplayEntry* CurrentDisplay() const;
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
    const AnimationData& Data() const { return *data_; }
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
    const AnimationData* data_ = nullptr;
    int playTimes_ = 1;
    double time_ = 0.0;
    bool paused_ = false;
    std::vector<int> displayKeys_;  // per slot timeline: the key last applied (-1: none yet)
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
    bool Empty() const { return batches.empty(); }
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
    void Advance(float seconds);

    // Gives each slot that `skin` lists that skin's display list, with regions from `atlases`;
    // other slots keep theirs. `skinArmature` is the armature data the skin belongs to (for the
    // bones of its weighted meshes) and `owner` keeps its data alive.
    void ReplaceSkin(const SkinData& skin, const ArmatureData& skinArmature,
                     const std::vector<std::shared_ptr<const TextureAtlasData>>& atlases,
                     std::shared_ptr<const void> owner);

    // Writes what the armature shows now; reuses the buffers' storage.
    void BuildGeometry(Geometry& out) const;

private:
    Armature() = default;
    void ResolveDisplays(Slot& slot, const std::vector<DisplayData>& displays, const ArmatureData& source,
                         const std::vector<std::shared_ptr<const TextureAtlasData>>& atlases,
                         const std::shared_ptr<const void>& owner);
    void PoseBones();
    void ApplySlotTimelines();
    void ApplyDrawOrder();

    std::shared_ptr<const SkeletonData> skeleton_;
    std::shared_ptr<const ArmatureData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<int> drawOrder_;
    std::vector<int> scratch_;
    std::shared_ptr<AnimationState> state_;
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

}  // namespace Taleweave::Skeletal::DragonBones
