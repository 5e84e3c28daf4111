/*
 * Builds the definitions of the transition shaders and hands them to the renderer's shader
 * registry. Overlay makes the part they share: the clip-space vertex stage, the common properties,
 * the blend state and the overlay queue. The small builders choose the fragment source and the two
 * flags, and the fade and mask builders then append properties of their own.
 * RegisterTransitionShaders runs all the builders and must have been called before an effect can
 * be looked up by name.
 */
#include "player/engine/modules/transitions/transition_shaders.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/render/shader.h"
#include "player/engine/modules/transitions/shader_sources.h"

namespace Taleweave::Player {

namespace {

using Platform::ShaderDefinition;
using Platform::ShaderPropertyDefinition;
using Platform::ShaderPropertyType;

ShaderPropertyDefinition Texture(std::string name, std::string fallback) {
    return {std::move(name), ShaderPropertyType::Texture, {}, std::move(fallback)};
}
ShaderPropertyDefinition Float(std::string name, float value) {
    return {std::move(name), ShaderPropertyType::Float, {value, 0.0f, 0.0f, 0.0f}, "white"};
}

ShaderDefinition Overlay(std::string_view name, std::string_view fragment, bool library, bool toTexture) {
    ShaderDefinition d;
    d.name = std::string(name);
    d.vertexSource = TransitionShaderSources::kClipSpaceVertex;
    d.fragmentSource = fragment;
    d.properties.push_back(Texture("_MainTex", "black"));
    d.properties.push_back(Float("ratio", 1.0f));
    // Both names start at 0, so a material whose progress was never set shows the beginning of the
    // transition. Whoever drives the material has to write the name chosen here: the render tests
    // pass "progress" along with a library shader.
    d.properties.push_back(Float(library ? "progress" : "_k", 0.0f));
    if (toTexture) d.properties.push_back(Texture("_ToTexture", "black"));
    // Premultiplied colour: over an opaque frame the result stays opaque.
    d.state.source = {static_cast<int>(Platform::BlendFactor::One), {}};
    // The destination is scaled by what the source leaves uncovered. Half-opaque red arrives as
    // (0.5, 0, 0, 0.5); over opaque blue it gives (0.5, 0, 0.5) with alpha 0.5 + 1 * 0.5 = 1.
    d.state.destination = {static_cast<int>(Platform::BlendFactor::OneMinusSrcAlpha), {}};
    d.state.queue = Platform::kRenderQueueOverlay;
    return d;
}

ShaderDefinition FadeShader() {
    ShaderDefinition d = Overlay(kFadeTransitionShader, TransitionShaderSources::kFadeFragment, false, false);
    d.properties.push_back({"_Color", ShaderPropertyType::Color, {0.0f, 0.0f, 0.0f, 1.0f}, "white"});
    return d;
}

ShaderDefinition MaskShader() {
    ShaderDefinition d = Overlay(kMaskTransitionShader, TransitionShaderSources::kMaskFragment, false, false);
    // With the white default the red channel is 1 everywhere, so no part of the snapshot goes
    // before another.
    d.properties.push_back(Texture("_MaskTex", "white"));
    d.properties.push_back(Float("_Soft", 0.0f));
    return d;
}

ShaderDefinition BlendShader() {
    return Overlay(kBlendTransitionShader, TransitionShaderSources::kBlendFragment, false, false);
}

ShaderDefinition PageCurlShader() {
    return Overlay(kPageCurlShader, TransitionShaderSources::kPageCurlFragment, true, false);
}

ShaderDefinition WaterDropShader() {
    return Overlay(kWaterDropShader, TransitionShaderSources::kWaterDropFragment, true, true);
}

ShaderDefinition SimpleZoomShader() {
    return Overlay(kSimpleZoomShader, TransitionShaderSources::kSimpleZoomFragment, true, true);
}

ShaderDefinition LibraryFadeShader() {
    return Overlay(kLibraryFadeShader, TransitionShaderSources::kLibraryFadeFragment, true, true);
}

ShaderDefinition DirectionalShader() {
    return Overlay(kDirectionalShader, TransitionShaderSources::kDirectionalFragment, true, true);
}

}  // namespace

void RegisterTransitionShaders() {
    // The initialiser of a local static runs once, even when several threads arrive together.
    static const bool kRegistered = [] {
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
            // A name already in the registry keeps its definition. The name is read before the
            // definition is moved away.
            if (!Platform::ShaderRegistry::Contains(d.name)) Platform::ShaderRegistry::Register(std::move(d));
        }
        return true;
    }();
    (void)kRegistered;
}

}  // namespace Taleweave::Player
