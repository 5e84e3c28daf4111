/*
 * Draws a transition by covering the screen with a quad whose material holds a snapshot and a
 * progress value. The setters that write to the material call EnsureMaterial first, so the quad,
 * renderer and material are made on demand and then reused. Showing or hiding the overlay switches
 * its object, and OnEnable and OnDisable carry that over to the renderer. The property that
 * receives the progress can differ between shaders, which is why SetShader takes its name along
 * with the shader.
 */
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

// Names written by the setters themselves are turned into ids once; names chosen by callers go
// through Underscored at each call.
const int kMainTexId = Platform::ShaderPropertyId("_MainTex");
const int kRatioId = Platform::ShaderPropertyId("ratio");
const int kToTextureId = Platform::ShaderPropertyId("_ToTexture");

// The device's black texture; none without a device, which the shaders' "black" default
// stands in for.
std::shared_ptr<Platform::Texture> Black() {
    const Platform::RenderDevice* device = Platform::RenderDevice::Current();
    return device != nullptr ? device->BlackTexture() : nullptr;
}

// For example, "Mask" with the suffix "Tex" gives "_MaskTex".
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

SceneTransitionOverlay::~SceneTransitionOverlay() = default;

void SceneTransitionOverlay::Awake() {
    // A copied overlay starts with a new Drawing, so the default progress property has to be set
    // here for it as well.
    drawing_->progressPropertyId = Platform::ShaderPropertyId("_k");
    // Without a shader the material waits for the first setter that needs it.
    if (shader_) EnsureMaterial();
}

void SceneTransitionOverlay::OnEnable() {
    if (drawing_->meshRenderer) drawing_->meshRenderer->SetEnabled(true);
}

void SceneTransitionOverlay::OnDisable() {
    if (drawing_->meshRenderer) drawing_->meshRenderer->SetEnabled(false);
}

void SceneTransitionOverlay::OnDestroy() {
    drawing_->meshRenderer.reset();
    drawing_->material.reset();
}

void SceneTransitionOverlay::SetRenderLayer(int layer) {
    // Out-of-range layers are pulled to the nearest end, so 40 becomes 31. The value is kept even
    // without a renderer, and EnsureMaterial applies it later.
    renderLayer_ = std::clamp(layer, 0, 31);
    if (drawing_->meshRenderer) drawing_->meshRenderer->SetLayer(renderLayer_);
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
    if (!drawing_->meshRenderer) {
        drawing_->meshRenderer = std::make_shared<Platform::MeshRenderer>();
        drawing_->meshRenderer->SetMesh(BuildQuad());
        drawing_->meshRenderer->SetLayer(renderLayer_);
        // OnEnable and OnDisable skip a renderer that does not exist yet, so one made late has to
        // take over the component's present state.
        drawing_->meshRenderer->SetEnabled(IsActiveAndEnabled());
    }
    if (!drawing_->material) {
        drawing_->material = std::make_shared<Platform::Material>(shader_);
        drawing_->meshRenderer->SetSharedMaterial(drawing_->material);
    } else {
        // Changing the shader in place keeps the renderer's reference to the material valid.
        drawing_->material->SetShader(shader_);
    }
    // SceneTransitions reads this flag to decide whether a shader needs a second snapshot at each
    // step, so it must be recomputed whenever the shader changes.
    const std::vector<std::string> names = drawing_->material->GetTexturePropertyNames();
    drawing_->usesToTexture = std::find(names.begin(), names.end(), "_ToTexture") != names.end();
}

void SceneTransitionOverlay::SetMainTexture(const std::shared_ptr<Platform::Texture>& texture) {
    EnsureMaterial();
    if (!texture) {
        drawing_->material->SetTexture(kMainTexId, Black());
        return;
    }
    drawing_->material->SetTexture(kMainTexId, texture);
    // The casts keep the fraction: 1920 x 1080 gives about 1.78, where integer division would give
    // 1.
    drawing_->material->SetFloat(kRatioId,
                                 static_cast<float>(texture->Width()) / static_cast<float>(texture->Height()));
}

void SceneTransitionOverlay::SetToTexture(const std::shared_ptr<Platform::Texture>& texture) {
    EnsureMaterial();
    drawing_->material->SetTexture(kToTextureId, texture ? texture : Black());
}

void SceneTransitionOverlay::SetProgress(float value) {
    EnsureMaterial();
    drawing_->material->SetFloat(drawing_->progressPropertyId, std::clamp(value, 0.0f, 1.0f));
}

void SceneTransitionOverlay::SetShown(bool shown) { GetObject().SetActive(shown); }

void SceneTransitionOverlay::SetParameter(std::string_view name, float value) {
    EnsureMaterial();
    drawing_->material->SetFloat(Underscored(name), value);
}

void SceneTransitionOverlay::SetParameter(std::string_view name, Platform::Vector4 value) {
    EnsureMaterial();
    drawing_->material->SetVector(Underscored(name), value);
}

void SceneTransitionOverlay::SetTextureParameter(std::string_view name,
                                                 const std::shared_ptr<Platform::Texture>& texture) {
    EnsureMaterial();
    drawing_->material->SetTexture(Underscored(name, "Tex"), texture);
}

void SceneTransitionOverlay::SetShader(const std::shared_ptr<Platform::Shader>& shader, std::string_view progressName) {
    // Set before the early return, so the same shader can still be given another progress name.
    drawing_->progressPropertyId = Platform::ShaderPropertyId(progressName);
    if (shader == shader_) return;
    shader_ = shader;
    EnsureMaterial();
}

}  // namespace Taleweave::Player
