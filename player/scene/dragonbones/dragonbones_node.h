#pragma once
// DragonbonesNode: the node component that turns a DragonbonesNode::Description into a live
// skeletal character: the armature of a loaded DragonBonesData, drawn with one material per
// atlas picture under the parent's transform of the description's layer.
//
// DragonbonesNode::Instance (DragonbonesNodeInstance) is the live node: it plays and seeks
// animations (its armature moves only when the node advances it) and hands the events they
// pass to its listeners, shows displays chosen for slots by other nodes (tags, variants),
// replaces its skin, reports bone positions (the bone anchor), tints its materials, answers
// hit tests from the drawn triangles and the pictures' pixels, and lets the reader drag chosen
// bones that spring back when let go (DragonbonesInteraction).
//
// The type holds what its characters share: the runtime factory they are built with and the
// parsed documents its loader keeps (DragonBonesDocuments, reached by the loaders through the
// registered type).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/reflect/ordered_map.h"
#include "common/reflect/reflect.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/material.h"
#include "player/scene/dragonbones/dragonbones_loader.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/scene_node.h"
#include "player/scene/scene_transform.h"
#include "player/scene/transform_node.h"
#include "player/skeletal/dragonbones/armature.h"

namespace Taleweave::Platform {
class Mesh;
class MeshRenderer;
class Shader;
}  // namespace Taleweave::Platform

namespace Taleweave::Player::DragonBones {
class Factory;
}  // namespace Taleweave::Player::DragonBones

namespace Taleweave::Player::Scene2DNodes {

class DragonbonesNodeInstance;

class DragonbonesNode final : public Platform::Cloneable<DragonbonesNode>, public Scene2D::INodeType {
public:
    class Description;
    struct InteractionState;
    using Instance = DragonbonesNodeInstance;
    using Loader = DragonbonesLoader;
    using MaterialList = std::vector<std::shared_ptr<Platform::Material>>;

    static constexpr std::int32_t kLoaderCacheLimit = 3;
    // Fixed registration names with the runtime while a character is built or re-skinned.
    static constexpr std::string_view kTmpID = "_tmpID";
    static constexpr std::string_view kTmpSkinID = "_tmpSkinID";

    // Where pointer input comes from: touches on phones and tablets, else the mouse.
    enum class PointerSource : std::uint8_t { Mouse, Touch };
    static PointerSource DefaultPointerSource();

    DragonbonesNode();

    // How the characters this type made read the pointer: its source (the platform's unless
    // set), and screen to world (empty: through the scene's main camera; tests replace it).
    PointerSource pointerSource = DefaultPointerSource();
    std::function<Platform::Vector2(Platform::Vector2)> screenToWorld;

    // The shader of every material made here (the built-in image shader unless set).
    std::shared_ptr<Platform::Shader> _shader;

    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // Keeps the three most recently fetched characters for the next batch and asks for the
    // description's `path` with its `atlasPaths`.
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // The character under `parent`'s transform of its layer, or none (no layer, no data, no
    // such armature). Nothing stays registered with the runtime on any path out.
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

    // One material per atlas of `atlases`, each atlas registered with `factory` under `name`.
    // Throws std::runtime_error, naming the atlas file and the reason, for an atlas document
    // the runtime cannot read (the caller removes the registrations).
    static MaterialList BuildAtlasMaterials(DragonBones::Factory& factory, std::string_view name,
                                            const std::shared_ptr<Platform::Shader>& shader,
                                            const std::vector<DragonBonesData::Atlas>& atlases);
    static void ReleaseMaterials(MaterialList* materials);
    // The runtime's factory of this type's characters, under which they are registered while
    // they are built or re-skinned (each type has its own).
    DragonBones::Factory& RuntimeFactory() const { return *factory_; }
    // The parsed documents this type's loads keep.
    const std::shared_ptr<DragonBonesDocuments>& Documents() const { return documents_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class DragonbonesNodeInstance;

    // Logs what `armature` (nested ones included) asks for and is not drawn or played as
    // asked: one line per character file and armature for the life of this type.
    void WarnUnsupported(const std::string& path, const DragonBones::Armature& armature);
    // Says why a character cannot be made: one warning per line for the life of this type,
    // however often the scene asks for the character.
    void WarnRefused(const std::string& line);

    // "<path>\n<armature>" of what is not drawn as asked, and refusals' lines, already logged
    std::set<std::string, std::less<>> warned_;
    std::shared_ptr<DragonBones::Factory> factory_;
    std::shared_ptr<DragonBonesDocuments> documents_ = std::make_shared<DragonBonesDocuments>();
};

class DragonbonesNode::Description : public Scene2D::NodeDescription {
public:
    class Interaction;
    class Area;

    std::optional<std::string> path;
    std::optional<std::vector<std::string>> atlasPaths;
    std::optional<std::string> armature;
    std::optional<std::string> layer;
    std::optional<std::string> animation;
    std::optional<std::vector<Interaction>> interaction;

    // The resource key parts: `path` followed by `atlasPaths`.
    std::vector<std::string> ResourcePaths() const;
};

class DragonbonesNode::Description::Area {
public:
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

class DragonbonesNode::Description::Interaction {
public:
    std::string bone;
    float limitX = 0.0f;
    float limitY = 0.0f;
    float limitR = 0.0f;  // degrees
    float wobbleFactor = 0.91f;
    float wobbleSpeed = 0.06f;
    float weight = 1.0f;
    float interactRadius = 0.0f;
    std::optional<Area> interactArea;
    bool drawBorder = false;
};

struct DragonbonesNode::InteractionState {
    DragonBones::Bone* bone = nullptr;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    float velocityRotation = 0.0f;
    float stepTime = 0.0f;
    Description::Interaction params;
    std::int32_t pointerId = -1;
    Platform::Vector2 lastPointerPos{0.0f, 0.0f};
};

class DragonbonesNodeInstance : public Scene2D::Node {
public:
    using SlotDisplayMap = Common::OrderedMap<std::string, std::vector<std::string>>;
    using MaterialList = DragonbonesNode::MaterialList;
    // Called for each event the armature's animations (nested ones included) pass as the node
    // advances it: starts, loop ends and completions, keyed frame events and sounds. The event
    // is valid during the call only. A listener may animate, re-skin or destroy the node; the
    // events left of that step are then dropped.
    using EventListener = std::function<void(DragonbonesNodeInstance&, const DragonBones::AnimationEvent&)>;

    // Made through Create, which appends the finished node to `parent`.
    DragonbonesNodeInstance(SceneTransform& armatureObject, std::unique_ptr<DragonBones::Armature> armature,
                            MaterialList materials, std::shared_ptr<const DragonbonesNode::Description> desc);
    ~DragonbonesNodeInstance() override;
    static std::shared_ptr<DragonbonesNodeInstance> Create(const std::shared_ptr<TransformNodeInstance>& parent,
                                                           SceneTransform& armatureObject,
                                                           std::unique_ptr<DragonBones::Armature> armature,
                                                           MaterialList materials,
                                                           std::shared_ptr<const DragonbonesNode::Description> desc);

    void SetZ(float z) override;
    void SetActive(bool active) override;
    void SetLayerColor(const std::string& layer, Platform::Color color, float saturation) override;
    void Animate(const std::string& animation, float t) override;
    bool GetBounds(Platform::Bounds& bounds) override;
    bool HitTest(Platform::Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    void Update(float dt) override;
    void Destroy() override;

    // The bone's origin in world space as last posed; (0, 0) for a bone the armature lacks.
    Platform::Vector2 GetBoneWorldPoint(std::string_view bone) const;
    // The armature object and everything below it draw in `renderLayer`.
    void SetLayer(int renderLayer);
    // Slot name to its display names in the armature's default skin (slots without displays
    // there are left out); none when the armature has no default skin.
    const SlotDisplayMap* GetSlotDisplays();
    // Chooses the display (none: no display) a slot shows from the next Update on.
    void SetSlotDisplay(const std::string& slot, std::optional<std::string> display);
    // Gives the slots that the default skin of `data`'s first armature lists that skin's
    // displays, drawn from `data`'s atlases with new materials of this node.
    void ReplaceSkin(const std::shared_ptr<DragonBonesData>& data);

    // Listeners are called in the order they were added; the id removes one (0: refused).
    // The pose refresh that applies chosen displays moves the time to and fro: what it passes
    // reaches no listener.
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);

    const std::optional<std::string>& LayerName() const { return layerName_; }
    DragonBones::Armature* GetArmature() const { return armature_.get(); }
    SceneTransform* ArmatureObject() const { return armatureObject_.Get(); }
    const std::shared_ptr<DragonBones::AnimationState>& AnimationState() const { return animationState_; }
    const MaterialList* Materials() const { return materials_ ? &*materials_ : nullptr; }
    const std::optional<std::vector<DragonbonesNode::InteractionState>>& InteractionStates() const {
        return interactionStates_;
    }
    std::optional<std::vector<DragonbonesNode::InteractionState>>& InteractionStates() { return interactionStates_; }
    // What is drawn now, in the armature object's space.
    const DragonBones::Geometry& DrawnGeometry() const { return geometry_; }
    bool SaturationEnabled() const { return saturationEnabled_; }

    // The live character with `id` in `root`'s subtree (FindNode), keeping it in `cache` so
    // that later calls search no more; a character destroyed since is let go and searched
    // for again. None for no id, no node, or a node of another kind.
    static std::shared_ptr<DragonbonesNodeInstance> FindLive(std::weak_ptr<DragonbonesNodeInstance>& cache,
                                                             const std::shared_ptr<TransformNodeInstance>& root,
                                                             const std::optional<std::string>& id);

private:
    friend class DragonbonesNode;

    // `pointer`: whether the interaction step reads pointer input (a hit test's own update
    // does not, so that one press claims one bone per frame).
    void UpdateStep(float dt, bool pointer);
    void ApplyPendingDisplays();
    // Advances the armature and redraws it.
    void AdvanceArmature(float seconds);
    void Redraw();
    void AddMaterials(MaterialList added);

    struct DrawPart {
        Platform::Handle<SceneTransform> object;
        std::shared_ptr<Platform::Mesh> mesh;
        std::shared_ptr<Platform::MeshRenderer> renderer;
    };

    std::optional<MaterialList> materials_;
    Platform::Handle<DragonbonesNode> type_;         // the type that made it: how it reads the pointer
    std::shared_ptr<DragonBones::Factory> factory_;  // its type's: skins are registered there
    Platform::Handle<SceneTransform> armatureObject_;
    std::unique_ptr<DragonBones::Armature> armature_;
    std::shared_ptr<DragonBones::AnimationState> animationState_;
    std::optional<std::string> layerName_;
    std::optional<SlotDisplayMap> slotDisplays_;
    bool saturationEnabled_ = false;
    bool displaysDirty_ = false;
    Common::OrderedMap<std::string, std::optional<std::string>> pendingDisplays_;
    std::optional<std::vector<DragonbonesNode::InteractionState>> interactionStates_;

    std::shared_ptr<const DragonbonesNode::Description> desc_;
    DragonBones::Geometry geometry_;
    std::vector<DrawPart> parts_;
    std::vector<std::shared_ptr<Platform::Material>> additive_;  // by atlas order of first use
    std::vector<const DragonBones::TextureAtlasData*> additiveAtlases_;
    // The last tint, given to materials made later (skins, additive copies).
    std::optional<Platform::Color> tint_;
    float saturation_ = 1.0f;
    // Skin data whose atlases our displays draw from.
    std::vector<std::shared_ptr<const void>> keepAlive_;
    std::vector<std::pair<int, std::shared_ptr<EventListener>>> listeners_;
    int lastListenerId_ = 0;
    int eventsMuted_ = 0;
    unsigned skinGeneration_ = 0;
};

void Describe(Common::ClassBuilder<DragonbonesNode::Description>& b);
void Describe(Common::ClassBuilder<DragonbonesNode::Description::Interaction>& b);
void Describe(Common::ClassBuilder<DragonbonesNode::Description::Area>& b);

}  // namespace Taleweave::Player::Scene2DNodes
