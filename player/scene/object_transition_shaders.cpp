#include "player/scene/object_transition_shaders.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/render/shader.h"

namespace Taleweave::Player {

namespace {

using Platform::ShaderDefinition;
using Platform::ShaderPropertyDefinition;
using Platform::ShaderPropertyType;

constexpr const char* kVertex = R"(
out vec2 v_uv;
void main() {
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position, 1.0));
    v_uv = tw_TexCoord;
}
)";

ShaderDefinition Snapshot(std::string_view name, std::string fragment) {
    ShaderDefinition d;
    d.name = std::string(name);
    d.vertexSource = kVertex;
    d.fragmentSource = std::move(fragment);
    d.properties.push_back({"_MainTex", ShaderPropertyType::Texture, {}, "black"});
    d.properties.push_back({"_k", ShaderPropertyType::Float, {0.0f, 0.0f, 0.0f, 0.0f}, "white"});
    // The snapshot holds premultiplied colour (drawn over a clear texture).
    d.state.source = {static_cast<int>(Platform::BlendFactor::One), {}};
    d.state.destination = {static_cast<int>(Platform::BlendFactor::OneMinusSrcAlpha), {}};
    d.state.queue = Platform::kRenderQueueTransparent;
    return d;
}

ShaderDefinition FadeShader() {
    return Snapshot(kObjectFadeShader, R"(
uniform sampler2D _MainTex;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * clamp(_k, 0.0, 1.0);
}
)");
}

// 5 x 5 taps spread over the radius: cheap, and smooth enough while it moves.
ShaderDefinition BlurShader() {
    return Snapshot(kObjectBlurShader, R"(
uniform sampler2D _MainTex;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float k = clamp(_k, 0.0, 1.0);
    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
    vec2 spread = texel * (1.0 - k) * 4.0;
    vec4 sum = vec4(0.0);
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            sum += texture(_MainTex, v_uv + vec2(float(i), float(j)) * spread);
        }
    }
    fragColor = sum / 25.0 * k;
}
)");
}

ShaderDefinition WipeShader() {
    ShaderDefinition d = Snapshot(kObjectWipeShader, R"(
uniform sampler2D _MainTex;
uniform float _k;
uniform vec4 _direction;
in vec2 v_uv;
out vec4 fragColor;
const float soft = )" + std::to_string(kObjectWipeSoftness) + R"(;
void main() {
    vec2 d = _direction.xy;
    float span = abs(d.x) + abs(d.y);
    if (span < 0.0001) {
        d = vec2(1.0, 0.0);
        span = 1.0;
    }
    // 0 at the edge the wipe starts from, 1 at the far one.
    float s = dot(v_uv - vec2(0.5), d) / span + 0.5;
    float a = clamp((clamp(_k, 0.0, 1.0) * (1.0 + soft) - s) / soft, 0.0, 1.0);
    fragColor = texture(_MainTex, v_uv) * a;
}
)");
    d.properties.push_back({"_direction", ShaderPropertyType::Vector, {1.0f, 0.0f, 0.0f, 0.0f}, "white"});
    return d;
}

}  // namespace

void RegisterObjectTransitionShaders() {
    static const bool registered = [] {
        std::vector<ShaderDefinition> all;
        all.push_back(FadeShader());
        all.push_back(BlurShader());
        all.push_back(WipeShader());
        for (ShaderDefinition& d : all) {
            if (!Platform::ShaderRegistry::Contains(d.name)) Platform::ShaderRegistry::Register(std::move(d));
        }
        return true;
    }();
    (void)registered;
}

}  // namespace Taleweave::Player
