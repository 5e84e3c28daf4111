#pragma once
// The data of a skeletal character in the DragonBones 5.x export format: armatures with
// bones, slots, skins and animations, as skeleton_json.h reads them from the skeleton document
// ("_ske.json"). The atlas pictures' regions are texture_atlas.h's.
//
// Conventions: the data's own frame (x to the right, y downwards, angles in radians growing
// clockwise on screen); lengths in the document's units at scale 1. Every index into another
// list has been checked by the reader, so the runtime never meets a dangling one. Names are
// found through hashed indexes, so building a large armature costs time in proportion to it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/reflect/ordered_map.h"
#include "player/skeletal/dragonbones/index_by_name.h"
#include "player/skeletal/dragonbones/transform.h"
#include "player/skeletal/dragonbones/tween.h"

namespace Taleweave::Player::DragonBones {

// The most nested armatures (at every depth together) one armature builds: the documents
// come from the network, and nesting multiplies.
inline constexpr int kMaxNestedArmatures = 256;

// Slot colour: multipliers (1 keeps) and offsets (in 0..1 colour units).
struct ColorTransform {
    float alphaMultiplier = 1.0f;
    float redMultiplier = 1.0f;
    float greenMultiplier = 1.0f;
    float blueMultiplier = 1.0f;
    float alphaOffset = 0.0f;
    float redOffset = 0.0f;
    float greenOffset = 0.0f;
    float blueOffset = 0.0f;
};

enum class BlendMode : std::uint8_t { Normal, Add, Multiply, Screen };

struct BoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone, or -1
    float length = 0.0f;
    Transform transform;  // the setup pose relative to the parent
};

struct SlotData {
    std::string name;
    int bone = 0;
    int displayIndex = 0;  // -1: none
    int zOrder = 0;        // setup draw order position
    BlendMode blendMode = BlendMode::Normal;
    ColorTransform color;
    std::string childAnimation;  // what a nested armature shown here plays, unless its display says
};

// An IK constraint: turns `bone` (and, for a chain of two, its parent `root` first) so that
// the end of `bone` reaches the origin of `target`.
struct IKConstraintData {
    std::string name;
    int bone = 0;
    int root = -1;  // the chain's first bone (the parent of `bone`), or -1 for `bone` alone
    int target = 0;
    bool bendPositive = true;  // the joint turns clockwise on screen
    float weight = 1.0f;       // 0 leaves the pose, 1 reaches the target
};

enum class DisplayType : std::uint8_t { Image, Mesh, Armature, BoundingBox };

// A weighted vertex: its influences in the skin's weight list.
struct MeshData {
    std::vector<float> vertices;  // x, y per vertex (bone-free meshes: in the slot's space)
    std::vector<float> uvs;       // u, v per vertex, 0..1 across the region
    std::vector<std::uint16_t> triangles;
    // Weighted meshes: per vertex, the influence count, then per influence the bone index (in
    // the armature), the weight and the vertex in that bone's setup space (x, y).
    bool weighted = false;
    std::vector<int> influenceCounts;  // one per vertex
    std::vector<int> influenceBones;   // one per influence
    std::vector<float> influenceData;  // weight, x, y per influence
    int InfluenceTotal() const { return static_cast<int>(influenceBones.size()); }
    int VertexCount() const { return static_cast<int>(vertices.size() / 2); }
};

struct DisplayData {
    DisplayType type = DisplayType::Image;
    std::string name;
    // The region's name (the display's name when the document gives none); for a nested
    // armature, the armature's name.
    std::string path;
    Transform transform;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::shared_ptr<MeshData> mesh;  // Mesh only; a shared mesh holds its source's
    // The name deform timelines know this mesh by: its own, or its source's for a shared mesh
    // that takes the source's deform.
    std::string deformName;
    std::string childAnimation;  // Armature: what the nested armature plays; empty: see the slot
};

struct SkinData {
    std::string name;
    // The display lists by slot name, in document order (the first list of a name stays).
    Common::OrderedMap<std::string, std::vector<DisplayData>> slots;
    // The display list for a slot name, or none.
    const std::vector<DisplayData>* Displays(std::string_view slot) const;
};

// One key of a timeline: its position and length in frames.
struct KeyFrame {
    int position = 0;
    int duration = 0;
    Tween tween;
};

struct BoneTranslateKey : KeyFrame {
    float x = 0.0f, y = 0.0f;
};
struct BoneRotateKey : KeyFrame {
    float rotation = 0.0f, skew = 0.0f;
    int clockwise = 0;
};
struct BoneScaleKey : KeyFrame {
    float x = 1.0f, y = 1.0f;
};

struct BoneTimeline {
    int bone = 0;
    std::vector<BoneTranslateKey> translate;
    std::vector<BoneRotateKey> rotate;
    std::vector<BoneScaleKey> scale;
};

struct DisplayKey : KeyFrame {
    int displayIndex = 0;
    std::string childAnimation;  // a nested armature shown from this key plays it
};
struct ColorKey : KeyFrame {
    ColorTransform color;
};

struct SlotTimeline {
    int slot = 0;
    std::vector<DisplayKey> display;
    std::vector<ColorKey> color;
};

// Offsets added to a mesh's vertices (or, for a weighted mesh, to each influence's vertex).
struct DeformKey : KeyFrame {
    std::vector<float> offsets;
};

struct DeformTimeline {
    int slot = 0;
    std::string skin;
    std::string display;  // the mesh display's name
    std::vector<DeformKey> keys;
};

// Draw order keys: per key, pairs of (slot index, move) as the document lists them.
struct ZOrderKey : KeyFrame {
    std::vector<int> offsets;
};

// The weight and bend of an IK constraint; the weight tweens, the bend holds.
struct IKKey : KeyFrame {
    float weight = 1.0f;
    bool bendPositive = true;
};

struct IKTimeline {
    int constraint = 0;
    std::vector<IKKey> keys;
};

enum class EventKind : std::uint8_t { Start, LoopComplete, Complete, Frame, Sound };

// A keyed event (Frame or Sound) with what the document attaches to it.
struct EventData {
    EventKind kind = EventKind::Frame;
    std::string name;
    int bone = -1;  // the bone or slot it names, or -1
    int slot = -1;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> strings;
};

struct EventKey {
    int position = 0;  // in frames
    EventData event;
};

struct AnimationData {
    std::string name;
    int frameRate = 24;
    int durationFrames = 0;
    int playTimes = 1;  // 0: for ever
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
    std::vector<DeformTimeline> deforms;
    std::vector<ZOrderKey> zOrder;
    std::vector<IKTimeline> ik;
    std::vector<EventKey> events;  // by position; keys of one position in document order
    float Duration() const {
        return frameRate > 0 ? static_cast<float>(durationFrames) / static_cast<float>(frameRate) : 0.0f;
    }
};

struct ArmatureData {
    std::string name;
    int frameRate = 24;
    std::vector<BoneData> bones;  // parents before children
    std::vector<SlotData> slots;  // setup draw order
    std::vector<SkinData> skins;
    std::vector<AnimationData> animations;
    std::vector<IKConstraintData> ik;  // in the order they are solved: chains nearer the root first
    std::string defaultAnimation;
    // What the document asks of this armature that is not drawn or played as asked, one
    // phrase each ("bones that do not inherit their parent's scale"); the rest is read.
    std::vector<std::string> unsupported;
    // Filled by the parser with the lists.
    IndexByName boneIndex, slotIndex, animationIndex, ikIndex;

    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    int FindIK(std::string_view name) const;
    const AnimationData* FindAnimation(std::string_view name) const;
    // The skin named "default" (an unnamed skin counts as it), else the first; none without skins.
    const SkinData* DefaultSkin() const;
    // What a nested copy of this armature plays: its default animation, else its first.
    const std::string& NestedAnimation() const;
};

struct SkeletonData {
    std::string name;
    std::string version;
    int frameRate = 24;
    std::vector<std::shared_ptr<const ArmatureData>> armatures;  // document order
    IndexByName armatureIndex;

    std::vector<std::string> ArmatureNames() const;
    std::shared_ptr<const ArmatureData> FindArmature(std::string_view name) const;
};

}  // namespace Taleweave::Player::DragonBones
