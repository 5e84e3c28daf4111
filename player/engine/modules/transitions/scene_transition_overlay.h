#pragma once
// SceneTransitionOverlay: a component that draws one full-screen quad (corners given in clip
// space, so camera and transform do not matter) with a transition material: a snapshot of the
// scene in "_MainTex", drawn by the material's shader according to a progress value that runs
// from 0 to 1. Its renderer draws in its render layer while the component is enabled and its
// object active; the scene set-up gives that layer to a camera drawn above the scene.

#include <memory>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/not_copied.h"
#include "platform/render/vector_math.h"

namespace Taleweave::Platform {
class Material;
class Mesh;
class MeshRenderer;
class Shader;
class Texture;
}  // namespace Taleweave::Platform

namespace Taleweave::Player {

class SceneTransitionOverlay final : public Platform::Cloneable<SceneTransitionOverlay> {
public:
    explicit SceneTransitionOverlay(std::shared_ptr<Platform::Shader> shader = nullptr, int renderLayer = 0);
    // A copy has the shader and the render layer; its mesh and material are made anew.
    SceneTransitionOverlay(const SceneTransitionOverlay& other) = default;
    ~SceneTransitionOverlay() override;

    // Makes the mesh and renderer on first use, the material with `_shader` (or gives the
    // existing one `_shader`), and recomputes whether the shader takes "_ToTexture".
    void EnsureMaterial();
    // "_MainTex" = the texture, "ratio" = its width / height; no texture: the built-in black
    // texture, "ratio" unchanged.
    void SetMainTexture(const std::shared_ptr<Platform::Texture>& texture);
    // "_ToTexture" = the texture, or the built-in black texture.
    void SetToTexture(const std::shared_ptr<Platform::Texture>& texture);
    // The progress property = value clamped to 0..1.
    void SetProgress(float value);
    // Activates or deactivates the overlay's object.
    void SetShown(bool shown);
    // "_" + name, a float or four floats.
    void SetParameter(std::string_view name, float value);
    void SetParameter(std::string_view name, Platform::Vector4 value);
    // "_" + name + "Tex".
    void SetTextureParameter(std::string_view name, const std::shared_ptr<Platform::Texture>& texture);
    // The progress goes to `progressName` from now on; another shader is given to the material.
    void SetShader(const std::shared_ptr<Platform::Shader>& shader, std::string_view progressName);

    const std::shared_ptr<Platform::Shader>& GetShader() const { return shader_; }
    int ProgressPropertyID() const { return drawing_->progressPropertyId; }
    bool UsesToTexture() const { return drawing_->usesToTexture; }
    // None until the first EnsureMaterial.
    const std::shared_ptr<Platform::Material>& GetMaterial() const { return drawing_->material; }
    void SetRenderLayer(int layer);
    // The quad: positions (-1, -1), (1, -1), (-1, 1), (1, 1), texture coordinates 0..1,
    // triangles (0, 2, 1) and (2, 3, 1); its bounds are made huge so that no camera culls it.
    static std::shared_ptr<Platform::Mesh> BuildQuad();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // What the overlay draws with, made for each overlay anew: a copy makes its own.
    struct Drawing {
        int progressPropertyId = 0;
        std::shared_ptr<Platform::MeshRenderer> meshRenderer;
        bool usesToTexture = true;
        std::shared_ptr<Platform::Material> material;
    };

    std::shared_ptr<Platform::Shader> shader_;
    Platform::NotCopied<Drawing> drawing_;
    int renderLayer_ = 0;
};

}  // namespace Taleweave::Player
