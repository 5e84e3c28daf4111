#include "player/engine/modules/transitions/transition_shaders.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/render/shader.h"

namespace Taleweave::Player {

namespace {

using Platform::ShaderDefinition;
using Platform::ShaderPropertyDefinition;
using Platform::ShaderPropertyType;

// The quad's corners are clip-space positions already: no camera or object transform.
constexpr const char* kClipSpaceVertex = R"(
out vec2 v_uv;
void main() {
    gl_Position = vec4(tw_Position.xy, 0.0, 1.0);
    v_uv = tw_TexCoord;
}
)";

ShaderPropertyDefinition Texture(std::string name, std::string fallback) {
    return {std::move(name), ShaderPropertyType::Texture, {}, std::move(fallback)};
}
ShaderPropertyDefinition Float(std::string name, float value) {
    return {std::move(name), ShaderPropertyType::Float, {value, 0.0f, 0.0f, 0.0f}, "white"};
}

ShaderDefinition Overlay(std::string_view name, std::string fragment, bool library, bool toTexture) {
    ShaderDefinition d;
    d.name = std::string(name);
    d.vertexSource = kClipSpaceVertex;
    d.fragmentSource = std::move(fragment);
    d.properties.push_back(Texture("_MainTex", "black"));
    d.properties.push_back(Float("ratio", 1.0f));
    d.properties.push_back(Float(library ? "progress" : "_k", 0.0f));
    if (toTexture) d.properties.push_back(Texture("_ToTexture", "black"));
    // Premultiplied colour: over an opaque frame the result stays opaque.
    d.state.source = {static_cast<int>(Platform::BlendFactor::One), {}};
    d.state.destination = {static_cast<int>(Platform::BlendFactor::OneMinusSrcAlpha), {}};
    d.state.queue = Platform::kRenderQueueOverlay;
    return d;
}

ShaderDefinition FadeShader() {
    ShaderDefinition d = Overlay(kFadeTransitionShader, R"(
uniform sampler2D _MainTex;
uniform float _k;
uniform vec4 _Color;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec3 from = texture(_MainTex, v_uv).rgb;
    if (_k < 0.5) {
        fragColor = vec4(mix(from, _Color.rgb, _k * 2.0), 1.0);
    } else {
        float a = 2.0 - _k * 2.0;
        fragColor = vec4(_Color.rgb * a, a);
    }
}
)",
                                 false, false);
    d.properties.push_back({"_Color", ShaderPropertyType::Color, {0.0f, 0.0f, 0.0f, 1.0f}, "white"});
    return d;
}

ShaderDefinition MaskShader() {
    ShaderDefinition d = Overlay(kMaskTransitionShader, R"(
uniform sampler2D _MainTex;
uniform sampler2D _MaskTex;
uniform float _k;
uniform float _Soft;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float soft = max(_Soft, 0.0001);
    float edge = _k * (1.0 + soft);
    float m = texture(_MaskTex, v_uv).r;
    float a = clamp((m - edge + soft) / soft, 0.0, 1.0);
    fragColor = vec4(texture(_MainTex, v_uv).rgb * a, a);
}
)",
                                 false, false);
    d.properties.push_back(Texture("_MaskTex", "white"));
    d.properties.push_back(Float("_Soft", 0.0f));
    return d;
}

ShaderDefinition BlendShader() {
    return Overlay(kBlendTransitionShader, R"(
uniform sampler2D _MainTex;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float a = 1.0 - _k;
    fragColor = vec4(texture(_MainTex, v_uv).rgb * a, a);
}
)",
                   false, false);
}

// A flat fold: the fold line runs across the page at right angles to the diagonal and moves
// from the top right corner (progress 0) to the bottom left (1). What lies beyond it is
// lifted and laid over the page mirrored, showing its paler back; the live scene shows where
// nothing of the page is left.
ShaderDefinition PageCurlShader() {
    return Overlay(kPageCurlShader, R"(
uniform sampler2D _MainTex;
uniform float ratio;
uniform float progress;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float aspect = max(ratio, 0.0001);
    vec2 n = normalize(vec2(aspect, 1.0));
    vec2 p = vec2(v_uv.x * aspect, v_uv.y);
    float far = dot(vec2(aspect, 1.0), n);
    float fold = far * (1.0 - progress);
    float s = dot(p, n);
    if (s > fold) {
        fragColor = vec4(0.0);
        return;
    }
    vec2 q = p + 2.0 * (fold - s) * n;
    vec2 back = vec2(q.x / aspect, q.y);
    if (back.x >= 0.0 && back.x <= 1.0 && back.y >= 0.0 && back.y <= 1.0) {
        vec3 c = texture(_MainTex, back).rgb;
        fragColor = vec4(mix(c, vec3(1.0), 0.6), 1.0);
        return;
    }
    float shadow = 1.0 - 0.35 * (1.0 - smoothstep(0.0, 0.06, fold - s)) * step(0.0001, progress);
    fragColor = vec4(texture(_MainTex, v_uv).rgb * shadow, 1.0);
}
)",
                   true, false);
}

// Ripples run out from the centre inside a growing circle while the new scene blends in.
ShaderDefinition WaterDropShader() {
    return Overlay(kWaterDropShader, R"(
uniform sampler2D _MainTex;
uniform sampler2D _ToTexture;
uniform float ratio;
uniform float progress;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec2 dir = v_uv - vec2(0.5);
    float d = length(vec2(dir.x * ratio, dir.y));
    vec2 uv = v_uv;
    if (d <= progress && d > 0.0) {
        uv += (dir / d) * sin(d * 30.0 - progress * 30.0) * 0.03 * (1.0 - progress);
    }
    vec3 from = texture(_MainTex, uv).rgb;
    vec3 to = texture(_ToTexture, v_uv).rgb;
    fragColor = vec4(mix(from, to, progress), 1.0);
}
)",
                   true, true);
}

// The old scene zooms in towards its centre, and the new one fades in over the last part.
ShaderDefinition SimpleZoomShader() {
    return Overlay(kSimpleZoomShader, R"(
uniform sampler2D _MainTex;
uniform sampler2D _ToTexture;
uniform float progress;
in vec2 v_uv;
out vec4 fragColor;
const float quickness = 0.8;
void main() {
    float zoom = smoothstep(0.0, quickness, progress);
    vec2 uv = vec2(0.5) + (v_uv - vec2(0.5)) * (1.0 - zoom);
    vec3 from = texture(_MainTex, uv).rgb;
    vec3 to = texture(_ToTexture, v_uv).rgb;
    fragColor = vec4(mix(from, to, smoothstep(quickness - 0.2, 1.0, progress)), 1.0);
}
)",
                   true, true);
}

ShaderDefinition LibraryFadeShader() {
    return Overlay(kLibraryFadeShader, R"(
uniform sampler2D _MainTex;
uniform sampler2D _ToTexture;
uniform float progress;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(texture(_MainTex, v_uv).rgb, texture(_ToTexture, v_uv).rgb, progress), 1.0);
}
)",
                   true, true);
}

// The new scene pushes the old one out to the left.
ShaderDefinition DirectionalShader() {
    return Overlay(kDirectionalShader, R"(
uniform sampler2D _MainTex;
uniform sampler2D _ToTexture;
uniform float progress;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec2 p = v_uv + vec2(progress, 0.0);
    if (p.x <= 1.0) {
        fragColor = vec4(texture(_MainTex, p).rgb, 1.0);
    } else {
        fragColor = vec4(texture(_ToTexture, vec2(p.x - 1.0, p.y)).rgb, 1.0);
    }
}
)",
                   true, true);
}

}  // namespace

void RegisterTransitionShaders() {
    static const bool registered = [] {
        std::vector<ShaderDefinition> all;
        all.push_back(FadeShader());
        all.push_back(MaskShader());
        all.push_back(BlendShader());
        all.push_back(PageCurlShader());
        all.push_back(WaterDropShader());
        all.push_back(SimpleZoomShader());
        all.push_back(LibraryFadeShader());
        all.push_back(DirectionalShader());
        for (ShaderDefinition& d : all) {
            if (!Platform::ShaderRegistry::Contains(d.name)) Platform::ShaderRegistry::Register(std::move(d));
        }
        return true;
    }();
    (void)registered;
}

}  // namespace Taleweave::Player
