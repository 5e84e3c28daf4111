/*
 * Animates an image that belongs to another node by taking over its materials. The factory loads
 * the heightmap and creates a live node that knows its target only by id. Binding is tried on
 * attachment and again at each SetActive(true) until it works, since the target may be created
 * later. The material list got by binding is both the mark of being bound and the place Update
 * writes to, so until then Update does nothing and the clock stands still.
 */
#include "player/scene/nodes/legacy/breath_node.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/render/shader.h"
#include "player/engine/resource_cache.h"
#include "player/scene/nodes/image_shaders.h"
#include "player/scene/nodes/texture_loader.h"

namespace Taleweave::Player::Scene2DNodes::Legacy {

// ---- the factory ----

BreathNode::BreathNode() : _shader(FindNodeShader(kBreathShaderName)) {}

void BreathNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void BreathNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

std::optional<Scene2D::DescriptionList> BreathNode::Expand(const Scene2D::DescriptionPtr&, const Scene2D::Variables*) {
    return std::nullopt;
}

void BreathNode::Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) {
    const auto* desc = dynamic_cast<const Description*>(description.get());
    if (desc == nullptr || desc->heightmap.empty()) return;
    // The key is the one Create later looks the texture up with, so the two must change together.
    preloader.Request<TextureLoader>({desc->heightmap});
}

std::shared_ptr<Scene2D::Node> BreathNode::Create(IResourceSource* resources,
                                                  const Scene2D::DescriptionPtr& description,
                                                  const std::shared_ptr<TransformNodeInstance>& parent) {
    auto desc = std::dynamic_pointer_cast<const Description>(description);
    // The parent is required because the target is searched from its root; a node without one
    // could never bind.
    if (!desc || !parent || resources == nullptr || desc->heightmap.empty()) return nullptr;
    std::shared_ptr<Platform::Texture2D> texture = resources->Get<Platform::Texture2D>({desc->heightmap});
    if (!texture) return nullptr;
    // Clamped sampling repeats the edge value, so heights from the opposite edge do not bleed in
    // when a lookup leaves the 0 to 1 range. The mode is set on the texture object itself and so
    // holds wherever that object is used.
    texture->SetWrapMode(Platform::TextureWrapMode::Clamp);
    // The random source is used only while the constructor draws the phases; the node keeps no
    // pointer to it.
    return BreathNodeInstance::Create(parent, std::move(desc), std::move(texture), _shader, &GetWorld().Random());
}

// ---- the live node ----

BreathNodeInstance::BreathNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                       std::shared_ptr<const BreathNode::Description> desc,
                                       std::shared_ptr<Platform::Texture> texture,
                                       std::shared_ptr<Platform::Shader> shader, Platform::RandomSource* random)
    : Scene2D::Node(desc ? std::string_view(desc->id) : std::string_view()),
      desc_(std::move(desc)),
      root_(parent ? parent->Root() : nullptr),
      texture_(std::move(texture)),
      breathShader_(std::move(shader)),
      offsetRgId_(Platform::ShaderPropertyId("_OffsetRG")),
      offsetBaId_(Platform::ShaderPropertyId("_OffsetBA")) {
    // The base and the members are initialised before this check runs, which is why the id above
    // has a fallback for a null description. After it, desc_ is never null and SetActive can use
    // it unchecked.
    if (!desc_) throw std::invalid_argument("a breath node needs its description");
    const BreathNode::Description& d = *desc_;
    weightsRg_ = {d.weightRX, d.weightRY, d.weightGX, d.weightGY};
    weightsBa_ = {d.weightBX, d.weightBY, d.weightAX, d.weightAY};
    // Declared outside the expression so that a fallback source lives as long as the reference to
    // it; it is created only when no source is given.
    std::optional<Platform::SystemRandom> system;
    Platform::RandomSource& source = random != nullptr ? *random : system.emplace();
    // The draws run in the fixed order x, y, z, w. A source that repeats its sequence therefore
    // repeats the phases, and reordering these lines would change them.
    phase_.x = source.Range(0.0f, 10.0f);
    phase_.y = source.Range(0.0f, 10.0f);
    phase_.z = source.Range(0.0f, 10.0f);
    phase_.w = source.Range(0.0f, 10.0f);
    // A speed of 1 becomes 2 radians a second, so a full swing takes about 3.14 seconds.
    speed_ = {d.speedR * 2.0f, d.speedG * 2.0f, d.speedB * 2.0f, d.speedA * 2.0f};
}

std::shared_ptr<BreathNodeInstance> BreathNodeInstance::Create(const std::shared_ptr<TransformNodeInstance>& parent,
                                                               std::shared_ptr<const BreathNode::Description> desc,
                                                               std::shared_ptr<Platform::Texture> texture,
                                                               std::shared_ptr<Platform::Shader> shader,
                                                               Platform::RandomSource* random) {
    return TransformNodeInstance::Attach(
        std::make_shared<BreathNodeInstance>(parent, std::move(desc), std::move(texture), std::move(shader), random),
        parent);
}

// The first attempt to bind, made once the node is in the tree; a target that is not there yet
// leaves it unbound.
void BreathNodeInstance::OnAttached() { SetActive(true); }

// Hiding is ignored: nothing is undone, and a bound node keeps its materials and goes on breathing
// when updated. Once bound, further calls return at once, so the shader and heightmap are given
// out only one time.
void BreathNodeInstance::SetActive(bool active) {
    if (!active || materials_) return;
    // The root is held weakly, so this node does not keep the tree alive; once the tree is gone
    // the lock gives null and binding is dropped.
    const std::shared_ptr<TransformNodeInstance> root = root_.lock();
    if (!root) return;
    // Only a plain image qualifies. A scrolling image is found by its id as an
    // ImageScrollNodeInstance, which is not an ImageNodeInstance, so the cast gives null and the
    // node stays unbound.
    const auto image = std::dynamic_pointer_cast<ImageNodeInstance>(root->FindNode(desc_->target));
    if (!image) return;
    // Without a shader the image keeps its own, and binding still goes ahead.
    if (breathShader_) image->ReplaceShader(breathShader_);
    // Taken after the shader swap, so the heightmap goes to the materials as the swap left them. A
    // null list leaves the node unbound and open to another attempt.
    materials_ = image->GetMaterials();
    if (!materials_) return;
    for (const auto& material : *materials_) material->SetTexture("_HeightTex", texture_);
}

void BreathNodeInstance::Update(float dt) {
    if (!materials_) return;
    // Time counts from binding, not from creation, because an unbound node has returned above.
    time_ += dt;
    // With phase 0 and speed 2 a sine reaches 1 after about 0.785 seconds. As sines stay within -1
    // and 1, no offset component below exceeds the size of its weight.
    const Platform::Vector4 v{std::sin(phase_.x + time_ * speed_.x), std::sin(phase_.y + time_ * speed_.y),
                              std::sin(phase_.z + time_ * speed_.z), std::sin(phase_.w + time_ * speed_.w)};
    const Platform::Vector4 rg{weightsRg_.x * v.x, weightsRg_.y * v.y, weightsRg_.z * v.z, weightsRg_.w * v.w};
    const Platform::Vector4 ba{weightsBa_.x * v.x, weightsBa_.y * v.y, weightsBa_.z * v.z, weightsBa_.w * v.w};
    for (const auto& material : *materials_) {
        // The property ids were looked up in the constructor, which saves a search by name for
        // each material and frame.
        material->SetVector(offsetRgId_, rg);
        material->SetVector(offsetBaId_, ba);
    }
}

void Describe(Common::ClassBuilder<BreathNode::Description>& b) {
    using D = BreathNode::Description;
    // The base is the plain node description, not the image's: this node refers to an image by
    // `target` and describes none. Weights default to 0, so those left unset add no displacement.
    b.Name("Taleweave.Player.Scene2DNodes.Legacy.BreathNode+Description")
        .Alias("Taleweave.Player.BreathNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("target", &D::target)
        .Field("heightmap", &D::heightmap)
        .Field("weightRX", &D::weightRX)
        .Field("weightRY", &D::weightRY)
        .Field("speedR", &D::speedR)
        .Field("weightGX", &D::weightGX)
        .Field("weightGY", &D::weightGY)
        .Field("speedG", &D::speedG)
        .Field("weightBX", &D::weightBX)
        .Field("weightBY", &D::weightBY)
        .Field("speedB", &D::speedB)
        .Field("weightAX", &D::weightAX)
        .Field("weightAY", &D::weightAY)
        .Field("speedA", &D::speedA);
}

}  // namespace Taleweave::Player::Scene2DNodes::Legacy
