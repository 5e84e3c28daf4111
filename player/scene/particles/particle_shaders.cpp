#include "player/scene/particles/particle_shaders.h"

#include <string>

#include "platform/render/shader.h"

namespace Taleweave::Player::Particles {

namespace {

using Platform::BlendFactor;
using Platform::ShaderDefinition;
using Platform::ShaderPropertyType;

// Shared by the three fragment stages: texture (or white) x vertex colour x tint, optionally
// desaturated, written premultiplied with the alpha scaled by the blend weight.
constexpr const char* kFragmentTail = R"(
uniform vec4 _Color;
uniform float _Saturation;
in vec4 v_color;
in float v_weight;
out vec4 fragColor;
void main() {
    vec4 c = sampleBase() * v_color * _Color;
#ifdef SATURATION
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(vec3(grey), c.rgb, _Saturation);
#endif
    fragColor = vec4(c.rgb * c.a, c.a * v_weight);
}
)";

// A particle shader: `vertexMain` writes v_color and v_weight (and v_uv when textured).
ShaderDefinition ParticleShader(std::string_view name, const char* vertexMain, bool textured) {
    ShaderDefinition d;
    d.name = std::string(name);
    const std::string texture = textured ? "uniform highp sampler2D _MainTex;\nin vec2 v_uv;\n" : "";
    d.vertexSource = (textured ? "uniform highp sampler2D _MainTex;\nout vec2 v_uv;\n" : "") +
                     std::string("out vec4 v_color;\nout float v_weight;\n") + vertexMain;
    d.fragmentSource = texture +
                       (textured ? "vec4 sampleBase() { return texture(_MainTex, v_uv); }\n"
                                 : "vec4 sampleBase() { return vec4(1.0); }\n") +
                       kFragmentTail;
    if (textured) d.properties.push_back({"_MainTex", ShaderPropertyType::Texture, {}, "white"});
    d.properties.push_back({"_Color", ShaderPropertyType::Color, {1, 1, 1, 1}, "white"});
    d.properties.push_back({"_Saturation", ShaderPropertyType::Float, {1, 0, 0, 0}, "white"});
    d.keywords.push_back("SATURATION");
    d.state.blend = true;
    d.state.source.value = static_cast<int>(BlendFactor::One);
    d.state.destination.value = static_cast<int>(BlendFactor::OneMinusSrcAlpha);
    return d;
}

ShaderDefinition ShaderUniform() {
    ShaderDefinition d = ParticleShader(kShaderUniformShaderName, R"(
layout(std140) uniform ParticleBuffers {
    vec4 _BufferA[170];
    vec4 _BufferB[170];
    vec4 _BufferC[170];
};
void main() {
    int slot = int(tw_Position.z + 0.5);
    vec4 a = _BufferA[slot];
    vec4 b = _BufferB[slot];
    vec4 c = _BufferC[slot];
    vec2 corner = tw_Position.xy * a.xy;
    float cs = cos(c.x);
    float sn = sin(c.x);
    vec2 local = vec2(cs * corner.x - sn * corner.y, sn * corner.x + cs * corner.y) + a.zw;
    vec2 size = vec2(textureSize(_MainTex, 0));
    v_uv = (b.zw + tw_TexCoord * b.xy) / size;
    // The packed colour is r + 256 g + 65536 b, exact in a highp float.
    highp float code = c.z;
    highp float blue = floor(code / 65536.0);
    highp float green = floor((code - blue * 65536.0) / 256.0);
    highp float red = code - blue * 65536.0 - green * 256.0;
    v_color = vec4(red, green, blue, 255.0 * c.w) / 255.0;
    v_weight = c.y;
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(local, 0.0, 1.0));
}
)", true);
    d.properties.push_back({"_BufferA", ShaderPropertyType::VectorArray, {}, "white"});
    d.properties.push_back({"_BufferB", ShaderPropertyType::VectorArray, {}, "white"});
    d.properties.push_back({"_BufferC", ShaderPropertyType::VectorArray, {}, "white"});
    return d;
}

ShaderDefinition MeshUpdate() {
    return ParticleShader(kMeshUpdateShaderName, R"(
void main() {
    v_uv = tw_TexCoord / vec2(textureSize(_MainTex, 0));
    v_color = tw_Color;
    v_weight = tw_Position.z;
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position.xy, 0.0, 1.0));
}
)", true);
}

ShaderDefinition Debug() {
    return ParticleShader(kDebugShaderName, R"(
void main() {
    v_color = tw_Color;
    v_weight = 1.0;
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position.xy, 0.0, 1.0));
}
)", false);
}

}  // namespace

bool RegisterParticleShaders() {
    static const bool registered = [] {
        for (ShaderDefinition d : {ShaderUniform(), MeshUpdate(), Debug()}) {
            if (!Platform::ShaderRegistry::Contains(d.name)) Platform::ShaderRegistry::Register(std::move(d));
        }
        return Platform::ShaderRegistry::Contains(kShaderUniformShaderName) &&
               Platform::ShaderRegistry::Contains(kMeshUpdateShaderName) &&
               Platform::ShaderRegistry::Contains(kDebugShaderName);
    }();
    return registered;
}

}  // namespace Taleweave::Player::Particles
