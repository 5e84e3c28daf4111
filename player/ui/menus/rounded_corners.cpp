#include "player/ui/menus/rounded_corners.h"

#include <cmath>
#include <mutex>

#include "platform/render/shader_sources.h"
#include "platform/ui/graphic.h"
#include "player/ui/menus/shader_sources.h"

namespace Taleweave::Player::UI {

void RegisterRoundedCornersShader() {
    static std::once_flag once;
    std::call_once(once, [] {
        Platform::ShaderDefinition d;
        d.name = kRoundedCornersShaderName;
        d.vertexSource = Platform::ShaderSources::kTintedVertex;
        d.fragmentSource = MenuShaderSources::kRoundedCornersFragment;
        const auto prop = [](const char* name, Platform::ShaderPropertyType type, Platform::Vector4 value) {
            Platform::ShaderPropertyDefinition p;
            p.name = name;
            p.type = type;
            p.value = value;
            return p;
        };
        d.properties.push_back(prop("_MainTex", Platform::ShaderPropertyType::Texture, {}));
        d.properties.push_back(prop("_Color", Platform::ShaderPropertyType::Color, {1, 1, 1, 1}));
        d.properties.push_back(prop("_Width", Platform::ShaderPropertyType::Float, {100, 0, 0, 0}));
        d.properties.push_back(prop("_Height", Platform::ShaderPropertyType::Float, {100, 0, 0, 0}));
        d.properties.push_back(prop("_Radius", Platform::ShaderPropertyType::Float, {0, 0, 0, 0}));
        Platform::ShaderRegistry::Register(std::move(d));
    });
}

void RoundedCorners::Awake() {
    RegisterRoundedCornersShader();
    _widthId = Platform::ShaderPropertyId("_Width");
    _heightId = Platform::ShaderPropertyId("_Height");
    _radiusId = Platform::ShaderPropertyId("_Radius");
    Refresh();
}

void RoundedCorners::Refresh() {
    auto* image = GetComponent<Platform::UI::Image>();
    if (!_material && image != nullptr) {
        if (!_shader) _shader = Platform::Shader::Find(kRoundedCornersShaderName);
        if (!_shader) return;
        _material = std::make_shared<Platform::Material>(_shader);
        std::shared_ptr<Platform::Texture> texture = image->MainTexture();
        if (!texture) texture = Platform::UI::WhiteTexture();
        _material->SetTexture("_MainTex", texture);
        image->SetMaterial(_material);
    }
    if (!_rectTransform) _rectTransform = Platform::Handle<Platform::UI::RectTransform>(GetComponent<Platform::UI::RectTransform>());
    if (!_material || !_rectTransform) return;
    const Platform::Rect rect = _rectTransform->GetRect();
    _material->SetFloat(_radiusId, _radius);
    _material->SetFloat(_widthId, rect.width);
    _material->SetFloat(_heightId, rect.height);
    ++refreshes_;
    Platform::UI::MarkUiChanged();
}

void RoundedCorners::Update() {
    auto* rect = _rectTransform.Get();
    if (rect == nullptr) rect = GetComponent<Platform::UI::RectTransform>();
    if (rect == nullptr) return;
    const Platform::Rect r = rect->GetRect();
    const int width = static_cast<int>(std::trunc(r.width));
    const int height = static_cast<int>(std::trunc(r.height));
    const bool changed = (rect->HasChanged() && width != _lastWidth) || height != _lastHeight;
    if (_shader == _lastShader && _radius == _lastRadius && !changed) return;
    if (_shader != _lastShader) _material.reset();
    Refresh();
    _lastShader = _shader;
    _lastRadius = _radius;
    _lastWidth = width;
    _lastHeight = height;
}

}  // namespace Taleweave::Player::UI
