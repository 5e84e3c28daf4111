#pragma once
// SpineNode: the node component that turns a SpineNode::Description into a live Spine
// character: a skeleton (its JSON file), its text atlas and the page pictures the atlas
// names, loaded once per pair of skeleton and atlas file by SpineNode::Loader and shared by
// every node of that pair. The character is drawn in a named layer of the scene, skeleton
// units taken 1:1 as scene units, from the origin of the parent's transform of that layer.
//
// SpineNode::Instance (SpineNodeInstance) is the live node: it shows, hides and orders the
// skeleton, tints the shared page materials, plays animations (the node operation as a
// looping animation or a still pose; a track form for the animation node), changes skins,
// and reports its box.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_loader.h"
#include "common/reflect/reflect.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/scene_node.h"
#include "player/scene/scene_transform.h"
#include "player/scene/spine/spine_data.h"
#include "player/scene/transform_node.h"
#include "player/skeletal/spine/animation_state.h"

namespace Taleweave::Platform {
class Shader;
}

namespace Taleweave::Player::Scene2DNodes {

class SkeletonAnimation;
class SpineNodeInstance;

class SpineNode final : public Platform::Cloneable<SpineNode>, public Scene2D::INodeType {
public:
    class Description;
    class Loader;
    using Instance = SpineNodeInstance;

    // How many Spine data sets stay loaded from one batch to the next.
    static constexpr std::int32_t kCacheLimit = 3;

    SpineNode();

    // The shader of every page material (the built-in image shader unless set).
    std::shared_ptr<Platform::Shader> _shader;

    // A Spine node has no children: always none.
    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // Keeps the three most recently fetched data sets, hands the shader to the loader and
    // asks for the pair (`path`, `atlasPath`).
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // The character under the parent's transform of its layer with its skin and looping
    // animation; none, without a message, for no layer, no loaded data, or a skeleton that
    // cannot be made.
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class SpineNode::Description : public Scene2D::NodeDescription {
public:
    std::optional<std::string> path;       // the skeleton JSON file
    std::optional<std::string> atlasPath;  // the atlas text; its pictures lie beside it
    std::optional<std::string> layer;
    std::optional<std::string> skin;
    std::optional<std::string> animation;  // played looping on track 0 from creation
};

// Loads (skeleton path, atlas path): both texts through the resource source, then every
// picture the atlas names (lines ending in ".png", in the atlas's folder), side by side.
// A picture that cannot be loaded, or whose path would leave the content (an absolute path,
// "..", a NUL), is replaced by a 2 x 2 placeholder, the refused path logged.
// What the skeleton holds that this player neither plays nor draws (SkeletonData::
// unsupported) is logged in one line when the data has been read.
class SpineNode::Loader final : public App::TypedAssetLoader<SpineData> {
public:
    using Callback = std::function<void(std::shared_ptr<SpineData>)>;

    // The shader of the materials of the data loaded next: that of the Spine node type
    // registered in the scene (its `_shader`); none without one (the image shader then).
    static std::shared_ptr<Platform::Shader> MaterialShader();

    Loader() = default;
    // `asset` is the data, or none when a file is missing or empty or the data cannot be read.
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override;
    // Lets go of the data; its textures and materials go when no node holds it either.
    void Release() override;

    // The loading itself, with materials on `shader` (none: the image shader); calls
    // `onLoaded` exactly once.
    static void Load(const std::vector<std::string>& paths, std::shared_ptr<Platform::Shader> shader,
                     Callback onLoaded);
    // The texture paths of the atlas text's page lines, in line order (see the class).
    static std::vector<std::string> TexturePaths(std::string_view atlasText, std::string_view atlasPath);

private:
    // Completions that arrive after the loader is gone do nothing.
    std::shared_ptr<Loader*> self_ = std::make_shared<Loader*>(this);
};

class SpineNodeInstance : public Scene2D::Node {
public:
    using MaterialList = std::vector<std::shared_ptr<Platform::Material>>;

    // Made through Create, which appends the finished node to `parent`.
    SpineNodeInstance(SceneTransform& go, SkeletonAnimation& armature, std::shared_ptr<SpineData> data,
                      std::shared_ptr<const SpineNode::Description> desc);
    static std::shared_ptr<SpineNodeInstance> Create(const std::shared_ptr<TransformNodeInstance>& parent,
                                                     SceneTransform& go, SkeletonAnimation& armature,
                                                     std::shared_ptr<SpineData> data,
                                                     std::shared_ptr<const SpineNode::Description> desc);

    void SetZ(float z) override;
    void SetActive(bool active) override;
    // For the node's layer: every material of the data takes the colour's red, green and blue
    // (its own alpha stays) and the saturation; "SATURATION" is switched on the first time a
    // saturation away from 1 comes.
    void SetLayerColor(const std::string& layer, Platform::Color color, float saturation) override;
    // Empty: every track cleared. t below 0: looping on track 0. Otherwise a still pose at
    // that fraction of the animation. Names the skeleton lacks do nothing.
    void Animate(const std::string& animation, float t) override;
    // The drawn mesh's world box; false (and a zero box) while hidden in the hierarchy.
    bool GetBounds(Platform::Bounds& bounds) override;
    // Whether the point (x and y) lies in that box.
    bool HitTest(Platform::Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    void Destroy() override;

    // Takes a skin of the skeleton and shows it at once; a skin the skeleton lacks is logged
    // ("Unable to set spine skin <name> <reason>") and changes nothing.
    void SetSkin(const std::optional<std::string>& skin);
    // Plays an animation on a track: a looping request for what the track already plays
    // only takes the speed and mix; anything else starts it anew. `weight` is not used.
    void Animate(const std::optional<std::string>& animation, std::int32_t track, float weight, float speed, float mix,
                 bool loop);

    // None once destroyed.
    SkeletonAnimation* Armature() const { return armature_.Get(); }
    SceneTransform* Drawing() const { return go_.Get(); }
    const std::shared_ptr<Spine::TrackEntry>& TrackEntry() const { return trackEntry_; }
    // The data's materials, the page materials first (SpineData::AllMaterials).
    const MaterialList& Materials() const { return materials_; }
    bool SaturationEnabled() const { return saturationEnabled_; }

private:
    Platform::Handle<SceneTransform> go_;
    Platform::Handle<SkeletonAnimation> armature_;
    std::shared_ptr<SpineData> data_;  // keeps the materials and textures alive
    std::shared_ptr<const SpineNode::Description> desc_;
    std::shared_ptr<Spine::TrackEntry> trackEntry_;
    MaterialList materials_;
    bool saturationEnabled_ = false;
};

void Describe(Common::ClassBuilder<SpineNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes
