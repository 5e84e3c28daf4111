/*
 * Builds the definitions of three transition shaders and puts them into the shader registry. All
 * share one base with a texture, a progress value and blending; the wipe adds a direction and has
 * its softness written into the source.
 */
#include "player/scene/object_transition_shaders.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/render/shader.h"
#include "player/scene/shader_sources.h"

namespace Taleweave::Player {

namespace {

using Platform::ShaderDefinition;
using Platform::ShaderPropertyDefinition;
using Platform::ShaderPropertyType;

ShaderDefinition Snapshot(std::string_view name, std::string_view fragment) {
    ShaderDefinition d;
    d.name = std::string(name);
    d.vertexSource = SceneShaderSources::kSnapshotVertex;
    d.fragmentSource = fragment;
    d.properties.push_back({"_MainTex", ShaderPropertyType::Texture, {}, "black"});
    d.properties.push_back({"_k", ShaderPropertyType::Float, {0.0f, 0.0f, 0.0f, 0.0f}, "white"});
    // The snapshot holds premultiplied colour (drawn over a clear texture).
    d.state.source = {static_cast<int>(Platform::BlendFactor::One), {}};
    // The colour is already multiplied by alpha, so the source counts in full: half-opaque white
    // (0.5) over 0.4 gives 0.5 + 0.5 x 0.4 = 0.7.
    d.state.destination = {static_cast<int>(Platform::BlendFactor::OneMinusSrcAlpha), {}};
    d.state.queue = Platform::kRenderQueueTransparent;
    return d;
}

ShaderDefinition FadeShader() { return Snapshot(kObjectFadeShader, SceneShaderSources::kObjectFadeFragment); }

ShaderDefinition BlurShader() { return Snapshot(kObjectBlurShader, SceneShaderSources::kObjectBlurFragment); }

ShaderDefinition WipeShader() {
    std::string fragment(SceneShaderSources::kObjectWipeFragment);
    const std::string_view softness = "@SOFTNESS@";
    // The constant goes in as text, 0.1 as "0.100000". The marker must be in the source: replace
    // throws when find comes back without a position.
    fragment.replace(fragment.find(softness), softness.size(), std::to_string(kObjectWipeSoftness));
    ShaderDefinition d = Snapshot(kObjectWipeShader, fragment);
    d.properties.push_back({"_direction", ShaderPropertyType::Vector, {1.0f, 0.0f, 0.0f, 0.0f}, "white"});
    return d;
}

}  // namespace

void RegisterObjectTransitionShaders() {
    // A function-local static is initialised once, even with several threads calling.
    static const bool kRegistered = [] {
        std::vector<ShaderDefinition> all;
        all.push_back(FadeShader());
        all.push_back(BlurShader());
        all.push_back(WipeShader());
        for (ShaderDefinition& d : all) {
            // A name that is already registered keeps its existing shader.
            if (!Platform::ShaderRegistry::Contains(d.name)) Platform::ShaderRegistry::Register(std::move(d));
        }
        return true;
    }();
    (void)kRegistered;
}

}  // namespace Taleweave::Player
