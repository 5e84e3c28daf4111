#include "player/scene/nodes/image_shaders.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/render/shader.h"
#include "player/scene/nodes/blend_approximation.h"

namespace Taleweave::Player::Scene2DNodes {

namespace {

using Platform::ShaderDefinition;
using Platform::ShaderPropertyDefinition;
using Platform::ShaderPropertyType;

constexpr const char* kVertex = R"(
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position, 1.0));
    v_uv = tw_TexCoord * _MainTex_ST.xy + _MainTex_ST.zw;
    v_color = tw_Color * _Color;
}
)";

// The part every node shader shares: tint, saturation and the blend keywords. `@PASSES@` is
// replaced by the pass tables of blend_approximation.h.
constexpr const char* kFragmentCommon = R"(
uniform sampler2D _MainTex;
uniform float _Saturation;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

#if defined(BLEND_OVERLAY) || defined(BLEND_OVERLAY2)
const vec2 kPasses[17] = vec2[17](@OVERLAY@);
#elif defined(BLEND_SOFT_LIGHT) || defined(BLEND_SOFT_LIGHT2)
const vec2 kPasses[17] = vec2[17](@SOFT_LIGHT@);
#endif
#if defined(BLEND_OVERLAY) || defined(BLEND_OVERLAY2) || defined(BLEND_SOFT_LIGHT) || defined(BLEND_SOFT_LIGHT2)
vec2 Passes(float s) {
    float f = clamp(s, 0.0, 1.0) * 16.0;
    int i = min(int(f), 15);
    return mix(kPasses[i], kPasses[i + 1], f - float(i));
}
#endif
#if defined(BLEND_VIVID_LIGHT) || defined(BLEND_VIVID_LIGHT2)
vec3 VividCurve(vec3 u) { return u * (1.6 - 0.6 * u); }
#endif

#if defined(BLEND_OVERLAY) || defined(BLEND_OVERLAY2) || defined(BLEND_SOFT_LIGHT) || defined(BLEND_SOFT_LIGHT2)
#define TWO_PASS_BLEND 1
#elif defined(BLEND_HARD_LIGHT) || defined(BLEND_HARD_LIGHT2) || defined(BLEND_VIVID_LIGHT)
#define TWO_PASS_BLEND 1
#elif defined(BLEND_VIVID_LIGHT2) || defined(BLEND_LINEAR_LIGHT) || defined(BLEND_LINEAR_LIGHT2)
#define TWO_PASS_BLEND 1
#endif

// The fragment that the blend stage turns into the mode: s is the tinted colour, a its alpha.
vec4 ShapeForBlend(vec3 s, float a) {
#if defined(BLEND_DARKEN)
    return vec4(mix(vec3(1.0), s, a), 1.0);
#elif defined(BLEND_MULTIPLY)
    return vec4(s * a, a);
#elif defined(BLEND_COLOR_BURN)
    return vec4(a * (1.0 - 1.0 / max(s, vec3(1.0e-4))), 0.0);
#elif defined(BLEND_LINEAR_BURN)
    return vec4(a * (s - 1.0), 0.0);
#elif defined(BLEND_LIGHTEN)
    return vec4(s * a, 0.0);
#elif defined(BLEND_COLOR_DODGE)
    return vec4(1.0 + a * s / max(1.0 - s, vec3(1.0e-4)), 1.0);
#elif defined(TWO_PASS_BLEND)
    if (a < 0.5 / 255.0) discard;
    vec3 n = mix(vec3(0.5), s, a);
    vec3 low = step(n, vec3(0.5));  // 1 where n <= 0.5
#if defined(BLEND_OVERLAY) || defined(BLEND_SOFT_LIGHT)
    return vec4(Passes(n.r).x, Passes(n.g).x, Passes(n.b).x, 1.0);
#elif defined(BLEND_OVERLAY2) || defined(BLEND_SOFT_LIGHT2)
    return vec4(Passes(n.r).y, Passes(n.g).y, Passes(n.b).y, 1.0);
#elif defined(BLEND_HARD_LIGHT)
    return vec4(max(2.0 * n - 1.0, 0.0), 0.0);
#elif defined(BLEND_HARD_LIGHT2)
    vec3 t = max(2.0 * n - 1.0, 0.0);
    return vec4(mix(1.0 - 0.5 * t * (1.0 - t), 2.0 * n, low), 1.0);
#elif defined(BLEND_VIVID_LIGHT)
    return vec4(mix(vec3(1.0), VividCurve(2.0 * n), low), 1.0);
#elif defined(BLEND_VIVID_LIGHT2)
    return vec4(mix(1.0 - VividCurve(2.0 * (1.0 - n)), vec3(0.0), low), 0.0);
#elif defined(BLEND_LINEAR_LIGHT)
    return vec4(max(2.0 * n - 1.0, 0.0), 0.0);
#else
    return vec4(max(1.0 - 2.0 * n, 0.0), 0.0);
#endif
#else
    return vec4(s, a);
#endif
}

vec4 ImageFragment(vec4 texel) {
    vec3 t = texel.rgb;
#ifdef SATURATION
    t = mix(vec3(dot(t, kLuma)), t, _Saturation);
#endif
    return ShapeForBlend(t * v_color.rgb, texel.a * v_color.a);
}
)";

constexpr const char* kImageMain = R"(
void main() {
    fragColor = ImageFragment(texture(_MainTex, v_uv));
}
)";

// The taper narrows the texture's width from _Perspective.x at the bottom edge to .z at the
// top, and its height from .y at the left edge to .w at the right; the texture repeats.
constexpr const char* kScrollMain = R"(
uniform vec4 _Offset;
uniform vec4 _Perspective;
uniform vec4 _Scale;
void main() {
    float across = max(mix(_Perspective.x, _Perspective.z, v_uv.y), 1.0e-3);
    float along = max(mix(_Perspective.y, _Perspective.w, v_uv.x), 1.0e-3);
    vec2 p = vec2(0.5 + (v_uv.x - 0.5) / across, 0.5 + (v_uv.y - 0.5) / along);
    vec2 uv = fract(p / _Scale.xy + _Offset.xy);
    fragColor = ImageFragment(texture(_MainTex, uv));
}
)";

// Each channel of the heightmap moves the texture by its pair of offsets.
constexpr const char* kBreathMain = R"(
uniform sampler2D _HeightTex;
uniform vec4 _OffsetRG;
uniform vec4 _OffsetBA;
void main() {
    vec4 h = texture(_HeightTex, v_uv);
    vec2 d = h.r * _OffsetRG.xy + h.g * _OffsetRG.zw + h.b * _OffsetBA.xy + h.a * _OffsetBA.zw;
    fragColor = ImageFragment(texture(_MainTex, v_uv - d));
}
)";

std::string TableText(const PassTable& table) {
    std::string text;
    char buffer[64];
    for (size_t i = 0; i < table.size(); ++i) {
        std::snprintf(buffer, sizeof(buffer), "%svec2(%.4f, %.4f)", i == 0 ? "" : ", ",
                      static_cast<double>(table[i].first), static_cast<double>(table[i].second));
        text += buffer;
    }
    return text;
}

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string FragmentSource(const char* main) {
    std::string source = kFragmentCommon;
    ReplaceAll(source, "@OVERLAY@", TableText(kOverlayPasses));
    ReplaceAll(source, "@SOFT_LIGHT@", TableText(kSoftLightPasses));
    return source + main;
}

ShaderPropertyDefinition Prop(std::string name, ShaderPropertyType type, Platform::Vector4 value = {},
                              std::string texture = "white") {
    return {std::move(name), type, value, std::move(texture)};
}

ShaderDefinition BaseDefinition(std::string_view name, const char* main) {
    ShaderDefinition d;
    d.name = std::string(name);
    d.vertexSource = kVertex;
    d.fragmentSource = FragmentSource(main);
    d.properties.push_back(Prop("_MainTex", ShaderPropertyType::Texture, {}, "white"));
    d.properties.push_back(Prop("_MainTex_ST", ShaderPropertyType::Vector, {1, 1, 0, 0}));
    d.properties.push_back(Prop("_Color", ShaderPropertyType::Color, {1, 1, 1, 1}));
    d.properties.push_back(Prop("_Saturation", ShaderPropertyType::Float, {1, 0, 0, 0}));
    // Normal blending until a blend mode sets the three numbers.
    d.properties.push_back(Prop("_SrcBlend", ShaderPropertyType::Int, {5, 0, 0, 0}));
    d.properties.push_back(Prop("_DstBlend", ShaderPropertyType::Int, {10, 0, 0, 0}));
    d.properties.push_back(Prop("_BlendOp", ShaderPropertyType::Int, {0, 0, 0, 0}));
    d.state.blend = true;
    d.state.source = {5, "_SrcBlend"};
    d.state.destination = {10, "_DstBlend"};
    d.state.operation = {0, "_BlendOp"};
    d.state.queue = Platform::kRenderQueueTransparent;
    for (std::string_view keyword : ImageShaderKeywords()) d.keywords.emplace_back(keyword);
    return d;
}

}  // namespace

const std::vector<std::string_view>& ImageShaderKeywords() {
    static const std::vector<std::string_view> keywords{
        "SATURATION",         "BLEND_DARKEN",      "BLEND_MULTIPLY",     "BLEND_COLOR_BURN",   "BLEND_LINEAR_BURN",
        "BLEND_LIGHTEN",      "BLEND_COLOR_DODGE", "BLEND_OVERLAY",      "BLEND_OVERLAY2",     "BLEND_SOFT_LIGHT",
        "BLEND_SOFT_LIGHT2",  "BLEND_HARD_LIGHT",  "BLEND_HARD_LIGHT2",  "BLEND_VIVID_LIGHT",  "BLEND_VIVID_LIGHT2",
        "BLEND_LINEAR_LIGHT", "BLEND_LINEAR_LIGHT2",
    };
    return keywords;
}

void RegisterImageShaders() {
    static std::once_flag once;
    std::call_once(once, [] {
        ShaderDefinition image = BaseDefinition(kImageShaderName, kImageMain);
        ShaderDefinition scroll = BaseDefinition(kImageScrollShaderName, kScrollMain);
        scroll.properties.push_back(Prop("_Offset", ShaderPropertyType::Vector, {0, 0, 0, 0}));
        scroll.properties.push_back(Prop("_Perspective", ShaderPropertyType::Vector, {1, 1, 1, 1}));
        scroll.properties.push_back(Prop("_Scale", ShaderPropertyType::Vector, {1, 1, 0, 0}));
        ShaderDefinition breath = BaseDefinition(kBreathShaderName, kBreathMain);
        breath.properties.push_back(Prop("_HeightTex", ShaderPropertyType::Texture, {}, "black"));
        breath.properties.push_back(Prop("_OffsetRG", ShaderPropertyType::Vector, {0, 0, 0, 0}));
        breath.properties.push_back(Prop("_OffsetBA", ShaderPropertyType::Vector, {0, 0, 0, 0}));
        for (ShaderDefinition* d : {&image, &scroll, &breath}) {
            // A name taken already keeps its shader: the registry refuses a second one.
            if (!Platform::ShaderRegistry::Contains(d->name)) Platform::ShaderRegistry::Register(std::move(*d));
        }
    });
}

std::shared_ptr<Platform::Shader> FindNodeShader(std::string_view name) {
    RegisterImageShaders();
    return Platform::Shader::Find(name);
}

}  // namespace Taleweave::Player::Scene2DNodes
