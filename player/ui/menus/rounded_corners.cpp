#include "player/ui/menus/rounded_corners.h"

#include <cmath>
#include <mutex>

#include "platform/ui/graphic.h"

namespace Taleweave::Player::UI {

namespace {
constexpr const char* kVertex = R"(
uniform vec4 _Color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position, 1.0));
    v_uv = tw_TexCoord;
    v_color = tw_Color * _Color;
}
)";

// The quad's texture coordinates run over the whole rectangle, so uv * size is the position in
// layout units. Outside a corner's circle the pixel fades out over about one unit.
constexpr const char* kFragment = R"(
uniform sampler2D _MainTex;
uniform float _Width;
uniform float _Height;
uniform float _Radius;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_uv) * v_color;
    vec2 size = vec2(max(_Width, 0.0), max(_Height, 0.0));
    float r = clamp(_Radius, 0.0, 0.5 * min(size.x, size.y));
    vec2 p = v_uv * size;
    vec2 nearest = clamp(p, vec2(r), size - vec2(r));
    float d = length(p - nearest) - r;
    float coverage = r > 0.0 ? clamp(0.5 - d, 0.0, 1.0) : 1.0;
    fragColor = vec4(c.rgb, c.a * coverage);
}
)";
}  // namespace

void RegisterRoundedCornersShader() {
    static std::once_flag once;
    std::call_once(once, [] {
        Platform::ShaderDefinition d;
        d.name = kRoundedCornersShaderName;
        d.vertexSource = kVertex;
        d.fragmentSource = kFragment;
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
