#pragma once
// The skeleton data read from a skeleton JSON document: bones, slots, constraints (IK,
// transform, path), skins with their attachments, and animations. Immutable once read; any number of skeletons share
// it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/vector_math.h"
#include "player/skeletal/spine/atlas.h"

namespace Taleweave::Player::Spine {

class Animation;

// How a bone takes its parent's transform.
enum class Inherit : std::uint8_t {
    Normal,                  // all of it
    OnlyTranslation,         // the parent moves the bone's origin; rotation, scale, shear own
    NoRotationOrReflection,  // the parent's scale, not its rotation or mirroring
    NoScale,                 // the parent's rotation and mirroring, not its scale
    NoScaleOrReflection,     // the parent's rotation only
};

enum class BlendMode : std::uint8_t { Normal, Additive, Multiply, Screen };

// A bone's local transform: what the setup pose and the animations set.
struct BoneLocal {
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;  // degrees, counter-clockwise
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float shearX = 0.0f;  // degrees
    float shearY = 0.0f;
};

// A bone of the data with its setup pose.
struct BoneData : BoneLocal {
    std::string name;
    int index = 0;
    int parent = -1;  // index of the parent bone, which comes earlier; -1 for a root
    float length = 0.0f;
    Inherit inherit = Inherit::Normal;
};

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    Platform::Color color = Platform::Color::White();
    // The colour the picture's black turns into (two-colour tint); none: no such tint. The
    // alpha is not used.
    std::optional<Platform::Color> dark;
    std::optional<std::string> attachment;  // the setup pose's attachment name
    BlendMode blend = BlendMode::Normal;
};

// Turns one bone, or a bone and its child, so that the chain reaches the target bone's
// origin. `mix` 0..1 blends from the pose to the reach; with `bendPositive` a two-bone
// chain turns counter-clockwise at its joint, otherwise clockwise.
struct IkConstraintData {
    std::string name;
    int order = 0;
    std::vector<int> bones;  // one bone, or a parent and its child
    int target = 0;
    float mix = 1.0f;
    bool bendPositive = true;
};

// What a transform constraint's mixes weigh (0: the bone's own pose, 1: the constraint's).
struct TransformMix {
    float rotate = 1.0f;
    float x = 1.0f;
    float y = 1.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float shearY = 1.0f;
};

// Moves its bones towards the target bone's transform plus the offsets: in world space, or
// (`local`) on the local values; `relative` adds the target's transform to the bone's
// instead of moving towards it.
struct TransformConstraintData {
    std::string name;
    int order = 0;
    std::vector<int> bones;
    int target = 0;
    TransformMix mix;
    float offsetRotation = 0.0f;  // degrees
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float offsetScaleX = 0.0f;
    float offsetScaleY = 0.0f;
    float offsetShearY = 0.0f;  // degrees
    bool local = false;
    bool relative = false;
};

enum class PathPositionMode : std::uint8_t { Fixed, Percent };
// How far each bone sits from the one before: its length plus `spacing` (Length), `spacing`
// itself (Fixed), `spacing` as a fraction of the path (Percent), or that fraction weighted by
// the bone's length against the mean length of the bones (Proportional).
enum class PathSpacingMode : std::uint8_t { Length, Fixed, Percent, Proportional };
// The bones point along the path (Tangent), at the next bone's place (Chain), or also stretch
// to reach it (ChainScale).
enum class PathRotateMode : std::uint8_t { Tangent, Chain, ChainScale };

// What a path constraint's mixes weigh, and where its bones go.
struct PathState {
    float position = 0.0f;
    float spacing = 0.0f;
    float mixRotate = 1.0f;
    float mixX = 1.0f;
    float mixY = 1.0f;
};

// Lays its bones, in order, along the path the target slot shows, from `position` on.
struct PathConstraintData {
    std::string name;
    int order = 0;
    std::vector<int> bones;
    int target = 0;  // a slot
    PathPositionMode positionMode = PathPositionMode::Percent;
    PathSpacingMode spacingMode = PathSpacingMode::Length;
    PathRotateMode rotateMode = PathRotateMode::Tangent;
    float offsetRotation = 0.0f;  // degrees
    PathState setup;
};

enum class AttachmentType : std::uint8_t { Region, Mesh, BoundingBox, Point, Path, Clipping };

struct Attachment {
    virtual ~Attachment() = default;
    AttachmentType type = AttachmentType::Region;
    std::string name;

protected:
    explicit Attachment(AttachmentType t) : type(t) {}
};

// A picture on a rectangle in its bone's space.
struct RegionAttachment final : Attachment {
    RegionAttachment() : Attachment(AttachmentType::Region) {}
    std::string path;  // the atlas region's name
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float width = 0.0f;
    float height = 0.0f;
    Platform::Color color = Platform::Color::White();
    int page = 0;
    // The corners in bone space and their texture coordinates, in the order bottom-left,
    // top-left, top-right, bottom-right (x, y pairs); worked out from the atlas region.
    std::array<float, 8> corners{};
    std::array<float, 8> uvs{};
};

// Points that follow the bones: unweighted, `vertices` holds x, y per vertex in the slot
// bone's space; weighted, each vertex is a run of (bone, x, y, weight) entries in `bones` and
// `weights` (x, y, weight triples), `boneCounts` giving each vertex's run length.
struct VertexAttachment : Attachment {
    int vertexCount = 0;
    bool weighted = false;
    std::vector<float> vertices;  // unweighted
    std::vector<int> boneCounts;  // weighted
    std::vector<int> bones;       // weighted
    std::vector<float> weights;   // weighted: x, y, weight per entry
    // The attachment whose deform timelines move this one (itself, or a linked mesh's source).
    const VertexAttachment* timelineSource = this;

    // How many floats a deform holds: x, y per vertex, or per weight entry when weighted.
    std::size_t DeformLength() const { return weighted ? weights.size() / 3 * 2 : vertices.size(); }

protected:
    explicit VertexAttachment(AttachmentType t) : Attachment(t) {}
};

// A picture on triangles.
struct MeshAttachment final : VertexAttachment {
    MeshAttachment() : VertexAttachment(AttachmentType::Mesh) {}
    std::string path;
    Platform::Color color = Platform::Color::White();
    std::vector<float> regionUVs;  // 0..1 over the original picture, per vertex
    std::vector<float> uvs;        // on the page
    std::vector<std::uint16_t> triangles;
    int hullLength = 0;
    float width = 0.0f;
    float height = 0.0f;
    int page = 0;
};

// A polygon that cuts what the slots from its own up to `endSlot` draw down to the part
// inside it.
struct ClippingAttachment final : VertexAttachment {
    ClippingAttachment() : VertexAttachment(AttachmentType::Clipping) {}
    int endSlot = -1;  // none: to the end of the drawing order
};

// A chain of cubic curves, three vertices per point: the handle before it, the point, the
// handle after it. An open path runs from its first point to its last; a closed one returns
// to the first. `lengths` holds the length up to the end of each curve, as exported.
struct PathAttachment final : VertexAttachment {
    PathAttachment() : VertexAttachment(AttachmentType::Path) {}
    bool closed = false;
    bool constantSpeed = true;
    std::vector<float> lengths;
};

// A polygon for hit tests; drawn by nothing.
struct BoundingBoxAttachment final : VertexAttachment {
    BoundingBoxAttachment() : VertexAttachment(AttachmentType::BoundingBox) {}
};

// A point attachment; drawn by nothing.
struct OtherAttachment final : Attachment {
    explicit OtherAttachment(AttachmentType t) : Attachment(t) {}
};

// The attachment as a vertex attachment; none for a region, a point or none.
inline const VertexAttachment* AsVertexAttachment(const Attachment* attachment) {
    if (attachment == nullptr) return nullptr;
    switch (attachment->type) {
        case AttachmentType::Mesh:
        case AttachmentType::Clipping:
        case AttachmentType::Path:
        case AttachmentType::BoundingBox: return static_cast<const VertexAttachment*>(attachment);
        case AttachmentType::Region:
        case AttachmentType::Point: break;
    }
    return nullptr;
}

class Skin {
public:
    explicit Skin(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

    // None when the skin has no attachment of that name for the slot.
    const Attachment* Find(int slot, std::string_view name) const;
    void Add(int slot, std::string name, std::shared_ptr<Attachment> attachment);
    // The entries of one slot, in the order of the data.
    using Entry = std::pair<std::string, std::shared_ptr<Attachment>>;
    const std::vector<Entry>* Entries(int slot) const;

private:
    std::string name_;
    std::vector<std::vector<Entry>> slots_;
};

class SkeletonData {
public:
    SkeletonData();
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    std::string version;  // "skeleton" -> "spine"
    int majorVersion = 0;
    float x = 0.0f;  // the setup pose's bounds, as exported
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    // Each kind in its own `order`; Skeleton interleaves the three kinds by `order`.
    std::vector<IkConstraintData> ikConstraints;
    std::vector<TransformConstraintData> transformConstraints;
    std::vector<PathConstraintData> pathConstraints;
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;  // the skin named "default", or none
    std::vector<std::unique_ptr<Animation>> animations;
    // The atlas the attachments were resolved against (shared with the loader).
    std::shared_ptr<const Atlas> atlas;
    // What the document holds that this runtime neither plays nor draws, one entry per kind
    // ("physics constraints", "bone timeline \"inherit\""), in the order first met.
    std::vector<std::string> unsupported;

    // Exact, case-sensitive names; none when absent.
    const Skin* FindSkin(std::string_view name) const;
    const Animation* FindAnimation(std::string_view name) const;
    int BoneIndex(std::string_view name) const;
    int SlotIndex(std::string_view name) const;
};

}  // namespace Taleweave::Player::Spine
