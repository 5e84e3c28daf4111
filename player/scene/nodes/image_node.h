#pragma once
// ImageNode: the node component that turns an ImageNode::Description into a live image: one
// texture on a sprite in a named layer of the scene, sized to w x h scene units from its
// lower-left corner, tinted, and combined with what lies below it by one of fourteen blend
// modes, in one pass or (overlay and the lights) two. Textures come from the batch's resource
// cache (TextureLoader); an empty `path` draws the renderer's plain white texture.
//
// ImageNode::Instance (ImageNodeInstance) is the live node: it shows, hides, orders, tints
// and saturates the image, reports its bounds, layer and pixel hits, lists its materials and
// replaces its shader; the camera alpha, breath and image scroll nodes act on images only
// through it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/reflect/reflect.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/material.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/scene_node.h"
#include "player/scene/scene_transform.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Platform {
class Shader;
class SpriteRenderer;
}  // namespace Taleweave::Platform

namespace Taleweave::Player::Scene2DNodes {

class ImageNodeInstance;

class ImageNode final : public Platform::Cloneable<ImageNode>, public Scene2D::INodeType {
public:
    class Description;
    using Instance = ImageNodeInstance;

    enum class BlendMode : std::int32_t {
        Normal = 0,
        Darken = 1,
        Multiply = 2,
        ColorBurn = 3,
        LinearBurn = 4,
        Lighten = 5,
        Screen = 6,
        ColorDodge = 7,
        LinearDodge = 8,
        Overlay = 9,
        SoftLight = 10,
        HardLight = 11,
        VividLight = 12,
        LinearLight = 13,
    };

    // One drawing pass of a blend mode: the shader keyword it enables (empty: none) and the
    // "_SrcBlend", "_DstBlend" and "_BlendOp" numbers.
    struct BlendPass {
        std::string_view keyword;
        int source = 0;
        int destination = 0;
        int operation = 0;
    };
    struct BlendSetup {
        BlendPass first;
        std::optional<BlendPass> second;
    };
    // The passes of a blend mode number; none outside 0 to 13.
    static const BlendSetup* FindBlendSetup(std::int32_t mode);

    static constexpr std::int32_t kTextureKeepCount = 3;
    static constexpr std::string_view kSecondPassSuffix = "_add_blend";

    ImageNode();

    // The shader of every material made here (the built-in image shader unless set).
    std::shared_ptr<Platform::Shader> _shader;
    // How far the second pass of a two-pass mode lies in front of the first.
    float _blendZOffset = 0.001f;

    // An image has no children: always none.
    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // Keeps the three most recently fetched textures for the next batch (on every call) and
    // asks for the texture of an image description's non-empty `path`.
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // The image under `parent`'s transform of its layer; none when the layer or the texture is
    // missing or no shader is set. A description that is no image description, a missing
    // parent, or missing resources for a `path` are caller errors (std::invalid_argument).
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
    // True for an image description that burns or dodges (ColorBurn, LinearBurn, ColorDodge):
    // their shaders hand the blend stage values outside 0 to 1.
    bool NeedsUnclampedBlend(const Scene2D::NodeDescription& description) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class ImageNode::Description : public Scene2D::NodeDescription {
public:
    std::string path;
    std::string layer;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    BlendMode blendMode = BlendMode::Normal;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

class ImageNodeInstance : public Scene2D::Node {
public:
    using MaterialList = std::vector<std::shared_ptr<Platform::Material>>;

    // Made through Create, which appends the finished node to `parent` (when there is one).
    ImageNodeInstance(SceneTransform& go, std::shared_ptr<const ImageNode::Description> desc);
    static std::shared_ptr<ImageNodeInstance> Create(const std::shared_ptr<TransformNodeInstance>& parent,
                                                     SceneTransform& go,
                                                     std::shared_ptr<const ImageNode::Description> desc);

    void SetZ(float z) override;
    void SetActive(bool active) override;
    // Tints the materials' red, green and blue with `color` x the saturated description tint
    // when `layer` is the image's layer; the alpha of each material stays. The sprites keep
    // only the description's alpha from then on, the tint being in the materials' colour.
    void SetLayerColor(const std::string& layer, Platform::Color color, float saturation) override;
    // The sprite's world box (the second pass not included); true while shown in the hierarchy.
    bool GetBounds(Platform::Bounds& bounds) override;
    // Whether the point lies on a pixel of the texture whose alpha is above 0 (the plain white
    // texture is opaque everywhere).
    bool HitTest(Platform::Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    void Destroy() override;

    // The materials of the image's drawing components, its own first, then its direct
    // children's; the same list object until the next ReplaceShader or Destroy. Empty once
    // destroyed.
    const std::shared_ptr<MaterialList>& GetMaterials();
    // Gives every drawing component a new material of `shader` with the old material's
    // keywords and its three blend numbers.
    void ReplaceShader(const std::shared_ptr<Platform::Shader>& shader);

    // The drawing object; none once destroyed.
    SceneTransform* Drawing() const { return go_.Get(); }
    const ImageNode::Description& Desc() const { return *desc_; }
    bool SaturationEnabled() const { return saturationEnabled_; }

private:
    Platform::Handle<SceneTransform> go_;
    std::shared_ptr<const ImageNode::Description> desc_;
    std::shared_ptr<MaterialList> materials_;
    bool saturationEnabled_ = false;
};

// The sprite renderer drawn for an engine object of the scene (through its RenderBinding);
// none when it has none.
std::shared_ptr<Platform::SpriteRenderer> SpriteRendererOf(const SceneTransform& object);

void Describe(Common::EnumBuilder<ImageNode::BlendMode>& b);
void Describe(Common::ClassBuilder<ImageNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes
