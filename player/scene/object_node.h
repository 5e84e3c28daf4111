#pragma once
// Scene2D::ObjectNode: the root node of a scene object, a grouping node with an offset added
// to its applied position and a two-axis factor on its applied scale, which the scene's pop
// and flip transitions drive. Neither changes the node's own position or scale.

#include <memory>
#include <string_view>

#include "player/scene/transform_node.h"

namespace Taleweave::Player {

class Scene2D::ObjectNode : public Scene2DNodes::TransformNodeInstance {
public:
    ObjectNode(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent);
    static std::shared_ptr<ObjectNode> Create(std::string_view id,
                                              const std::shared_ptr<TransformNodeInstance>& parent);

    // Multiplies the x and y of the applied scale.
    void SetScaleFactor(float x, float y);
    Platform::Vector2 ScaleFactor() const { return scaleFactor_; }
    // Added to the applied position (z 0).
    void SetOffset(float x, float y);
    Platform::Vector3 Offset() const { return offset_; }

    // Clears the offset and the factor first, so the layer transforms show the reset at once.
    void ResetTransform() override;

protected:
    void ApplyPosition() override;
    void ApplyScale() override;

private:
    Platform::Vector2 scaleFactor_{1.0f, 1.0f};
    Platform::Vector3 offset_{};
};

}  // namespace Taleweave::Player
