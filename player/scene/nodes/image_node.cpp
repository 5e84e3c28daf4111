/*
 * Builds the drawing objects of image descriptions and steers them while they live. The factory
 * side registers for its description class, requests the texture in Preload and fetches it by the
 * same path in Create, which takes one or two passes from the blend table and makes the second
 * pass a child of the first. The live node reaches its passes by visiting the object and its
 * direct children, so a drawing placed deeper would be missed. It keeps a handle to the object, a
 * description it never changes and a cached material list, which ReplaceShader and Destroy drop.
 */
#include "player/scene/nodes/image_node.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/world.h"
#include "platform/render/render_device.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "player/engine/resource_cache.h"
#include "player/scene/nodes/image_shaders.h"
#include "player/scene/nodes/texture_loader.h"
#include "player/scene/render_binding.h"

namespace Taleweave::Player::Scene2DNodes {

namespace {

using BlendPass = ImageNode::BlendPass;
using BlendSetup = ImageNode::BlendSetup;

// By blend mode number: the first pass, then the second pass of the five two-pass modes.
const std::array<BlendSetup, 14> kBlendSetups{{
    {{"", 5, 10, 0}, std::nullopt},                                                // Normal
    {{"BLEND_DARKEN", 1, 1, 3}, std::nullopt},                                     // Darken
    {{"BLEND_MULTIPLY", 2, 10, 0}, std::nullopt},                                  // Multiply
    {{"BLEND_COLOR_BURN", 1, 6, 0}, std::nullopt},                                 // ColorBurn
    {{"BLEND_LINEAR_BURN", 1, 1, 0}, std::nullopt},                                // LinearBurn
    {{"BLEND_LIGHTEN", 1, 1, 4}, std::nullopt},                                    // Lighten
    {{"BLEND_MULTIPLY", 1, 6, 0}, std::nullopt},                                   // Screen
    {{"BLEND_COLOR_DODGE", 2, 0, 0}, std::nullopt},                                // ColorDodge
    {{"", 5, 1, 0}, std::nullopt},                                                 // LinearDodge
    {{"BLEND_OVERLAY", 2, 2, 0}, BlendPass{"BLEND_OVERLAY2", 2, 0, 0}},            // Overlay
    {{"BLEND_SOFT_LIGHT", 2, 2, 0}, BlendPass{"BLEND_SOFT_LIGHT2", 2, 0, 0}},      // SoftLight
    {{"BLEND_HARD_LIGHT", 1, 1, 0}, BlendPass{"BLEND_HARD_LIGHT2", 2, 0, 0}},      // HardLight
    {{"BLEND_VIVID_LIGHT", 2, 0, 0}, BlendPass{"BLEND_VIVID_LIGHT2", 1, 6, 0}},    // VividLight
    {{"BLEND_LINEAR_LIGHT", 1, 1, 0}, BlendPass{"BLEND_LINEAR_LIGHT2", 1, 1, 2}},  // LinearLight
}};

// PassMaterial writes these three properties and ReplaceShader copies them, so both must use the
// same names.
constexpr std::string_view kSrcBlend = "_SrcBlend";
constexpr std::string_view kDstBlend = "_DstBlend";
constexpr std::string_view kBlendOp = "_BlendOp";

// Makes a separate material for each call, because the passes of one image differ in keyword and
// blend numbers. Without a pass the material keeps whatever the shader sets by default.
std::shared_ptr<Platform::Material> PassMaterial(const std::shared_ptr<Platform::Shader>& shader,
                                                 const BlendPass* pass) {
    auto material = std::make_shared<Platform::Material>(shader);
    if (pass != nullptr) {
        if (!pass->keyword.empty()) material->EnableKeyword(pass->keyword);
        material->SetInt(kSrcBlend, pass->source);
        material->SetInt(kDstBlend, pass->destination);
        material->SetInt(kBlendOp, pass->operation);
    }
    return material;
}

// A new object under `parent` drawing `sprite` in `color` with `material`, on the parent's
// render layer.
SceneTransform& MakeDrawing(SceneTransform& parent, std::string name, const std::shared_ptr<Platform::Sprite>& sprite,
                            Platform::Color color, std::shared_ptr<Platform::Material> material) {
    SceneTransform& drawing = SceneTransform::Create(parent.GetWorld(), std::move(name), &parent);
    drawing.SetRenderLayer(parent.RenderLayer());
    auto renderer = std::make_shared<Platform::SpriteRenderer>();
    renderer->SetSprite(sprite);
    renderer->SetColor(color);
    renderer->SetSharedMaterial(std::move(material));
    // The binding is what SpriteRendererOf looks for; without it the tint, bounds, hit test and
    // material list would all pass this object by.
    drawing.GetObject().AddComponent<RenderBinding>(std::move(renderer));
    return drawing;
}

// Compares identity, not content: a loaded texture that happens to be all white still goes through
// the texel test.
bool IsWhiteTexture(const Platform::Texture* texture) {
    const Platform::RenderDevice* device = Platform::RenderDevice::Current();
    return texture != nullptr && device != nullptr && texture == device->WhiteTexture().get();
}

// Alpha of the texel under texture coordinate (u, v), from the CPU copy when the texture
// keeps one, else drawn into a 1 x 1 target (sampled at the texel's centre) and read back.
float TexelAlpha(const std::shared_ptr<Platform::Texture>& texture, float u, float v) {
    const int w = texture->Width();
    const int h = texture->Height();
    // The clamp covers the upper edge: with w = 4, u = 1 gives floor(4) = 4, one past the last
    // column, and becomes 3, while u = 0.5 gives column 2.
    const int x = std::clamp(static_cast<int>(std::floor(u * static_cast<float>(w))), 0, w - 1);
    const int y = std::clamp(static_cast<int>(std::floor(v * static_cast<float>(h))), 0, h - 1);
    if (const auto* t2d = dynamic_cast<const Platform::Texture2D*>(texture.get());
        t2d != nullptr && t2d->IsReadable()) {
        return t2d->GetPixel(x, y).a;
    }
    Platform::RenderDevice* device = Platform::RenderDevice::Current();
    // Without a device or a target the texel counts as transparent, so HitTest reports no hit.
    if (device == nullptr) return 0.0f;
    const std::shared_ptr<Platform::RenderTexture> target = device->RenderTextures().GetTemporary(1, 1);
    if (!target) return 0.0f;
    float alpha = 0.0f;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    // The single target pixel is sampled at 0.5, which scale and offset turn into the texel's
    // centre: for w = 4 and x = 2, 0.5 x 0.25 + 0.5 = 0.625, which is 2.5 / 4.
    if (device->Blit(texture, target, {1.0f / fw, 1.0f / fh},
                     {static_cast<float>(x) / fw, static_cast<float>(y) / fh})) {
        const Platform::PixelImage pixel = device->ReadPixels(target.get());
        if (!pixel.Empty()) alpha = static_cast<float>(pixel.At(0, 0)[3]) / 255.0f;
    }
    // Reached whether or not the blit worked, so the temporary target goes back on every path that
    // obtained one.
    device->RenderTextures().ReleaseTemporary(target);
    return alpha;
}

}  // namespace

// ---- the factory ----

const ImageNode::BlendSetup* ImageNode::FindBlendSetup(std::int32_t mode) {
    // The sign is tested before the cast to size_t, which would turn a negative number into a huge
    // index. The pointer returned refers to the constant table, so callers need not free it.
    if (mode < 0 || mode >= static_cast<std::int32_t>(kBlendSetups.size())) return nullptr;
    return &kBlendSetups[static_cast<size_t>(mode)];
}

// The shader is looked up once, at construction; if none is found and none is set later, Create
// returns none.
ImageNode::ImageNode() : _shader(FindNodeShader(kImageShaderName)) {}

// The component registers its own address, so OnDisable has to withdraw it under the same
// description class.
void ImageNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void ImageNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

std::optional<Scene2D::DescriptionList> ImageNode::Expand(const Scene2D::DescriptionPtr&, const Scene2D::Variables*) {
    return std::nullopt;
}

void ImageNode::Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) {
    preloader.SetRetention<TextureLoader>(kTextureKeepCount);
    const auto* image = dynamic_cast<const Description*>(description.get());
    // An empty path draws the device's white texture, which needs no loading.
    if (image == nullptr || image->path.empty()) return;
    preloader.Request<TextureLoader>({image->path});
}

std::shared_ptr<Scene2D::Node> ImageNode::Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                                 const std::shared_ptr<TransformNodeInstance>& parent) {
    auto desc = std::dynamic_pointer_cast<const Description>(description);
    if (!desc) throw std::invalid_argument("an image node needs an image description");
    if (!parent) throw std::invalid_argument("an image node needs a parent");

    // The layer is looked up before the resources are checked, so a missing layer returns none
    // even when `resources` is missing too.
    SceneTransform* layer = parent->GetOrAdd(desc->layer);
    if (layer == nullptr) return nullptr;

    std::shared_ptr<Platform::Texture> texture;
    if (desc->path.empty()) {
        if (Platform::RenderDevice* device = Platform::RenderDevice::Current()) texture = device->WhiteTexture();
    } else {
        if (resources == nullptr) throw std::invalid_argument("an image with a texture needs the batch's resources");
        // The key must be the same path that Preload requested.
        texture = resources->Get<Platform::Texture2D>({desc->path});
    }
    if (!texture || !_shader) return nullptr;
    // Clamping keeps filtering at the image's edges from blending in texels of the opposite edge.
    // The mode is set on the texture object itself, so other images drawing the same object get it
    // too.
    texture->SetWrapMode(Platform::TextureWrapMode::Clamp);

    // A mode number outside the table gives no setup: the image is drawn in one pass with the
    // shader's defaults.
    const BlendSetup* setup = FindBlendSetup(static_cast<std::int32_t>(desc->blendMode));
    std::shared_ptr<Platform::Material> first = PassMaterial(_shader, setup != nullptr ? &setup->first : nullptr);
    std::shared_ptr<Platform::Material> second;
    if (setup != nullptr && setup->second) second = PassMaterial(_shader, &*setup->second);

    const std::shared_ptr<Platform::Sprite> sprite = Platform::Sprite::Create(
        texture, {0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())},
        {0.0f, 0.0f}, 1.0f);
    // The last check before a drawing object is made, so a failure up to here leaves no half-built
    // image in the scene.
    if (!sprite) return nullptr;
    const Platform::Color color{desc->r, desc->g, desc->b, desc->a};
    SceneTransform& go = MakeDrawing(*layer, desc->id, sprite, color, std::move(first));
    const Platform::Vector2 drawn = sprite->Size();
    // Stretches the sprite to the described size: a sprite of 200 x 100 with w = 400 and h = 50
    // gets the scale (2, 0.5, 1).
    go.SetLocalScale({desc->w / drawn.x, desc->h / drawn.y, 1.0f});
    go.SetLocalPosition({desc->x, desc->y, 0.0f});
    if (second) {
        // As a child of the first pass, the second inherits its position, scale and active state,
        // so moving or hiding the image needs no separate step for it. Only the small z offset is
        // its own, which puts it in front.
        SceneTransform& pass =
            MakeDrawing(go, desc->id + std::string(kSecondPassSuffix), sprite, color, std::move(second));
        pass.SetLocalPosition({0.0f, 0.0f, -_blendZOffset});
    }
    return ImageNodeInstance::Create(parent, go, std::move(desc));
}

bool ImageNode::NeedsUnclampedBlend(const Scene2D::NodeDescription& description) {
    const auto* image = dynamic_cast<const Description*>(&description);
    if (image == nullptr) return false;
    const BlendMode mode = image->blendMode;
    // A mode added to the blend table whose shader output leaves 0 to 1 has to be listed here as
    // well, or its frame is not given a target that keeps such values.
    return mode == BlendMode::ColorBurn || mode == BlendMode::LinearBurn || mode == BlendMode::ColorDodge;
}

// ---- the live node ----

std::shared_ptr<Platform::SpriteRenderer> SpriteRendererOf(const SceneTransform& object) {
    const auto* binding = object.GetComponent<RenderBinding>();
    // The cast also yields none when the binding holds a renderer of another kind.
    return binding != nullptr ? std::dynamic_pointer_cast<Platform::SpriteRenderer>(binding->Renderer()) : nullptr;
}

// The base is initialised before `desc_`, so the id is read before the pointer is moved from. A
// null description gives the base an empty name, which lets the constructor body be reached and
// throw.
ImageNodeInstance::ImageNodeInstance(SceneTransform& go, std::shared_ptr<const ImageNode::Description> desc)
    : Scene2D::Node(desc ? std::string_view(desc->id) : std::string_view()), go_(&go), desc_(std::move(desc)) {
    if (!desc_) throw std::invalid_argument("an image node needs its description");
}

std::shared_ptr<ImageNodeInstance> ImageNodeInstance::Create(const std::shared_ptr<TransformNodeInstance>& parent,
                                                             SceneTransform& go,
                                                             std::shared_ptr<const ImageNode::Description> desc) {
    // Attaching takes a shared pointer to the finished node, which does not exist yet while the
    // constructor runs; hence the separate step.
    return TransformNodeInstance::Attach(std::make_shared<ImageNodeInstance>(go, std::move(desc)), parent);
}

void ImageNodeInstance::SetZ(float z) {
    if (SceneTransform* go = go_.Get()) {
        // Only z changes, x and y being the description's placement. The second pass moves along
        // and keeps its offset.
        Platform::Vector3 p = go->LocalPosition();
        p.z = z;
        go->SetLocalPosition(p);
    }
}

void ImageNodeInstance::SetActive(bool active) {
    if (SceneTransform* go = go_.Get()) go->SetActive(active);
}

void ImageNodeInstance::SetLayerColor(const std::string& layer, Platform::Color color, float saturation) {
    if (layer != desc_->layer) return;
    const Platform::Color saturated = Scene2D::Saturate({desc_->r, desc_->g, desc_->b, 1.0f}, saturation);
    // Computed from the description each time, never from the material's present colour, so
    // repeated calls do not compound. A layer red of 0.5 and a saturated tint red of 0.8 give 0.4.
    const Platform::Color target = color * saturated;
    const std::shared_ptr<MaterialList>& materials = GetMaterials();
    // The keyword is enabled only once the saturation differs from 1 by more than 0.001, so an
    // image that never does is drawn without it. It is never disabled again: a later return to 1
    // just writes 1 to "_Saturation".
    if (std::fabs(saturation - 1.0f) > 0.001f && !saturationEnabled_) {
        for (const auto& material : *materials) material->EnableKeyword("SATURATION");
        saturationEnabled_ = true;
    }
    for (const auto& material : *materials) {
        // The alpha of `color` is not used here; the material's own alpha is written back, so a
        // fade held there survives a change of tint.
        material->SetMainColor({target.r, target.g, target.b, material->MainColor().a});
        material->SetFloat("_Saturation", saturation);
    }
    // The materials' colour now carries the description's tint; the sprites keep only its
    // alpha, so that the tint is not applied twice.
    if (SceneTransform* go = go_.Get()) {
        // Writing white again on later calls changes nothing, so this may run every time.
        auto untint = [](const SceneTransform& object) {
            if (auto renderer = SpriteRendererOf(object)) {
                renderer->SetColor({1.0f, 1.0f, 1.0f, renderer->GetColor().a});
            }
        };
        untint(*go);
        for (Platform::Object* child : go->GetObject().Children()) {
            if (const auto* t = child->GetComponent<SceneTransform>()) untint(*t);
        }
    }
}

bool ImageNodeInstance::GetBounds(Platform::Bounds& bounds) {
    // Reset first, so a destroyed image, or one without a sprite renderer, leaves the default box
    // rather than the caller's old values.
    bounds = Platform::Bounds{};
    SceneTransform* go = go_.Get();
    if (go == nullptr) return false;
    if (auto renderer = SpriteRendererOf(*go)) bounds = renderer->LocalBounds().Transformed(go->LocalToWorld());
    // The box is filled for a hidden image too; only the result tells whether it is shown.
    return go->ActiveInHierarchy();
}

bool ImageNodeInstance::HitTest(Platform::Vector2 point) {
    SceneTransform* go = go_.Get();
    if (go == nullptr) return false;
    const auto renderer = SpriteRendererOf(*go);
    if (!renderer || !renderer->GetSprite()) return false;
    const Platform::Sprite& sprite = *renderer->GetSprite();
    // Testing in the object's own space lets the scale and placement of the image and everything
    // above it drop out.
    const Platform::Vector3 p = go->InverseTransformPoint({point.x, point.y, 0.0f});
    const Platform::Bounds local = sprite.LocalBounds();
    const Platform::Vector3 min = local.Min();
    const Platform::Vector3 max = local.Max();
    // Both edges count as inside. The negated form also rejects a NaN coordinate, for which every
    // comparison is false.
    if (!(p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y)) return false;
    const std::shared_ptr<Platform::Texture>& texture = sprite.GetTexture();
    if (!texture) return false;
    if (IsWhiteTexture(texture.get())) return true;
    const float w = static_cast<float>(texture->Width());
    const float h = static_cast<float>(texture->Height());
    if (w <= 0.0f || h <= 0.0f) return false;
    // Create makes the sprite from the whole texture at one pixel per unit, so dividing the
    // distance from the lower-left corner by the pixel size gives 0 to 1: 50 units into a
    // 200-pixel width is u = 0.25.
    return TexelAlpha(texture, (p.x - min.x) / w, (p.y - min.y) / h) > 0.0f;
}

std::optional<std::vector<std::string>> ImageNodeInstance::GetLayers() {
    return std::vector<std::string>{desc_->layer};
}

void ImageNodeInstance::Destroy() {
    if (SceneTransform* go = go_.Get()) {
        // Switched off first, so nothing of the image stays active should the objects outlast this
        // call.
        go->SetActive(false);
        for (Platform::Object* child : go->GetObject().Children()) go->GetWorld().Destroy(child);
        go->DestroyObject();
    }
    // With the handle empty, a second Destroy and the other methods that need the object do
    // nothing. The description stays, so GetLayers and Desc still answer.
    go_.Reset();
    materials_.reset();
}

const std::shared_ptr<ImageNodeInstance::MaterialList>& ImageNodeInstance::GetMaterials() {
    if (materials_) return materials_;
    // The list is stored before the object is checked, so the returned pointer is never null, even
    // after Destroy. The result is a reference to the member: a caller that wants to keep this
    // list past ReplaceShader or Destroy must copy the shared pointer.
    materials_ = std::make_shared<MaterialList>();
    SceneTransform* go = go_.Get();
    if (go == nullptr) return materials_;
    auto add = [this](const SceneTransform& object) {
        if (auto renderer = SpriteRendererOf(object)) {
            if (auto material = renderer->SharedMaterial()) materials_->push_back(std::move(material));
        }
    };
    add(*go);
    for (Platform::Object* child : go->GetObject().Children()) {
        if (const auto* t = child->GetComponent<SceneTransform>()) add(*t);
    }
    return materials_;
}

void ImageNodeInstance::ReplaceShader(const std::shared_ptr<Platform::Shader>& shader) {
    // Drops the cached list, which holds the old materials; the next GetMaterials collects the new
    // ones.
    materials_.reset();
    SceneTransform* go = go_.Get();
    if (go == nullptr) return;
    auto setShader = [&shader](const SceneTransform& object) {
        const auto renderer = SpriteRendererOf(object);
        if (!renderer) return;
        const std::shared_ptr<Platform::Material> old = renderer->SharedMaterial();
        if (!old) return;
        auto material = std::make_shared<Platform::Material>(shader);
        // The keywords include SATURATION once SetLayerColor has enabled it, so
        // `saturationEnabled_` stays true to the new materials without a reset.
        for (const std::string& keyword : old->ShaderKeywords()) material->EnableKeyword(keyword);
        for (std::string_view name : {kSrcBlend, kDstBlend, kBlendOp}) material->SetInt(name, old->GetInt(name));
        renderer->SetSharedMaterial(std::move(material));
    };
    setShader(*go);
    for (Platform::Object* child : go->GetObject().Children()) {
        if (const auto* t = child->GetComponent<SceneTransform>()) setShader(*t);
    }
}

void Describe(Common::EnumBuilder<ImageNode::BlendMode>& b) {
    using M = ImageNode::BlendMode;
    // The enumerators' numbers also index the blend table, so a new mode needs an enumerator, a
    // table row at that number and a name here.
    b.Name("Taleweave.Player.Scene2DNodes.ImageNode+BlendMode")
        .Value("Normal", M::Normal)
        .Value("Darken", M::Darken)
        .Value("Multiply", M::Multiply)
        .Value("ColorBurn", M::ColorBurn)
        .Value("LinearBurn", M::LinearBurn)
        .Value("Lighten", M::Lighten)
        .Value("Screen", M::Screen)
        .Value("ColorDodge", M::ColorDodge)
        .Value("LinearDodge", M::LinearDodge)
        .Value("Overlay", M::Overlay)
        .Value("SoftLight", M::SoftLight)
        .Value("HardLight", M::HardLight)
        .Value("VividLight", M::VividLight)
        .Value("LinearLight", M::LinearLight);
}

void Describe(Common::ClassBuilder<ImageNode::Description>& b) {
    using D = ImageNode::Description;
    // `id` comes with the base record. The quoted names are what the scene data is matched by, so
    // changing one breaks existing data, while a C++ member can be renamed freely.
    b.Name("Taleweave.Player.Scene2DNodes.ImageNode+Description")
        .Alias("Taleweave.Player.ImageNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("path", &D::path)
        .Field("layer", &D::layer)
        .Field("x", &D::x)
        .Field("y", &D::y)
        .Field("w", &D::w)
        .Field("h", &D::h)
        .Field("blendMode", &D::blendMode)
        .Field("r", &D::r)
        .Field("g", &D::g)
        .Field("b", &D::b)
        .Field("a", &D::a);
}

}  // namespace Taleweave::Player::Scene2DNodes
