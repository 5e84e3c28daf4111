/*
 * Loads a particle bundle from three resources and turns it into live scene nodes. The static Load
 * chains bundle text, atlas text and atlas picture, each step starting only when the one before
 * succeeded, and reports a finished ParticleBundle or none. ParticlesNode asks for bundles in
 * Preload and looks them up in Create by the same path and atlas pair, so the preloader has to
 * finish between the two calls. Create then spawns a world under the layer's transform and wraps
 * it in a ParticlesNodeInstance, which forwards scene calls to that world.
 */
#include "player/scene/particles/particles_node.h"

#include "assets/default_source.h"
#include "common/safe_path.h"
#include "common/utf8.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/texture.h"
#include "player/engine/resource_cache.h"
#include "player/particles/record_json.h"
#include "player/scene/nodes/texture_loader.h"
#include "player/scene/object_node.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player::Particles {

// The parameters share the members' names: inside each pair of brackets the name means the
// parameter, so every member is filled from its own argument.
ParticleBundle::ParticleBundle(std::shared_ptr<const BundleData> bundle, std::shared_ptr<const AtlasData> atlas,
                               std::shared_ptr<Platform::Texture> texture)
    : bundle(std::move(bundle)), atlas(std::move(atlas)), texture(std::move(texture)) {}

// The name is resolved to an id here, because the world starts its emitter by id. A bundle without
// records gives none, just as an unknown name does.
std::shared_ptr<ParticleWorld> ParticleBundle::SpawnWorld(const std::string& emitter, SceneTransform& root) {
    const BundleData::Emitter* record = bundle ? bundle->FindEmitterByName(emitter) : nullptr;
    if (record == nullptr) return nullptr;
    return std::make_shared<ParticleWorld>(record->id, bundle, atlas, texture, root, random_);
}

std::shared_ptr<Player::ParticleWorld> ParticleBundle::Spawn(const std::string& emitter, SceneTransform& root) {
    return SpawnWorld(emitter, root);
}

}  // namespace Taleweave::Player::Particles

namespace Taleweave::Player::Scene2DNodes {

namespace {

using Particles::ParticleBundle;

// Reads a resource as text and calls `onText` once with it, or with none.
void LoadText(Common::IResourceSource* source, const std::string& name,
              std::function<void(std::optional<std::string>)> onText) {
    Common::IResourceSource::LoadData(
        source, name,
        [onText = std::move(onText)](const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
            std::optional<std::string> text;
            // A failed read and an empty resource both leave `text` unset, so callers handle them
            // as one case.
            if (data != nullptr && size > 0) {
                text = Common::DecodeResourceText(data, static_cast<std::size_t>(size));
            }
            // The bytes are decoded into `text` before the source takes its buffer back; releasing
            // first would leave the decoder reading memory that is gone.
            if (release) release();
            onText(std::move(text));
        });
}

}  // namespace

std::optional<std::string> ParticleBundleLoader::PictureName(const std::string& atlasName, const std::string& image) {
    std::string name = image;
    // With atlas "fx/atlas.json", the image "atlas.png" becomes "fx/atlas.png", while
    // "other/a.png" stays as it is. An atlas at the root has no folder to add, so its image name
    // is also used unchanged.
    if (image.find('/') == std::string::npos) {
        const std::size_t slash = atlasName.rfind('/');
        if (slash != std::string::npos) name = atlasName.substr(0, slash) + "/" + image;
    }
    // The check runs on the joined name, so a bad folder that came in through `atlasName` is
    // refused as well as a bad image name.
    if (!Common::IsSafeRelativePath(name)) return std::nullopt;
    return name;
}

void ParticleBundleLoader::Load(const std::vector<std::string>& names, Callback onLoaded,
                                Common::IResourceSource* source) {
    // Too few or empty names are answered at once: the callback runs before Load returns, so a
    // caller must be ready for it by then.
    if (names.size() < 2 || names[0].empty() || names[1].empty()) {
        onLoaded(nullptr);
        return;
    }
    // `keep` owns the default source and travels in both callbacks, so the raw pointer stays valid
    // until the atlas read is over. With a source from the caller it stays empty, and the caller
    // has to keep that source alive until then.
    std::shared_ptr<Common::IResourceSource> keep;
    if (source == nullptr) {
        keep = App::DefaultResourceSource();
        source = keep.get();
    }
    const std::string bundleName = names[0];
    const std::string atlasName = names[1];
    LoadText(source, bundleName,
             [source, keep, bundleName, atlasName, onLoaded = std::move(onLoaded)](std::optional<std::string> json) {
                 if (!json) return onLoaded(nullptr);
                 Particles::ReadResult<Particles::BundleData> bundle = Particles::ReadBundleData(*json);
                 if (!bundle) {
                     // A refused bundle and an unreadable one are worded differently, and the
                     // reader's reason follows. Tests compare this text.
                     Platform::ProcessLog().Warning("particles: " + bundleName +
                                                    (bundle.refused ? " is refused: " : " does not read: ") +
                                                    bundle.error());
                     return onLoaded(nullptr);
                 }
                 auto bundleRecord = std::make_shared<const Particles::BundleData>(std::move(*bundle));
                 LoadText(
                     source, atlasName,
                     [keep, atlasName, bundleRecord, onLoaded](std::optional<std::string> atlasJson) {
                         // A missing atlas text and one that fails to parse both leave this empty
                         // and meet at the single check below; just the parse failure logs a
                         // warning here.
                         std::optional<Particles::AtlasData> atlas;
                         if (atlasJson) {
                             Particles::ReadResult<Particles::AtlasData> read = Particles::ReadAtlasData(*atlasJson);
                             if (read) {
                                 atlas = std::move(*read);
                             } else {
                                 Platform::ProcessLog().Warning("particles: " + atlasName +
                                                                " does not read: " + read.error());
                             }
                         }
                         if (!atlas) return onLoaded(nullptr);
                         // An atlas can parse without a "meta" block, so its presence is tested
                         // before the image name is read.
                         if (!atlas->meta || atlas->meta->image.empty()) {
                             Platform::ProcessLog().Warning("particles: " + atlasName +
                                                            " names no picture (\"meta\": {\"image\": ...})");
                             return onLoaded(nullptr);
                         }
                         const std::optional<std::string> picture = PictureName(atlasName, atlas->meta->image);
                         if (!picture) {
                             Platform::ProcessLog().Warning("particles: " + atlasName + " names a picture outside " +
                                                            "the content: " + atlas->meta->image);
                             return onLoaded(nullptr);
                         }
                         // The picture name and the warnings above read from `atlas`, so it may be
                         // moved into the shared record only after them.
                         auto atlasRecord = std::make_shared<const Particles::AtlasData>(std::move(*atlas));
                         auto textures = std::make_shared<TextureLoader>();
                         // The callback shares ownership of the texture loader, which keeps the
                         // loader alive until the picture arrives. The texture is moved out before
                         // that hold is dropped.
                         textures->Load({*picture}, [textures, bundleRecord, atlasRecord, onLoaded]() mutable {
                             std::shared_ptr<Platform::Texture2D> texture = std::move(textures->asset);
                             textures.reset();
                             if (!texture) return onLoaded(nullptr);
                             // Clamping stops sampling at the picture's border from blending in
                             // texels of the opposite edge.
                             texture->SetWrapMode(Platform::TextureWrapMode::Clamp);
                             onLoaded(std::make_shared<ParticleBundle>(bundleRecord, atlasRecord, std::move(texture)));
                         });
                     });
             });
}

void ParticleBundleLoader::Load(const std::vector<std::string>& names, std::function<void()> onComplete) {
    // The loader alone owns `self_`, so this weak pointer expires with it. A load that ends after
    // the loader is gone then touches neither `asset` nor `onComplete`.
    std::weak_ptr<ParticleBundleLoader*> self = self_;
    // The lambda takes a bundle, so this call picks the static overload and does not recurse.
    Load(names, [self, onComplete = std::move(onComplete)](std::shared_ptr<ParticleBundle> bundle) {
        const std::shared_ptr<ParticleBundleLoader*> alive = self.lock();
        if (!alive) return;
        (*alive)->asset = std::move(bundle);
        // Runs after a failed load too, with `asset` already set to none; completion alone does
        // not mean success.
        if (onComplete) onComplete();
    });
}

// Only the bundle's hold on the texture goes. `asset` stays set, so code sharing the bundle can
// still read its records. After a failed load there is nothing to release.
void ParticleBundleLoader::Release() {
    if (asset) asset->Destroy();
}

// ---- the live node ----

ParticlesNodeInstance::ParticlesNodeInstance(std::string_view id, std::shared_ptr<Particles::ParticleWorld> effect,
                                             std::string layer)
    : Scene2D::Node(id), effect_(std::move(effect)), layer_(std::move(layer)) {}

std::shared_ptr<ParticlesNodeInstance> ParticlesNodeInstance::Create(
    std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent,
    std::shared_ptr<Particles::ParticleWorld> effect, std::string layer) {
    return TransformNodeInstance::Attach(
        std::make_shared<ParticlesNodeInstance>(id, std::move(effect), std::move(layer)), parent);
}

void ParticlesNodeInstance::SetZ(float z) {
    if (effect_) effect_->SetZ(z);
}

// Only sets a flag: the world reads it in its next Update, where an inactive world neither moves
// nor draws.
void ParticlesNodeInstance::SetActive(bool active) {
    if (effect_) effect_->active = active;
}

// A colour meant for another layer is ignored; the name must match the one given at creation
// exactly.
void ParticlesNodeInstance::SetLayerColor(const std::string& layer, Platform::Color color, float saturation) {
    if (effect_ && layer == layer_) effect_->SetColor(color, saturation);
}

void ParticlesNodeInstance::Update(float dt) {
    if (effect_) effect_->Update(dt);
}

// The pointer is kept, so a repeated call reaches the world again, where a second Destroy does
// nothing.
void ParticlesNodeInstance::Destroy() {
    if (effect_) effect_->Destroy();
}

// ---- the node type ----

void ParticlesNode::OnEnable() {
    // Both registrations pass this component's address, so OnDisable has to undo both of them.
    Scene2D::RegisterNodeType<Description>(this);
    Scene2D::InstallParticleSupport(this);
}

void ParticlesNode::OnDisable() {
    Scene2D::UnregisterNodeType<Description>(this);
    Scene2D::RemoveParticleSupport(this);
}

// Offers no descriptions to put in place of this one; Create builds the node directly.
std::optional<Scene2D::DescriptionList> ParticlesNode::Expand(const Scene2D::DescriptionPtr&,
                                                              const Scene2D::Variables*) {
    return std::nullopt;
}

void ParticlesNode::Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) {
    const auto* particles = dynamic_cast<const Description*>(description.get());
    if (particles == nullptr) return;
    Request(preloader, particles->path, particles->atlasPath);
}

std::shared_ptr<Scene2D::Node> ParticlesNode::Create(IResourceSource* resources,
                                                     const Scene2D::DescriptionPtr& description,
                                                     const std::shared_ptr<TransformNodeInstance>& parent) {
    const auto* desc = dynamic_cast<const Description*>(description.get());
    if (desc == nullptr || !parent) return nullptr;
    SceneTransform* layer = parent->GetOrAdd(desc->layer);
    if (layer == nullptr || resources == nullptr) return nullptr;
    // The lookup key must equal the one used in Request, path and atlas together. A bundle that
    // was not loaded under that pair gives no node.
    auto bundle = resources->Get<ParticleBundle>(desc->path, {desc->atlasPath});
    if (!bundle) return nullptr;
    // SpawnWorld returns the concrete world, which is needed for SetName; the base type's Spawn
    // would not do.
    std::shared_ptr<Particles::ParticleWorld> world = bundle->SpawnWorld(desc->emitter, *layer);
    if (!world) return nullptr;
    world->SetName(desc->id);
    world->SetX(desc->x);
    world->SetY(desc->y);
    world->SetScale(desc->scale);
    world->SetRotation(desc->rotation);
    // The layer name goes along so that the instance can recognise colour changes aimed at its
    // layer.
    return ParticlesNodeInstance::Create(desc->id, parent, std::move(world), desc->layer);
}

void ParticlesNode::Request(IResourcePreloader& preloader, const std::string& path, const std::string& atlasPath) {
    if (path.empty()) return;
    preloader.Request<ParticleBundleLoader>(path, {atlasPath});
}

std::shared_ptr<Player::ParticleBundle> ParticlesNode::Get(IResourceSource& resources, const std::string& path,
                                                           const std::string& atlasPath) {
    return resources.Get<ParticleBundle>(path, {atlasPath});
}

std::shared_ptr<Scene2D::Node> ParticlesNode::MakeNode(const std::string& id,
                                                       const std::shared_ptr<Scene2D::ObjectNode>& parent,
                                                       std::shared_ptr<Player::ParticleWorld> effect,
                                                       const std::string& layer) {
    // An effect of another ParticleWorld class gives no node. Position, scale and rotation are not
    // touched here, so the caller sets them on the effect.
    auto world = std::dynamic_pointer_cast<Particles::ParticleWorld>(std::move(effect));
    if (!world) return nullptr;
    return ParticlesNodeInstance::Create(id, parent, std::move(world), layer);
}

void Describe(Common::ClassBuilder<ParticlesNode::Description>& b) {
    using D = ParticlesNode::Description;
    // Both class names lead to the same record. These strings are lookup keys for descriptions, so
    // changing one stops data that uses it from matching.
    b.Name("Taleweave.Player.Scene2DNodes.ParticlesNode+Description")
        .Alias("Taleweave.Player.ParticlesNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("path", &D::path)
        .Field("atlasPath", &D::atlasPath)
        .Field("emitter", &D::emitter)
        .Field("layer", &D::layer)
        .Field("x", &D::x)
        .Field("y", &D::y)
        .Field("scale", &D::scale)
        .Field("rotation", &D::rotation);
}

void RegisterParticlesNodeTypes() { Common::Register<ParticlesNode::Description>(); }

ParticlesNode& AddParticlesNode(Platform::Object& object) {
    // Runs on every call, so registering has to tolerate a class that is already known, as when
    // several nodes are added in one process.
    RegisterParticlesNodeTypes();
    return object.AddComponent<ParticlesNode>();
}

}  // namespace Taleweave::Player::Scene2DNodes
