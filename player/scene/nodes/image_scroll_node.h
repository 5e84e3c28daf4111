#pragma once
// ImageScrollNode: the node component of images whose texture scrolls without end, with a
// fixed perspective taper and texture scale. It has its ImageNode build the image, takes the
// image out of the parent's children, gives it the scroll shader and wraps it in an
// ImageScrollNode::Instance (ImageScrollNodeInstance), which stands in the image's place,
// forwards depth, visibility, bounds, hits, layers and destruction to it, and writes the scroll
// offset every frame. Layer colours do not reach a scrolling image.

#include <memory>
#include <optional>

#include "common/reflect/reflect.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "player/scene/nodes/image_node.h"

namespace Taleweave::Player::Scene2DNodes {

class ImageScrollNodeInstance;

class ImageScrollNode final : public Platform::Cloneable<ImageScrollNode>, public Scene2D::INodeType {
public:
    class Description;
    using Instance = ImageScrollNodeInstance;

    ImageScrollNode();

    // The scroll shader (the built-in one unless set).
    std::shared_ptr<Platform::Shader> _shader;
    // The image node component that builds the image and asks for its texture.
    Platform::Handle<ImageNode> _imageNode;

    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // What the image node asks for with the same description (nothing without an image node).
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // None when the image node builds no image, or without an image node or shader.
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
    // What the image node answers for the same description (none without an image node).
    bool NeedsUnclampedBlend(const Scene2D::NodeDescription& description) override;

    // "_Perspective" from the tapers: x and z from perspy, y and w from perspx; a positive
    // taper lowers z or w to 1 - taper, a negative one x or y to 1 + taper.
    static Platform::Vector4 Perspective(float perspx, float perspy);
    // A texture scale with a magnitude of at least 0.001, its sign kept (0 counts as positive).
    static float TextureScale(float scale);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const Platform::ReferenceMap& map) override;
};

class ImageScrollNode::Description : public ImageNode::Description {
public:
    float speedx = 0.0f;
    float speedy = 0.0f;
    float perspx = 0.0f;
    float perspy = 0.0f;
    float scalex = 1.0f;
    float scaley = 1.0f;
};

class ImageScrollNodeInstance : public Scene2D::Node {
public:
    using MaterialList = ImageNodeInstance::MaterialList;

    ImageScrollNodeInstance(std::string_view id, std::shared_ptr<ImageNodeInstance> node,
                            std::shared_ptr<MaterialList> materials, float speedX, float speedY);
    static std::shared_ptr<ImageScrollNodeInstance> Create(std::string_view id, std::shared_ptr<ImageNodeInstance> node,
                                                           const std::shared_ptr<TransformNodeInstance>& parent,
                                                           std::shared_ptr<MaterialList> materials, float speedX,
                                                           float speedY);

    void SetZ(float z) override;
    void SetActive(bool active) override;
    bool GetBounds(Platform::Bounds& bounds) override;
    bool HitTest(Platform::Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    // Advances the clock and writes "_Offset" = (frac(t x speedx), frac(t x speedy), 0, 0).
    void Update(float dt) override;
    void Destroy() override;

    const std::shared_ptr<ImageNodeInstance>& Image() const { return node_; }
    // v - floor(v), kept within 0 to 1.
    static float Wrap(float v);

private:
    std::shared_ptr<ImageNodeInstance> node_;
    std::shared_ptr<MaterialList> materials_;
    Platform::Vector2 speed_;
    int offsetId_;
    float time_ = 0.0f;
};

void Describe(Common::ClassBuilder<ImageScrollNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes
