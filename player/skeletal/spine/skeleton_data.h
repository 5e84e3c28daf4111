#pragma once
// The skeleton data read from a skeleton JSON document: bones, slots, skins with their
// attachments, and animations. Immutable once read; any number of skeletons share it.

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

// A picture on triangles. Unweighted: `vertices` holds x, y per vertex in the bone's space.
// Weighted: per vertex a run of (bone, x, y, weight) entries in `bones` and `weights`
// (x, y, weight triples), `boneCounts` giving each vertex's run length.
struct MeshAttachment final : Attachment {
    MeshAttachment() : Attachment(AttachmentType::Mesh) {}
    std::string path;
    Platform::Color color = Platform::Color::White();
    int vertexCount = 0;
    bool weighted = false;
    std::vector<float> vertices;          // unweighted
    std::vector<int> boneCounts;          // weighted
    std::vector<int> bones;               // weighted
    std::vector<float> weights;           // weighted: x, y, weight per entry
    std::vector<float> regionUVs;         // 0..1 over the original picture, per vertex
    std::vector<float> uvs;               // on the page
    std::vector<std::uint16_t> triangles;
    int hullLength = 0;
    float width = 0.0f;
    float height = 0.0f;
    int page = 0;
    // The mesh whose deform timelines move this one (itself, or a linked mesh's source).
    const MeshAttachment* timelineSource = this;

    // How many floats a deform holds: x, y per vertex, or per weight entry when weighted.
    std::size_t DeformLength() const { return weighted ? weights.size() / 3 * 2 : vertices.size(); }
};

// Attachments kept for completeness of the data; they draw nothing.
struct OtherAttachment final : Attachment {
    explicit OtherAttachment(AttachmentType t) : Attachment(t) {}
};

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
    float x = 0.0f;       // the setup pose's bounds, as exported
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<IkConstraintData> ikConstraints;  // in the order they apply
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;  // the skin named "default", or none
    std::vector<std::unique_ptr<Animation>> animations;
    // The atlas the attachments were resolved against (shared with the loader).
    std::shared_ptr<const Atlas> atlas;

    // Exact, case-sensitive names; none when absent.
    const BoneData* FindBone(std::string_view name) const;
    const SlotData* FindSlot(std::string_view name) const;
    const Skin* FindSkin(std::string_view name) const;
    const Animation* FindAnimation(std::string_view name) const;
    int BoneIndex(std::string_view name) const;
    int SlotIndex(std::string_view name) const;
};

}  // namespace Taleweave::Player::Spine
