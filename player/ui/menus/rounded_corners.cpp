/*
 * Draws an image with rounded corners by giving it a material of its own and keeping that material
 * in step with the component. Awake registers the shader, fetches the property ids and calls
 * Refresh; after that Update decides from the shader, radius and size whether Refresh must run
 * again. Refresh builds the material only when there is none and then writes the three numbers, so
 * dropping material_ is how Update asks for a new one.
 */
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
    // Registration has to come before Refresh, which looks the shader up by name, and the ids
    // before its writes.
    RegisterRoundedCornersShader();
    widthId_ = Platform::ShaderPropertyId("_Width");
    heightId_ = Platform::ShaderPropertyId("_Height");
    radiusId_ = Platform::ShaderPropertyId("_Radius");
    Refresh();
}

void RoundedCorners::Refresh() {
    auto* image = GetComponent<Platform::UI::Image>();
    if (!material_ && image != nullptr) {
        if (!_shader) _shader = Platform::Shader::Find(kRoundedCornersShaderName);
        if (!_shader) return;
        material_ = std::make_shared<Platform::Material>(_shader);
        std::shared_ptr<Platform::Texture> texture = image->MainTexture();
        if (!texture) texture = Platform::UI::WhiteTexture();
        material_->SetTexture("_MainTex", texture);
        image->SetMaterial(material_);
    }
    if (!rectTransform_)
        rectTransform_ = Platform::Handle<Platform::UI::RectTransform>(GetComponent<Platform::UI::RectTransform>());
    if (!material_ || !rectTransform_) return;
    const Platform::Rect rect = rectTransform_->GetRect();
    material_->SetFloat(radiusId_, _radius);
    material_->SetFloat(widthId_, rect.width);
    material_->SetFloat(heightId_, rect.height);
    ++refreshes_;
    Platform::UI::MarkUiChanged(GetWorld());
}

void RoundedCorners::Update() {
    auto* rect = rectTransform_.Get();
    if (rect == nullptr) rect = GetComponent<Platform::UI::RectTransform>();
    if (rect == nullptr) return;
    const Platform::Rect r = rect->GetRect();
    // Whole units are compared, so a height going from 100.2 to 100.9 causes no write; at 101.4
    // Refresh runs and passes on 101.4, not 101.
    const int width = static_cast<int>(std::trunc(r.width));
    const int height = static_cast<int>(std::trunc(r.height));
    const bool changed = (rect->HasChanged() && width != lastWidth_) || height != lastHeight_;
    if (_shader == lastShader_ && _radius == lastRadius_ && !changed) return;
    // Refresh keeps an existing material; without the reset the image would go on using the one
    // made from the former shader.
    if (_shader != lastShader_) material_.reset();
    Refresh();
    // Stored after Refresh because that may fill in _shader itself; a copy taken before would
    // differ on the next frame and cause a rebuild.
    lastShader_ = _shader;
    lastRadius_ = _radius;
    lastWidth_ = width;
    lastHeight_ = height;
}

}  // namespace Taleweave::Player::UI
