#include "player/scene/object_node.h"

namespace Taleweave::Player {

Scene2D::ObjectNode::ObjectNode(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent)
    : TransformNodeInstance(id, parent) {}

std::shared_ptr<Scene2D::ObjectNode> Scene2D::ObjectNode::Create(std::string_view id,
                                                                 const std::shared_ptr<TransformNodeInstance>& parent) {
    return Attach(std::make_shared<ObjectNode>(id, parent), parent);
}

void Scene2D::ObjectNode::SetScaleFactor(float x, float y) {
    _scaleFactor = {x, y};
    ApplyScale();
}

void Scene2D::ObjectNode::SetOffset(float x, float y) {
    _offset = {x, y, 0.0f};
    ApplyPosition();
}

void Scene2D::ObjectNode::ResetTransform() {
    _offset = {};
    _scaleFactor = {1.0f, 1.0f};
    TransformNodeInstance::ResetTransform();
}

void Scene2D::ObjectNode::ApplyPosition() {
    TransformNodeInstance::ApplyPosition();
    for (const auto& [name, handle] : _layers) {
        if (SceneTransform* t = handle.Get()) t->SetLocalPosition(t->LocalPosition() + _offset);
    }
}

void Scene2D::ObjectNode::ApplyScale() {
    TransformNodeInstance::ApplyScale();
    const Platform::Vector3 scaled{_scale.x * _scaleFactor.x, _scale.y * _scaleFactor.y, _scale.z};
    for (const auto& [name, handle] : _layers) {
        if (SceneTransform* t = handle.Get()) t->SetLocalScale(scaled);
    }
}

}  // namespace Taleweave::Player
