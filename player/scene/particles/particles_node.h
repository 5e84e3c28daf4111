#pragma once
// The particles node: one running particle effect in a scene layer.
//   ParticlesNode:          the node component for ParticlesNode::Description (and, while
//                           enabled, the scene's particle support for the Particles command).
//   ParticleBundleLoader:   the resource kind that reads a bundle file, its atlas file and the
//                           atlas picture, one after the other.
//   Particles::ParticleBundle: the loaded bundle and atlas records and the atlas texture; it
//                           makes particle worlds.
//   ParticlesNodeInstance:  the live node; it passes the frame update, depth, visibility,
//                           colour of its layer and teardown on to its world.
//
// The picture named by an atlas lies beside the atlas file when its name has no "/", else it
// is a resource name from the root; either way a name that would leave the resources ("..",
// absolute, backslash, NUL) loads nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_loader.h"
#include "common/reflect/reflect.h"
#include "common/resource_source.h"
#include "platform/core/component.h"
#include "player/particles/bundle_data.h"
#include "player/particles/particle_random.h"
#include "player/scene/effect_support.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/particles/particle_world.h"
#include "player/scene/scene_node.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Platform {
class Texture;
}

namespace Taleweave::Player::Particles {

class ParticleBundle final : public Player::ParticleBundle {
public:
    ParticleBundle(std::shared_ptr<const BundleData> bundle, std::shared_ptr<const AtlasData> atlas,
                   std::shared_ptr<Platform::Texture> texture);

    // A new world running the first emitter named `emitter` (exact), under `root`; none when
    // there is no such emitter.
    std::shared_ptr<Player::ParticleWorld> Spawn(const std::string& emitter, SceneTransform& root) override;
    std::shared_ptr<ParticleWorld> SpawnWorld(const std::string& emitter, SceneTransform& root);
    // Lets go of the texture; worlds still drawing keep it until their renderers go.
    void Destroy() { texture.reset(); }

    std::shared_ptr<const BundleData> bundle;
    std::shared_ptr<const AtlasData> atlas;
    std::shared_ptr<Platform::Texture> texture;

private:
    std::shared_ptr<ParticleRandom> random_;
};

}  // namespace Taleweave::Player::Particles

namespace Taleweave::Player::Scene2DNodes {

class ParticleBundleLoader final : public App::TypedAssetLoader<Particles::ParticleBundle> {
public:
    using Callback = std::function<void(std::shared_ptr<Particles::ParticleBundle>)>;

    ParticleBundleLoader() = default;

    // names: the bundle file, then the atlas file. `asset` is the bundle or none.
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override;
    // Destroys the texture of the loaded bundle.
    void Release() override;

    // Calls `onLoaded` exactly once with the bundle, or none. Texts come from `source` (the
    // content layer's default source when none); the picture through the texture loader.
    static void Load(const std::vector<std::string>& names, Callback onLoaded,
                     Common::IResourceSource* source = nullptr);
    // The resource name of the atlas picture `image` of the atlas `atlasName`; none when it
    // would leave the resources.
    static std::optional<std::string> PictureName(const std::string& atlasName, const std::string& image);

private:
    std::shared_ptr<ParticleBundleLoader*> self_ = std::make_shared<ParticleBundleLoader*>(this);
};

class ParticlesNodeInstance final : public Scene2D::Node {
public:
    ParticlesNodeInstance(std::string_view id, std::shared_ptr<Particles::ParticleWorld> effect, std::string layer);
    // The node, appended to `parent`.
    static std::shared_ptr<ParticlesNodeInstance> Create(std::string_view id,
                                                         const std::shared_ptr<TransformNodeInstance>& parent,
                                                         std::shared_ptr<Particles::ParticleWorld> effect,
                                                         std::string layer);

    void SetZ(float z) override;
    void SetActive(bool active) override;
    void SetLayerColor(const std::string& layer, Platform::Color color, float saturation) override;
    void Update(float dt) override;
    void Destroy() override;

    const std::shared_ptr<Particles::ParticleWorld>& Effect() const { return effect_; }

private:
    std::shared_ptr<Particles::ParticleWorld> effect_;
    std::string layer_;
};

class ParticlesNode final : public Platform::Cloneable<ParticlesNode>,
                            public Scene2D::INodeType,
                            public Scene2D::IParticleSupport {
public:
    class Description;

    ParticlesNode() = default;

    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // Asks for the bundle of a description with a non-empty `path`, with its `atlasPath`.
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // The node under `parent`'s transform of its layer; none when the layer, the bundle or the
    // emitter is missing.
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

    void Request(IResourcePreloader& preloader, const std::string& path, const std::string& atlasPath) override;
    std::shared_ptr<Player::ParticleBundle> Get(IResourceSource& resources, const std::string& path,
                                                const std::string& atlasPath) override;
    std::shared_ptr<Scene2D::Node> MakeNode(const std::string& id, const std::shared_ptr<Scene2D::ObjectNode>& parent,
                                            std::shared_ptr<Player::ParticleWorld> effect,
                                            const std::string& layer) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class ParticlesNode::Description : public Scene2D::NodeDescription {
public:
    std::string path;
    std::string atlasPath;
    std::string emitter;
    std::string layer;
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
    float rotation = 0.0f;  // radians
};

void Describe(Common::ClassBuilder<ParticlesNode::Description>& b);
// Registers the description class with the reflection registry.
void RegisterParticlesNodeTypes();
// Registers the description class and adds the node component to `object` (beside the
// scene's other node components); it serves the scene while `object` is active.
ParticlesNode& AddParticlesNode(Platform::Object& object);

}  // namespace Taleweave::Player::Scene2DNodes
