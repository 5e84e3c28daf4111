/*
 * Lays an offset and a two-axis factor over the transform of a grouping node: each setter stores
 * its value and reapplies, and the overrides let the base write the layer transforms before
 * adjusting them.
 */
#include "player/scene/object_node.h"

namespace Taleweave::Player {

Scene2D::ObjectNode::ObjectNode(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent)
    : TransformNodeInstance(id, parent) {}

std::shared_ptr<Scene2D::ObjectNode> Scene2D::ObjectNode::Create(std::string_view id,
                                                                 const std::shared_ptr<TransformNodeInstance>& parent) {
    return Attach(std::make_shared<ObjectNode>(id, parent), parent);
}

void Scene2D::ObjectNode::SetScaleFactor(float x, float y) {
    scaleFactor_ = {x, y};
    ApplyScale();
}

void Scene2D::ObjectNode::SetOffset(float x, float y) {
    offset_ = {x, y, 0.0f};
    ApplyPosition();
}

void Scene2D::ObjectNode::ResetTransform() {
    offset_ = {};
    scaleFactor_ = {1.0f, 1.0f};
    TransformNodeInstance::ResetTransform();
}

void Scene2D::ObjectNode::ApplyPosition() {
    // The base has to run first: the offset is added to the position found on each transform.
    TransformNodeInstance::ApplyPosition();
    for (const auto& [name, handle] : layers_) {
        if (SceneTransform* t = handle.Get()) t->SetLocalPosition(t->LocalPosition() + offset_);
    }
}

void Scene2D::ObjectNode::ApplyScale() {
    TransformNodeInstance::ApplyScale();
    // Written whole from scale_, so factors do not accumulate: scale (2, 2) with factor (0.5, 1)
    // gives (1, 2).
    const Platform::Vector3 scaled{scale_.x * scaleFactor_.x, scale_.y * scaleFactor_.y, scale_.z};
    for (const auto& [name, handle] : layers_) {
        if (SceneTransform* t = handle.Get()) t->SetLocalScale(scaled);
    }
}

}  // namespace Taleweave::Player
