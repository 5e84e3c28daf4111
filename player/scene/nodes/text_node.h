#pragma once
// TextNode: the node component of texts: one text in a scene layer, drawn by a TextLabel at
// twice the description's font size in the description's colour, anchored at the middle of
// its left edge, its centre or the middle of its right edge. The label's object is scaled so
// that text keeps one size on screen whatever the scene size (0.125 over the scale of the
// layer's root). TextNode::Instance (TextNodeInstance) is the live node: it takes its text from
// an object variable when the description names one, and follows its layer's colour.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/reflect/reflect.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/nodes/text_label.h"
#include "player/scene/scene_node.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Scene2DNodes {

class TextNodeInstance;

class TextNode final : public Platform::Cloneable<TextNode>, public Scene2D::INodeType {
public:
    class Description;
    using Instance = TextNodeInstance;

    enum class TextAlignment : std::int32_t { Left = 0, Center = 1, Right = 2 };

    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // None for a font size below 1, a layer the parent cannot supply, or a layer root out of
    // reach (or of zero scale) two levels above the object root's transform of the layer.
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class TextNode::Description : public Scene2D::NodeDescription {
public:
    std::string text;
    std::int32_t fontSize = 16;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
    TextAlignment alignment = TextAlignment::Center;
    std::string layer;
    std::string variable;
};

class TextNodeInstance : public Scene2D::Node {
public:
    TextNodeInstance(TextLabel& label, std::shared_ptr<const TextNode::Description> desc);
    static std::shared_ptr<TextNodeInstance> Create(const std::shared_ptr<TransformNodeInstance>& parent,
                                                    TextLabel& label,
                                                    std::shared_ptr<const TextNode::Description> desc);

    void SetZ(float z) override;
    void SetActive(bool active) override;
    // For the node's layer: the label's colour becomes `color` x the description's colour
    // (alpha 1) saturated by `saturation`.
    void SetLayerColor(const std::string& layer, Platform::Color color, float saturation) override;
    // With a `variable` named: the text becomes its value (empty when the map lacks it).
    void SetVariables(const Scene2D::Variables& variables) override;
    bool GetBounds(Platform::Bounds& bounds) override;
    bool HitTest(Platform::Vector2 point) override;
    void Destroy() override;

    // None once destroyed.
    TextLabel* Label() const { return label_.Get(); }

private:
    Platform::Handle<TextLabel> label_;
    std::shared_ptr<const TextNode::Description> desc_;
};

void Describe(Common::EnumBuilder<TextNode::TextAlignment>& b);
void Describe(Common::ClassBuilder<TextNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes
