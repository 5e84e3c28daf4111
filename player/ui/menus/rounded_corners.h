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

class RoundedCorners final : public Platform::Component {
public:
    float _radius = 0.0f;
    std::shared_ptr<Platform::Shader> _shader;  // none: found by name

    const std::shared_ptr<Platform::Material>& GetMaterial() const { return _material; }
    // How many times the three properties were written (tests).
    int RefreshCount() const { return refreshes_; }

protected:
    std::unique_ptr<Platform::Component> Clone() const override { return CloneAs(*this); }
    void Awake() override;
    void Update() override;

private:
    void Refresh();

    float _lastRadius = 0.0f;
    std::shared_ptr<Platform::Shader> _lastShader;
    int _lastWidth = 0;
    int _lastHeight = 0;
    std::shared_ptr<Platform::Material> _material;
    int _widthId = 0;
    int _heightId = 0;
    int _radiusId = 0;
    Platform::Handle<Platform::UI::RectTransform> _rectTransform;
    int refreshes_ = 0;
};

}  // namespace Taleweave::Player::UI
