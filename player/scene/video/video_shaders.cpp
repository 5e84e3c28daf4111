#include "player/scene/video/video_shaders.h"

#include <mutex>

#include "platform/render/shader.h"

namespace Taleweave::Player::Scene2DNodes {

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

constexpr const char* kFragment = R"(
uniform sampler2D _MainTex;
uniform vec4 _AlphaOffset;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
#if defined(SEPARATE_ALPHA)
    vec2 uv = v_uv * _AlphaOffset.xy;
    vec3 rgb = texture(_MainTex, uv + vec2(0.0, _AlphaOffset.w)).rgb;
    vec4 c = vec4(rgb, texture(_MainTex, uv + vec2(_AlphaOffset.z, 0.0)).r);
#else
    vec4 c = texture(_MainTex, v_uv);
#endif
    fragColor = c * v_color;
}
)";

}  // namespace

std::shared_ptr<Platform::Shader> VideoShader() {
    static std::once_flag once;
    std::call_once(once, [] {
        using Platform::ShaderPropertyType;
        Platform::ShaderDefinition d;
        d.name = std::string(kVideoShaderName);
        d.vertexSource = kVertex;
        d.fragmentSource = kFragment;
        d.properties.push_back({"_MainTex", ShaderPropertyType::Texture, {}, "white"});
        d.properties.push_back({"_Color", ShaderPropertyType::Color, {1, 1, 1, 1}, "white"});
        d.properties.push_back({"_AlphaOffset", ShaderPropertyType::Vector, {1, 1, 0, 0}, "white"});
        d.properties.push_back({"_SrcBlend", ShaderPropertyType::Int, {5, 0, 0, 0}, "white"});
        d.properties.push_back({"_DstBlend", ShaderPropertyType::Int, {10, 0, 0, 0}, "white"});
        d.properties.push_back({"_BlendOp", ShaderPropertyType::Int, {0, 0, 0, 0}, "white"});
        d.state.blend = true;
        d.state.source = {5, "_SrcBlend"};
        d.state.destination = {10, "_DstBlend"};
        d.state.operation = {0, "_BlendOp"};
        d.state.queue = Platform::kRenderQueueTransparent;
        d.keywords.emplace_back("SEPARATE_ALPHA");
        if (!Platform::ShaderRegistry::Contains(d.name)) Platform::ShaderRegistry::Register(std::move(d));
    });
    return Platform::Shader::Find(kVideoShaderName);
}

}  // namespace Taleweave::Player::Scene2DNodes
