#pragma once
// Drawing nodes for the scene's headless render tests: a leaf that draws a solid rectangle,
// its description, and the node type that builds it. Linked into those tests only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/vector_math.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/scene_node.h"
#include "player/scene/scene_transform.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Testing {

// A drawing node: a solid w x h rectangle from its origin, in one layer.
class QuadNode final : public Scene2D::Node {
public:
    QuadNode(std::string_view id, std::string layer, SceneTransform& drawing, float w, float h);

    // None when the parent cannot supply the layer.
    static std::shared_ptr<QuadNode> Create(std::string_view id,
                                            const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& parent,
                                            std::string layer, float w, float h, Platform::Color color);

    void SetActive(bool active) override;
    bool GetBounds(Platform::Bounds& bounds) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    void Destroy() override;

private:
    std::string layer_;
    Platform::Handle<SceneTransform> drawing_;
    float w_;
    float h_;
};

// A description of a QuadNode, and the node type that builds it.
class QuadDescription final : public Scene2D::NodeDescription {
public:
    std::string layer;
    float w = 0.0f;
    float h = 0.0f;
    Platform::Color color = Platform::Color::White();
};

class QuadType final : public Platform::Cloneable<QuadType>, public Scene2D::INodeType {
public:
    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr&, const Scene2D::Variables*) override;
    void Preload(IResourcePreloader&, const Scene2D::DescriptionPtr&) override {}
    std::shared_ptr<Scene2D::Node> Create(IResourceSource*, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& parent) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Taleweave::Player::Testing
