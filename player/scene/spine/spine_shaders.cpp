/*
 * Derives the two-colour shader from the image shader's definition on the first call; each call
 * then ends with a lookup by name in the registry.
 */
#include "player/scene/spine/spine_shaders.h"

#include <mutex>
#include <string>

#include "platform/render/shader.h"
#include "player/scene/nodes/image_shaders.h"
#include "player/scene/spine/shader_sources.h"

namespace Taleweave::Player::Scene2DNodes {

std::shared_ptr<Platform::Shader> SpineTwoColorShader() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The image shader's properties and render state, with sources of its own.
        const std::shared_ptr<Platform::Shader> image = FindNodeShader(kImageShaderName);
        // The image shader has to be findable at the first call: returning here still completes
        // the once flag, so the derivation is not tried again.
        if (!image) return;
        Platform::ShaderDefinition d = image->Definition();
        d.name = std::string(kSpineTwoColorShaderName);
        d.vertexSource = SpineShaderSources::kSpineTwoColorVertex;
        d.fragmentSource = SpineShaderSources::kSpineTwoColorFragment;
        d.keywords = {"SATURATION", "BLEND_MULTIPLY"};
        if (!Platform::ShaderRegistry::Contains(d.name)) Platform::ShaderRegistry::Register(std::move(d));
    });
    return Platform::Shader::Find(kSpineTwoColorShaderName);
}

}  // namespace Taleweave::Player::Scene2DNodes
