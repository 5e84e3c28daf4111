#pragma once
// RoundedCorners: beside an image, gives it a material of its own drawn by the shader
// "UI/RoundedCorners/Texture", which rounds the image's corners, and keeps the material's
// "_Radius", "_Width" and "_Height" up to date: written only when the radius, the shader or the
// rectangle's truncated size changes, at most once a frame.

#include <memory>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/shader.h"
#include "platform/ui/rect_transform.h"

namespace Taleweave::Player::UI {

inline constexpr const char* kRoundedCornersShaderName = "UI/RoundedCorners/Texture";
// Registers the shader (once; later calls do nothing).
void RegisterRoundedCornersShader();

class RoundedCorners final : public Platform::Cloneable<RoundedCorners> {
public:
    float _radius = 0.0f;
    std::shared_ptr<Platform::Shader> _shader;  // none: found by name

    const std::shared_ptr<Platform::Material>& GetMaterial() const { return material_; }
    // How many times the three properties were written (tests).
    int RefreshCount() const { return refreshes_; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Refresh();

    float lastRadius_ = 0.0f;
    std::shared_ptr<Platform::Shader> lastShader_;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    std::shared_ptr<Platform::Material> material_;
    int widthId_ = 0;
    int heightId_ = 0;
    int radiusId_ = 0;
    Platform::Handle<Platform::UI::RectTransform> rectTransform_;
    int refreshes_ = 0;
};

}  // namespace Taleweave::Player::UI
