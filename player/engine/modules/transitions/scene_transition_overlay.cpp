#include "player/engine/modules/transitions/scene_transition_overlay.h"

#include <algorithm>
#include <string>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_device.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace Taleweave::Player {

namespace {

const int kMainTexId = Platform::ShaderPropertyId("_MainTex");
const int kRatioId = Platform::ShaderPropertyId("ratio");
const int kToTextureId = Platform::ShaderPropertyId("_ToTexture");

// The device's black texture; none without a device, which the shaders' "black" default
// stands in for.
std::shared_ptr<Platform::Texture> Black() {
    const Platform::RenderDevice* device = Platform::RenderDevice::Current();
    return device != nullptr ? device->BlackTexture() : nullptr;
}

std::string Underscored(std::string_view name, std::string_view suffix = {}) {
    std::string out = "_";
    out += name;
    out += suffix;
    return out;
}

}  // namespace

SceneTransitionOverlay::SceneTransitionOverlay(std::shared_ptr<Platform::Shader> shader, int renderLayer)
    : shader_(std::move(shader)) {
    SetRenderLayer(renderLayer);
}

SceneTransitionOverlay::SceneTransitionOverlay(const SceneTransitionOverlay& other)
    : Cloneable(other), shader_(other.shader_), renderLayer_(other.renderLayer_) {}

SceneTransitionOverlay::~SceneTransitionOverlay() = default;

void SceneTransitionOverlay::Awake() {
    progressPropertyId_ = Platform::ShaderPropertyId("_k");
    if (shader_) EnsureMaterial();
}

void SceneTransitionOverlay::OnEnable() {
    if (meshRenderer_) meshRenderer_->SetEnabled(true);
}

void SceneTransitionOverlay::OnDisable() {
    if (meshRenderer_) meshRenderer_->SetEnabled(false);
}

void SceneTransitionOverlay::OnDestroy() {
    meshRenderer_.reset();
    material_.reset();
}

void SceneTransitionOverlay::SetRenderLayer(int layer) {
    renderLayer_ = std::clamp(layer, 0, 31);
    if (meshRenderer_) meshRenderer_->SetLayer(renderLayer_);
}

std::shared_ptr<Platform::Mesh> SceneTransitionOverlay::BuildQuad() {
    auto mesh = std::make_shared<Platform::Mesh>();
    mesh->SetVertices({{-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}});
    mesh->SetUVs({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}});
    mesh->SetIndices({0, 2, 1, 2, 3, 1});
    constexpr float kEverywhere = 1.0e30f;
    mesh->SetBounds({{0.0f, 0.0f, 0.0f}, {kEverywhere, kEverywhere, kEverywhere}});
    return mesh;
}

void SceneTransitionOverlay::EnsureMaterial() {
    if (!meshRenderer_) {
        meshRenderer_ = std::make_shared<Platform::MeshRenderer>();
        meshRenderer_->SetMesh(BuildQuad());
        meshRenderer_->SetLayer(renderLayer_);
        meshRenderer_->SetEnabled(IsActiveAndEnabled());
    }
    if (!material_) {
        material_ = std::make_shared<Platform::Material>(shader_);
        meshRenderer_->SetSharedMaterial(material_);
    } else {
        material_->SetShader(shader_);
    }
    const std::vector<std::string> names = material_->GetTexturePropertyNames();
    usesToTexture_ = std::find(names.begin(), names.end(), "_ToTexture") != names.end();
}

void SceneTransitionOverlay::SetMainTexture(const std::shared_ptr<Platform::Texture>& texture) {
    EnsureMaterial();
    if (!texture) {
        material_->SetTexture(kMainTexId, Black());
        return;
    }
    material_->SetTexture(kMainTexId, texture);
    material_->SetFloat(kRatioId, static_cast<float>(texture->Width()) / static_cast<float>(texture->Height()));
}

void SceneTransitionOverlay::SetToTexture(const std::shared_ptr<Platform::Texture>& texture) {
    EnsureMaterial();
    material_->SetTexture(kToTextureId, texture ? texture : Black());
}

void SceneTransitionOverlay::SetProgress(float value) {
    EnsureMaterial();
    material_->SetFloat(progressPropertyId_, std::clamp(value, 0.0f, 1.0f));
}

void SceneTransitionOverlay::SetShown(bool shown) { GetObject().SetActive(shown); }

void SceneTransitionOverlay::SetParameter(std::string_view name, float value) {
    EnsureMaterial();
    material_->SetFloat(Underscored(name), value);
}

void SceneTransitionOverlay::SetParameter(std::string_view name, Platform::Vector4 value) {
    EnsureMaterial();
    material_->SetVector(Underscored(name), value);
}

void SceneTransitionOverlay::SetTextureParameter(std::string_view name,
                                                 const std::shared_ptr<Platform::Texture>& texture) {
    EnsureMaterial();
    material_->SetTexture(Underscored(name, "Tex"), texture);
}

void SceneTransitionOverlay::SetShader(const std::shared_ptr<Platform::Shader>& shader, std::string_view progressName) {
    progressPropertyId_ = Platform::ShaderPropertyId(progressName);
    if (shader == shader_) return;
    shader_ = shader;
    EnsureMaterial();
}

}  // namespace Taleweave::Player
