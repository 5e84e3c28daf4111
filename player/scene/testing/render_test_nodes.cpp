/*
 * Builds a coloured rectangle as a real mesh under the parent's transform for a layer, and lets
 * descriptions create it while the type component is enabled. QuadType::Create unpacks the
 * description for QuadNode::Create, which makes the transform and mesh first and attaches the node
 * to the parent last. The node holds its transform through a handle and looks it up before each
 * use, so a transform that is already gone is tolerated.
 */
#include "player/scene/testing/render_test_nodes.h"

#include <utility>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "player/scene/render_binding.h"

namespace Taleweave::Player::Testing {

QuadNode::QuadNode(std::string_view id, std::string layer, SceneTransform& drawing, float w, float h)
    : Scene2D::Node(id), layer_(std::move(layer)), drawing_(&drawing), w_(w), h_(h) {}

std::shared_ptr<QuadNode> QuadNode::Create(std::string_view id,
                                           const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& parent,
                                           std::string layer, float w, float h, Platform::Color color) {
    // Asking for the layer comes first, so a refusal returns before anything has been made.
    SceneTransform* under = parent->GetOrAdd(layer);
    if (under == nullptr) return nullptr;
    SceneTransform& drawing = SceneTransform::Create(under->GetWorld(), std::string(id), under);
    drawing.SetRenderLayer(under->RenderLayer());
    auto mesh = std::make_shared<Platform::Mesh>();
    mesh->SetVertices({{0, 0, 0}, {w, 0, 0}, {0, h, 0}, {w, h, 0}});
    mesh->SetColors({color, color, color, color});
    // The corners are 0 origin, 1 right, 2 top, 3 top right. Both triangles wind clockwise for
    // positive sizes and share the edge 1-2, so they face the same way.
    mesh->SetIndices({0, 2, 1, 2, 3, 1});
    auto renderer = std::make_shared<Platform::MeshRenderer>();
    renderer->SetMesh(std::move(mesh));
    renderer->SetSharedMaterial(std::make_shared<Platform::Material>(Platform::Shader::Find("Taleweave/Color")));
    drawing.GetObject().AddComponent<RenderBinding>(std::move(renderer));
    return Scene2DNodes::TransformNodeInstance::Attach(std::make_shared<QuadNode>(id, std::move(layer), drawing, w, h),
                                                       parent);
}

void QuadNode::SetActive(bool active) {
    if (SceneTransform* d = drawing_.Get()) d->SetActive(active);
}

// The result is cleared first, so a hidden or missing drawing leaves no stale values. A 2 x 4 quad
// merely shifted by (1, 1) has corners (1, 1) and (3, 5), hence centre (2, 3) and extents (1, 2).
bool QuadNode::GetBounds(Platform::Bounds& bounds) {
    bounds = {};
    SceneTransform* d = drawing_.Get();
    if (d == nullptr || !d->ActiveInHierarchy()) return false;
    const Platform::Vector3 low = d->TransformPoint({0, 0, 0});
    const Platform::Vector3 high = d->TransformPoint({w_, h_, 0});
    bounds.center = (low + high) * 0.5f;
    bounds.extents = (high - low) * 0.5f;
    return true;
}

std::optional<std::vector<std::string>> QuadNode::GetLayers() { return std::vector<std::string>{layer_}; }

// Only the engine object goes; the node itself lives until its last shared pointer is dropped.
void QuadNode::Destroy() {
    if (SceneTransform* d = drawing_.Get()) d->DestroyObject();
}

std::optional<Scene2D::DescriptionList> QuadType::Expand(const Scene2D::DescriptionPtr&, const Scene2D::Variables*) {
    return std::nullopt;
}

std::shared_ptr<Scene2D::Node> QuadType::Create(IResourceSource*, const Scene2D::DescriptionPtr& description,
                                                const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& parent) {
    // The cast gives null both for an empty pointer and for another kind of description.
    const auto* quad = dynamic_cast<const QuadDescription*>(description.get());
    if (quad == nullptr) return nullptr;
    return QuadNode::Create(quad->id, parent, quad->layer, quad->w, quad->h, quad->color);
}

// The registry is handed the raw `this`, so OnDisable has to withdraw it before the component goes
// away.
void QuadType::OnEnable() { Scene2D::RegisterNodeType<QuadDescription>(this); }
void QuadType::OnDisable() { Scene2D::UnregisterNodeType<QuadDescription>(this); }

}  // namespace Taleweave::Player::Testing
