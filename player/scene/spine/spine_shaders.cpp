#include "player/scene/spine/spine_shaders.h"

#include <mutex>
#include <string>

#include "platform/render/shader.h"
#include "player/scene/nodes/image_shaders.h"

namespace Taleweave::Player::Scene2DNodes {

namespace {

constexpr const char* kVertex = R"(
in vec4 tw_Color2;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
out vec2 v_uv;
out vec4 v_light;
out vec4 v_dark;
void main() {
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position, 1.0));
    v_uv = tw_TexCoord * _MainTex_ST.xy + _MainTex_ST.zw;
    v_light = tw_Color * _Color;
    v_dark = vec4(tw_Color2.rgb * _Color.rgb, tw_Color2.a);
}
)";

constexpr const char* kFragment = R"(
uniform sampler2D _MainTex;
uniform float _Saturation;
in vec2 v_uv;
in vec4 v_light;
in vec4 v_dark;
out vec4 fragColor;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

void main() {
    vec4 texel = texture(_MainTex, v_uv);
    vec3 t = texel.rgb;
#ifdef SATURATION
    t = mix(vec3(dot(t, kLuma)), t, _Saturation);
#endif
    // Where the picture is black the dark colour shows, where it is white the light one.
    vec3 shade = (v_dark.a * (texel.a - 1.0) + 1.0 - t) * v_dark.rgb;
    vec3 s = t * v_light.rgb + shade;
    float a = texel.a * v_light.a;
#ifdef BLEND_MULTIPLY
    fragColor = vec4(s * a, a);
#else
    fragColor = vec4(s, a);
#endif
}
)";

}  // namespace

std::shared_ptr<Platform::Shader> SpineTwoColorShader() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The image shader's properties and render state, with sources of its own.
        const std::shared_ptr<Platform::Shader> image = FindNodeShader(kImageShaderName);
        if (!image) return;
        Platform::ShaderDefinition d = image->Definition();
        d.name = std::string(kSpineTwoColorShaderName);
        d.vertexSource = kVertex;
        d.fragmentSource = kFragment;
        d.keywords = {"SATURATION", "BLEND_MULTIPLY"};
        if (!Platform::ShaderRegistry::Contains(d.name)) Platform::ShaderRegistry::Register(std::move(d));
    });
    return Platform::Shader::Find(kSpineTwoColorShaderName);
}

}  // namespace Taleweave::Player::Scene2DNodes
