/*
 * Carries the camera placement into the layers by moving one transform in each. GetOrAdd makes or
 * finds a layer's transform, and SetInfluence pairs the existing transforms with their weights.
 * ApplyPosition and ApplyScale then let the base class place everything and overwrite the paired
 * transforms with weighted values.
 */
#include "player/scene/camera_node.h"

#include <algorithm>

#include "player/scene/layer.h"

namespace Taleweave::Player {

Scene2D::CameraNode::CameraNode(std::shared_ptr<LayerList> layers)
    : TransformNodeInstance("Camera", nullptr), layers_(std::move(layers)) {}

std::shared_ptr<Scene2D::CameraNode> Scene2D::CameraNode::Create(std::shared_ptr<LayerList> layers) {
    return Attach(std::make_shared<CameraNode>(std::move(layers)), nullptr);
}

std::shared_ptr<Scene2D::Layer> Scene2D::CameraNode::FindLayer(const std::string& name) const {
    if (!layers_) return nullptr;
    for (const auto& layer : *layers_) {
        if (layer && layer->Name() == name) return layer;
    }
    return nullptr;
}

SceneTransform* Scene2D::CameraNode::GetOrAdd(const std::string& layer) {
    const std::shared_ptr<Layer> found = FindLayer(layer);
    if (!found) return nullptr;
    // Done before the base class is asked for the transform, as this node has no parent that could
    // tell it the world.
    if (SceneTransform* root = found->Root()) SetTopWorld(&root->GetWorld());
    SceneTransform* t = TransformNodeInstance::GetOrAdd(layer);
    if (t == nullptr) return nullptr;
    if (SceneTransform* root = found->Root()) {
        if (t->Parent() != root) t->SetParent(root, false);
        t->SetRenderLayer(root->RenderLayer());
    }
    if (t->Name() != "camera") t->SetName("camera");
    return t;
}

void Scene2D::CameraNode::SetInfluence(const std::string& layer, float influence) {
    // Comes first so that the layer's transform exists when the bindings are rebuilt below; an
    // unknown layer changes nothing.
    if (GetOrAdd(layer) == nullptr) return;
    if (!influences_) influences_.emplace();
    influences_->insert_or_assign(layer, influence);
    // Bindings hold copies of the influences, so the whole list is rebuilt. A transform added
    // later has no binding until the next call.
    bindings_.clear();
    for (const auto& [name, handle] : LayerTransforms()) bindings_.push_back({handle, GetInfluence(name)});
}

float Scene2D::CameraNode::GetInfluence(const std::string& layer) const {
    if (!influences_ || layer.empty()) return 1.0f;
    auto it = influences_->find(layer);
    return it == influences_->end() ? 1.0f : it->second;
}

void Scene2D::CameraNode::ApplyPosition() {
    TransformNodeInstance::ApplyPosition();
    for (const auto& binding : bindings_) {
        if (SceneTransform* t = binding.transform.Get()) {
            // With x at 100 and influence 0.5 the layer moves to 50. The depth is passed on
            // unweighted.
            t->SetLocalPosition({binding.influence * position_.x, binding.influence * position_.y, position_.z});
        }
    }
}

void Scene2D::CameraNode::ApplyScale() {
    TransformNodeInstance::ApplyScale();
    for (const auto& binding : bindings_) {
        if (SceneTransform* t = binding.transform.Get()) {
            // Unlike the position, the zoom limits the influence to 0..1. Scale 2 at influence 0.5
            // gives 1 + (2 - 1) * 0.5 = 1.5, and at influence 3 it stays 2.
            const float c = std::clamp(binding.influence, 0.0f, 1.0f);
            t->SetLocalScale({1.0f + (scale_.x - 1.0f) * c, 1.0f + (scale_.y - 1.0f) * c, 1.0f});
        }
    }
}

void Scene2D::CameraNode::ShakeLayers(const std::vector<std::string>& layers, Platform::Vector2 offset) {
    // Removes the previous shake first; otherwise the offsets would add up from call to call. An
    // empty list of layers therefore just ends a shake.
    ApplyPosition();
    for (const auto& name : layers) {
        SceneTransform* t = FindLayerTransform(name);
        if (t == nullptr) continue;
        const float influence = GetInfluence(name);
        t->SetLocalPosition(t->LocalPosition() + Platform::Vector3{offset.x * influence, offset.y * influence, 0.0f});
    }
}

void Scene2D::CameraNode::Destroy() {
    TransformNodeInstance::Destroy();
    bindings_.clear();
}

}  // namespace Taleweave::Player
