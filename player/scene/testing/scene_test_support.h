#pragma once
// Test support for the scene: a small drawing leaf node and its node type, a world to build
// engine objects in, and helpers. Linked into the scene's tests only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/reflect/reflect.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "player/engine/animator.h"
#include "player/engine/resource_cache.h"
#include "player/engine/story_context.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene_camera.h"
#include "player/scene/scene_node.h"
#include "player/scene/scene_services.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Testing {

// A leaf that "draws" a w x h box from its own engine object (placed under its parent's
// transform of `layer`), and records what it is told.
class TestLeafDescription : public Scene2D::NodeDescription {
public:
    std::string layer;
    float w = 1.0f;
    float h = 1.0f;
    std::string path;  // a resource it asks for
};

class TestLeafNode : public Scene2D::Node {
public:
    TestLeafNode(std::string_view id, std::string layer, SceneTransform& drawing, float w, float h);
    // None when the parent cannot supply the layer (no node is made then).
    static std::shared_ptr<TestLeafNode> Create(std::string_view id,
                                                const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& parent,
                                                std::string layer, float w = 1.0f, float h = 1.0f);

    void SetZ(float z) override;
    void SetActive(bool active) override;
    void SetLayerColor(const std::string& layer, Platform::Color color, float saturation) override;
    void Animate(const std::string& animation, float t) override;
    void SetVariables(const Scene2D::Variables& variables) override;
    bool GetBounds(Platform::Bounds& bounds) override;
    bool HitTest(Platform::Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    void Update(float dt) override;
    void Destroy() override;

    SceneTransform* Drawing() const { return drawing_.Get(); }
    bool Shown() const;
    float z = 0.0f;
    std::optional<Platform::Color> color;  // the last tint for its own layer
    float saturationValue = 1.0f;
    std::vector<std::pair<std::string, float>> animations;
    Scene2D::Variables variables;
    int updates = 0;
    float updatedTime = 0.0f;
    std::function<void()> onUpdate;  // runs in Update, after the counts
    int destroyed = 0;
    std::string layer;
    bool boundsWhenHidden = false;  // drawing nodes normally report no bounds while hidden

private:
    Platform::Handle<SceneTransform> drawing_;
    float w_;
    float h_;
};

class TestLeafType final : public Platform::Cloneable<TestLeafType>, public Scene2D::INodeType {
public:
    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& parent) override;

    // True for descriptions with the id `unclampedFor` (none when it is empty).
    bool NeedsUnclampedBlend(const Scene2D::NodeDescription& description) override {
        return !unclampedFor.empty() && description.id == unclampedFor;
    }

    int created = 0;
    int preloaded = 0;
    // When set, Create throws for descriptions with this id.
    std::string failFor;
    std::string unclampedFor;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// The loader the test leaf asks for its `path`: it completes at once, or, while held, when
// ReleaseHeld is called.
class TestAssetLoader final : public TypedAssetLoader<std::string> {
public:
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override;
    void Release() override {}

    static void Hold(bool hold);
    // Completes every held load; the number completed.
    static int ReleaseHeld();
    static int loads;
};

void Describe(Common::ClassBuilder<TestLeafDescription>& b);

// A node without a parent whose layer transforms are made in `world`.
inline std::shared_ptr<Scene2DNodes::TransformNodeInstance> TopNode(std::string_view id, Platform::World& world) {
    auto top = Scene2DNodes::TransformNodeInstance::Create(id, nullptr);
    top->SetTopWorld(&world);
    return top;
}

// A world with a capturing log and deterministic services, and the node types of the scene
// (transform, variants, anchor, sequence, test leaf) on one object.
class SceneWorld {
public:
    SceneWorld();
    ~SceneWorld();
    Platform::World& World() { return *world_; }
    Platform::Object& TypesObject() { return *types_; }
    Platform::CaptureSink& Log() { return *log_; }
    TestLeafType& LeafType() { return *leaf_; }

private:
    // First, so that the world is made and torn down in a story context of its own.
    SceneServices::Scope story_;
    std::shared_ptr<Platform::CaptureSink> log_;
    std::unique_ptr<Platform::World> world_;
    Platform::Object* types_ = nullptr;
    TestLeafType* leaf_ = nullptr;
};

// A scene on SceneWorld: a Scene2D with a main camera of orthographic size 9.6 on a
// 1080 x 1920 screen, a canvas of 1080 x 1920, the given layers and descriptions; batches run
// on an Animator driven by hand, as the engine drives it.
class SceneFixture {
public:
    explicit SceneFixture(std::vector<std::pair<std::string, float>> layers = {{"bg", 1.0f}, {"fg", 1.0f}});

    void SetDescriptions(const Scene2D::DescriptionList& descriptions, std::function<void()> onFinish = nullptr);
    // A new timeline with the batch start at 0 and every command applied; the first tick (0)
    // runs what is due at time 0.
    Animator& RunBatch(const Scene2D::CommandList& commands, IResourceSource* resources = nullptr);
    void Tick(float dt);  // the timeline, then the scene's per-frame step
    std::shared_ptr<Scene2D::SceneObject> Object(const std::string& id) const;
    // Every leaf node in the object's tree, in tree order.
    std::vector<std::shared_ptr<TestLeafNode>> Leaves(const std::string& objectId) const;

    SceneWorld scene;
    Scene2D* scene2d = nullptr;
    SceneTransform* root = nullptr;
    std::shared_ptr<OrthographicSceneCamera> camera;
    std::shared_ptr<Animator> animator;
    ResourceCache resources;  // the batches' resources unless a test gives its own
};

// Description builders.
std::shared_ptr<Scene2DNodes::TransformNode::Description> MakeTransform(std::string id, float x = 0.0f, float y = 0.0f,
                                                                        float scale = 1.0f);
std::shared_ptr<TestLeafDescription> MakeLeaf(std::string id, std::string layer, float w = 1.0f, float h = 1.0f);

}  // namespace Taleweave::Player::Testing
