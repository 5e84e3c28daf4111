/*
 * Builds a scrolling image by wrapping one that another component makes. Create hands the
 * unchanged description to the image node, takes the finished image out of its parent, sets what
 * stays fixed (shader, taper, texture scale) and attaches the wrapper in its place. From then on
 * the wrapper and the image work on the same material objects, so an offset written by Update
 * shows in what the image draws. The wrapper draws nothing itself; calls for depth, visibility,
 * bounds, hits and layers go straight through to the image.
 */
#include "player/scene/nodes/image_scroll_node.h"

#include <algorithm>
#include <cmath>

#include "platform/render/shader.h"
#include "player/scene/nodes/image_shaders.h"

namespace Taleweave::Player::Scene2DNodes {

// ---- the factory ----

ImageScrollNode::ImageScrollNode() : _shader(FindNodeShader(kImageScrollShaderName)) {}

void ImageScrollNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void ImageScrollNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }
void ImageScrollNode::RemapReferences(const Platform::ReferenceMap& map) { _imageNode.Remap(map); }

std::optional<Scene2D::DescriptionList> ImageScrollNode::Expand(const Scene2D::DescriptionPtr&,
                                                                const Scene2D::Variables*) {
    return std::nullopt;
}

void ImageScrollNode::Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) {
    // The handle can come back empty, so it is resolved on each call and not kept; Create and
    // NeedsUnclampedBlend do the same.
    if (ImageNode* images = _imageNode.Get()) images->Preload(preloader, description);
}

bool ImageScrollNode::NeedsUnclampedBlend(const Scene2D::NodeDescription& description) {
    ImageNode* images = _imageNode.Get();
    return images != nullptr && images->NeedsUnclampedBlend(description);
}

// An untapered axis leaves its two components at 1. With perspx 0.25 and perspy -0.1 the result is
// (0.9, 1, 1, 0.75): the sign picks which component of the pair shrinks.
Platform::Vector4 ImageScrollNode::Perspective(float perspx, float perspy) {
    return {perspy < 0.0f ? 1.0f + perspy : 1.0f, perspx < 0.0f ? 1.0f + perspx : 1.0f,
            perspy > 0.0f ? 1.0f - perspy : 1.0f, perspx > 0.0f ? 1.0f - perspx : 1.0f};
}

// Keeps the scale away from zero: 0.0005 becomes 0.001 and -0.0005 becomes -0.001. Negative zero
// has its sign bit set, so the extra test against 0 is what sends it to the positive side. NaN
// fails the first comparison and also ends up as one of the two small values.
float ImageScrollNode::TextureScale(float scale) {
    if (std::fabs(scale) >= 0.001f) return scale;
    return std::signbit(scale) && scale != 0.0f ? -0.001f : 0.001f;
}

std::shared_ptr<Scene2D::Node> ImageScrollNode::Create(IResourceSource* resources,
                                                       const Scene2D::DescriptionPtr& description,
                                                       const std::shared_ptr<TransformNodeInstance>& parent) {
    const auto* desc = dynamic_cast<const Description*>(description.get());
    ImageNode* images = _imageNode.Get();
    if (desc == nullptr || images == nullptr || !_shader) return nullptr;
    // The image node can read this description as its own because Description derives from
    // ImageNode::Description. A null result stays null through the cast and ends the build.
    auto image = std::dynamic_pointer_cast<ImageNodeInstance>(images->Create(resources, description, parent));
    if (!image) return nullptr;
    // The image was created under the same parent, so it has to leave the children before the
    // wrapper is attached below; otherwise both would sit there for one description.
    if (parent) parent->RemoveChild(image);
    image->ReplaceShader(_shader);
    // Fetched after the shader swap, so the values below go to the materials as they stand with
    // the scroll shader.
    std::shared_ptr<ImageNodeInstance::MaterialList> materials = image->GetMaterials();
    const Platform::Vector4 perspective = Perspective(desc->perspx, desc->perspy);
    const Platform::Vector4 scale{TextureScale(desc->scalex), TextureScale(desc->scaley), 0.0f, 0.0f};
    for (const auto& material : *materials) {
        // Taper and scale are written this once; Update touches only the offset.
        material->SetVector("_Perspective", perspective);
        material->SetVector("_Scale", scale);
    }
    return ImageScrollNodeInstance::Create(desc->id, std::move(image), parent, std::move(materials), desc->speedx,
                                           desc->speedy);
}

// ---- the live node ----

ImageScrollNodeInstance::ImageScrollNodeInstance(std::string_view id, std::shared_ptr<ImageNodeInstance> node,
                                                 std::shared_ptr<MaterialList> materials, float speedX, float speedY)
    : Scene2D::Node(id),
      node_(std::move(node)),
      materials_(materials ? std::move(materials) : std::make_shared<MaterialList>()),
      speed_{speedX, speedY},
      offsetId_(Platform::ShaderPropertyId("_Offset")) {}

std::shared_ptr<ImageScrollNodeInstance> ImageScrollNodeInstance::Create(
    std::string_view id, std::shared_ptr<ImageNodeInstance> node, const std::shared_ptr<TransformNodeInstance>& parent,
    std::shared_ptr<MaterialList> materials, float speedX, float speedY) {
    return TransformNodeInstance::Attach(
        std::make_shared<ImageScrollNodeInstance>(id, std::move(node), std::move(materials), speedX, speedY), parent);
}

// Negative values wrap upwards: -0.25 has floor -1 and gives 0.75, so a negative speed runs
// through the same range backwards. A tiny negative v can round to exactly 1. For infinity or NaN
// the difference is NaN, which is turned into 0 before it can reach a material.
float ImageScrollNodeInstance::Wrap(float v) {
    const float f = v - std::floor(v);
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

void ImageScrollNodeInstance::SetZ(float z) {
    if (node_) node_->SetZ(z);
}

void ImageScrollNodeInstance::SetActive(bool active) {
    if (node_) node_->SetActive(active);
}

bool ImageScrollNodeInstance::GetBounds(Platform::Bounds& bounds) {
    if (node_) return node_->GetBounds(bounds);
    // Without an image the caller's bounds are reset, so no earlier contents are left in them
    // beside the false result.
    bounds = Platform::Bounds{};
    return false;
}

bool ImageScrollNodeInstance::HitTest(Platform::Vector2 point) { return node_ && node_->HitTest(point); }

std::optional<std::vector<std::string>> ImageScrollNodeInstance::GetLayers() {
    return node_ ? node_->GetLayers() : std::nullopt;
}

// The offset is worked out from the total time, not added up step by step: at speed 0.5, three
// steps of 0.5 give 1.5 x 0.5 = 0.75. No visibility is looked at here, so a hidden node that is
// still updated keeps scrolling.
void ImageScrollNodeInstance::Update(float dt) {
    time_ += dt;
    const Platform::Vector4 offset{Wrap(time_ * speed_.x), Wrap(time_ * speed_.y), 0.0f, 0.0f};
    // The list needs no null check because the constructor replaces a missing one with an empty
    // list.
    for (const auto& material : *materials_) material->SetVector(offsetId_, offset);
}

void ImageScrollNodeInstance::Destroy() {
    // The pointer is kept, so Image() still returns the instance after destruction.
    if (node_) node_->Destroy();
}

void Describe(Common::ClassBuilder<ImageScrollNode::Description>& b) {
    using D = ImageScrollNode::Description;
    // Field names are bound to members by pointer, so renaming a member leaves the described name
    // as it is. The image's own fields come in through the base.
    b.Name("Taleweave.Player.Scene2DNodes.ImageScrollNode+Description")
        .Alias("Taleweave.Player.ImageScrollNode+Description")
        .Base<ImageNode::Description>()
        .Field("speedx", &D::speedx)
        .Field("speedy", &D::speedy)
        .Field("perspx", &D::perspx)
        .Field("perspy", &D::perspy)
        .Field("scalex", &D::scalex)
        .Field("scaley", &D::scaley);
}

}  // namespace Taleweave::Player::Scene2DNodes
