/*
 * Describes the video quad's shader, registers it on the first call and looks it up by name on
 * each one. std::call_once makes callers on other threads wait until that registration is done.
 * The blend factors and operation are material properties, so a material can change them without
 * another shader.
 */
#include "player/scene/video/video_shaders.h"

#include <mutex>

#include "platform/render/shader.h"
#include "platform/render/shader_sources.h"
#include "player/scene/video/shader_sources.h"

namespace Taleweave::Player::Scene2DNodes {

std::shared_ptr<Platform::Shader> VideoShader() {
    static std::once_flag once;
    std::call_once(once, [] {
        using Platform::ShaderPropertyType;
        Platform::ShaderDefinition d;
        d.name = std::string(kVideoShaderName);
        d.vertexSource = Platform::ShaderSources::kTintedVertex;
        d.fragmentSource = VideoShaderSources::kVideoFragment;
        d.properties.push_back({"_MainTex", ShaderPropertyType::Texture, {}, "white"});
        d.properties.push_back({"_Color", ShaderPropertyType::Color, {1, 1, 1, 1}, "white"});
        d.properties.push_back({"_AlphaOffset", ShaderPropertyType::Vector, {1, 1, 0, 0}, "white"});
        d.properties.push_back({"_SrcBlend", ShaderPropertyType::Int, {5, 0, 0, 0}, "white"});
        d.properties.push_back({"_DstBlend", ShaderPropertyType::Int, {10, 0, 0, 0}, "white"});
        d.properties.push_back({"_BlendOp", ShaderPropertyType::Int, {0, 0, 0, 0}, "white"});
        d.state.blend = true;
        // The number beside each property name repeats that property's default above (5, 10 and
        // 0); change them together.
        d.state.source = {5, "_SrcBlend"};
        d.state.destination = {10, "_DstBlend"};
        d.state.operation = {0, "_BlendOp"};
        d.state.queue = Platform::kRenderQueueTransparent;
        d.keywords.emplace_back("SEPARATE_ALPHA");
        // A definition already registered under this name stays in place.
        if (!Platform::ShaderRegistry::Contains(d.name)) Platform::ShaderRegistry::Register(std::move(d));
    });
    return Platform::Shader::Find(kVideoShaderName);
}

}  // namespace Taleweave::Player::Scene2DNodes
