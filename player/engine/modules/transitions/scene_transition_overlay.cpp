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
    : _shader(std::move(shader)) {
    SetRenderLayer(renderLayer);
}

SceneTransitionOverlay::SceneTransitionOverlay(const SceneTransitionOverlay& other)
    : Component(other), _shader(other._shader), renderLayer_(other.renderLayer_) {}

SceneTransitionOverlay::~SceneTransitionOverlay() = default;

std::unique_ptr<Platform::Component> SceneTransitionOverlay::Clone() const { return CloneAs(*this); }

void SceneTransitionOverlay::Awake() {
    progressPropertyID = Platform::ShaderPropertyId("_k");
    if (_shader) EnsureMaterial();
}

void SceneTransitionOverlay::OnEnable() {
    if (meshRenderer) meshRenderer->SetEnabled(true);
}

void SceneTransitionOverlay::OnDisable() {
    if (meshRenderer) meshRenderer->SetEnabled(false);
}

void SceneTransitionOverlay::OnDestroy() {
    meshRenderer.reset();
    material.reset();
}

void SceneTransitionOverlay::SetRenderLayer(int layer) {
    renderLayer_ = std::clamp(layer, 0, 31);
    if (meshRenderer) meshRenderer->SetLayer(renderLayer_);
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
    if (!meshRenderer) {
        meshRenderer = std::make_shared<Platform::MeshRenderer>();
        meshRenderer->SetMesh(BuildQuad());
        meshRenderer->SetLayer(renderLayer_);
        meshRenderer->SetEnabled(IsActiveAndEnabled());
    }
    if (!material) {
        material = std::make_shared<Platform::Material>(_shader);
        meshRenderer->SetSharedMaterial(material);
    } else {
        material->SetShader(_shader);
    }
    const std::vector<std::string> names = material->GetTexturePropertyNames();
    usesToTexture = std::find(names.begin(), names.end(), "_ToTexture") != names.end();
}

void SceneTransitionOverlay::SetMainTexture(const std::shared_ptr<Platform::Texture>& texture) {
    EnsureMaterial();
    if (!texture) {
        material->SetTexture(kMainTexId, Black());
        return;
    }
    material->SetTexture(kMainTexId, texture);
    material->SetFloat(kRatioId, static_cast<float>(texture->Width()) / static_cast<float>(texture->Height()));
}

void SceneTransitionOverlay::SetToTexture(const std::shared_ptr<Platform::Texture>& texture) {
    EnsureMaterial();
    material->SetTexture(kToTextureId, texture ? texture : Black());
}

void SceneTransitionOverlay::SetProgress(float value) {
    EnsureMaterial();
    material->SetFloat(progressPropertyID, std::clamp(value, 0.0f, 1.0f));
}

void SceneTransitionOverlay::SetShown(bool shown) { GetObject().SetActive(shown); }

void SceneTransitionOverlay::SetParameter(std::string_view name, float value) {
    EnsureMaterial();
    material->SetFloat(Underscored(name), value);
}

void SceneTransitionOverlay::SetParameter(std::string_view name, Platform::Vector4 value) {
    EnsureMaterial();
    material->SetVector(Underscored(name), value);
}

void SceneTransitionOverlay::SetTextureParameter(std::string_view name, const std::shared_ptr<Platform::Texture>& texture) {
    EnsureMaterial();
    material->SetTexture(Underscored(name, "Tex"), texture);
}

void SceneTransitionOverlay::SetShader(const std::shared_ptr<Platform::Shader>& shader, std::string_view progressName) {
    progressPropertyID = Platform::ShaderPropertyId(progressName);
    if (shader == _shader) return;
    _shader = shader;
    EnsureMaterial();
}

}  // namespace Taleweave::Player
