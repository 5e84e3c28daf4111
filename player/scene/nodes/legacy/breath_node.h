#pragma once
// BreathNode: the node component of a legacy node that makes an image of its scene object
// breathe. Its live node, BreathNode::Instance (BreathNodeInstance), draws nothing: the first
// time it is shown while its target image exists it gives the image the breath shader and the
// heightmap ("_HeightTex"), and from then on every update writes the offsets "_OffsetRG" and
// "_OffsetBA": the weights times the sines of four oscillators, each 2 x speed radians a
// second from its own random phase in 0 to 10.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "common/reflect/reflect.h"
#include "platform/core/component.h"
#include "platform/render/texture.h"
#include "platform/render/vector_math.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/nodes/image_node.h"
#include "player/scene/scene_node.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Platform {
class RandomSource;
}

namespace Taleweave::Player::Scene2DNodes::Legacy {

class BreathNodeInstance;

class BreathNode final : public Platform::Cloneable<BreathNode>, public Scene2D::INodeType {
public:
    class Description;
    using Instance = BreathNodeInstance;

    BreathNode();

    // The shader given to the target image (the built-in breath shader unless set).
    std::shared_ptr<Platform::Shader> _shader;

    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // Asks for the heightmap texture (nothing for an empty `heightmap`).
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // None without the heightmap texture; otherwise the node under `parent`, bound at once when
    // its target exists.
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class BreathNode::Description : public Scene2D::NodeDescription {
public:
    std::string target;
    std::string heightmap;
    float weightRX = 0.0f;
    float weightRY = 0.0f;
    float speedR = 1.0f;
    float weightGX = 0.0f;
    float weightGY = 0.0f;
    float speedG = 1.0f;
    float weightBX = 0.0f;
    float weightBY = 0.0f;
    float speedB = 1.0f;
    float weightAX = 0.0f;
    float weightAY = 0.0f;
    float speedA = 1.0f;
};

class BreathNodeInstance : public Scene2D::Node {
public:
    using MaterialList = ImageNodeInstance::MaterialList;

    // The phases come from `random` (the node type gives its world's; the system's when none is
    // given).
    BreathNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                       std::shared_ptr<const BreathNode::Description> desc, std::shared_ptr<Platform::Texture> texture,
                       std::shared_ptr<Platform::Shader> shader, Platform::RandomSource* random = nullptr);
    static std::shared_ptr<BreathNodeInstance> Create(const std::shared_ptr<TransformNodeInstance>& parent,
                                                      std::shared_ptr<const BreathNode::Description> desc,
                                                      std::shared_ptr<Platform::Texture> texture,
                                                      std::shared_ptr<Platform::Shader> shader,
                                                      Platform::RandomSource* random = nullptr);

    // With true, binds to the target image unless bound already.
    void SetActive(bool active) override;
    // While bound: advances the clock and writes both offset vectors to every material.
    void Update(float dt) override;
    void OnAttached() override;

    bool Bound() const { return materials_ != nullptr; }
    float Time() const { return time_; }
    Platform::Vector4 Phase() const { return phase_; }
    Platform::Vector4 Speed() const { return speed_; }

private:
    std::shared_ptr<const BreathNode::Description> desc_;
    std::weak_ptr<TransformNodeInstance> root_;
    std::shared_ptr<MaterialList> materials_;
    std::shared_ptr<Platform::Texture> texture_;
    std::shared_ptr<Platform::Shader> breathShader_;
    Platform::Vector4 weightsRg_;
    Platform::Vector4 weightsBa_;
    Platform::Vector4 phase_;
    Platform::Vector4 speed_;
    int offsetRgId_;
    int offsetBaId_;
    float time_ = 0.0f;
};

void Describe(Common::ClassBuilder<BreathNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes::Legacy
