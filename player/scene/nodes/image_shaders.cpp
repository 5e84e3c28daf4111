/*
 * Defines the drawing nodes' shaders from one shared base and registers them the first time one is
 * looked up. The base brings the common vertex stage, properties, blend state and keywords; each
 * shader adds its fragment stage and the properties that only it reads. Before a fragment stage is
 * stored, its placeholders are replaced by numbers printed from the C++ pass tables, so the GLSL
 * and the C++ side share one source for them. FindNodeShader ties the steps together: it
 * registers, then searches.
 */
#include "player/scene/nodes/image_shaders.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/render/shader.h"
#include "platform/render/shader_sources.h"
#include "player/scene/nodes/blend_approximation.h"
#include "player/scene/nodes/shader_sources.h"

namespace Taleweave::Player::Scene2DNodes {

namespace {

using Platform::ShaderDefinition;
using Platform::ShaderPropertyDefinition;
using Platform::ShaderPropertyType;

// Writes the pairs as a GLSL argument list with no trailing comma: (0.5, 1) and (0.25, 2) become
// "vec2(0.5000, 1.0000), vec2(0.2500, 2.0000)". Values are rounded to four decimals, so finer
// differences in a table do not reach the shader. An empty table gives an empty text.
std::string TableText(const PassTable& table) {
    std::string text;
    char buffer[64];
    for (size_t i = 0; i < table.size(); ++i) {
        // One pair is printed at a time; snprintf cuts a text longer than the buffer and does not
        // write past its end.
        std::snprintf(buffer, sizeof(buffer), "%svec2(%.4f, %.4f)", i == 0 ? "" : ", ",
                      static_cast<double>(table[i].first), static_cast<double>(table[i].second));
        text += buffer;
    }
    return text;
}

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again: "a" to "aa" turns "aba" into "aabaa". The pattern must not be empty, because an
// empty one matches everywhere and the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The stage with the pass tables of blend_approximation.h put in.
std::string FragmentSource(std::string_view stage) {
    std::string source(stage);
    // A stage without a placeholder passes through unchanged, so the same path serves all the
    // shaders.
    ReplaceAll(source, "@OVERLAY@", TableText(kOverlayPasses));
    ReplaceAll(source, "@SOFT_LIGHT@", TableText(kSoftLightPasses));
    return source;
}

// Numbers of every type travel in a Vector4; a Float or Int has its value in x, as with {1, 0, 0,
// 0}.
ShaderPropertyDefinition Prop(std::string name, ShaderPropertyType type, Platform::Vector4 value = {},
                              std::string texture = "white") {
    return {std::move(name), type, value, std::move(texture)};
}

ShaderDefinition BaseDefinition(std::string_view name, std::string_view fragment) {
    ShaderDefinition d;
    d.name = std::string(name);
    d.vertexSource = Platform::ShaderSources::kSpriteVertex;
    d.fragmentSource = FragmentSource(fragment);
    d.properties.push_back(Prop("_MainTex", ShaderPropertyType::Texture, {}, "white"));
    d.properties.push_back(Prop("_MainTex_ST", ShaderPropertyType::Vector, {1, 1, 0, 0}));
    d.properties.push_back(Prop("_Color", ShaderPropertyType::Color, {1, 1, 1, 1}));
    d.properties.push_back(Prop("_Saturation", ShaderPropertyType::Float, {1, 0, 0, 0}));
    // Normal blending until a blend mode sets the three numbers.
    d.properties.push_back(Prop("_SrcBlend", ShaderPropertyType::Int, {5, 0, 0, 0}));
    d.properties.push_back(Prop("_DstBlend", ShaderPropertyType::Int, {10, 0, 0, 0}));
    d.properties.push_back(Prop("_BlendOp", ShaderPropertyType::Int, {0, 0, 0, 0}));
    d.state.blend = true;
    // Each entry pairs a number with the property that drives it. The numbers 5, 10 and 0 repeat
    // the property defaults above, so a change to one belongs in the other too.
    d.state.source = {5, "_SrcBlend"};
    d.state.destination = {10, "_DstBlend"};
    d.state.operation = {0, "_BlendOp"};
    d.state.queue = Platform::kRenderQueueTransparent;
    for (std::string_view keyword : ImageShaderKeywords()) d.keywords.emplace_back(keyword);
    return d;
}

}  // namespace

const std::vector<std::string_view>& ImageShaderKeywords() {
    // Built on the first call and kept, so the returned reference stays good for later callers;
    // the views point at string literals. BaseDefinition copies the list into each definition, so
    // a new keyword goes to all three shaders.
    static const std::vector<std::string_view> kEywords{
        "SATURATION",         "BLEND_DARKEN",        "BLEND_MULTIPLY",    "BLEND_COLOR_BURN",  "BLEND_LINEAR_BURN",
        "BLEND_LIGHTEN",      "BLEND_COLOR_DODGE",   "BLEND_OVERLAY",     "BLEND_OVERLAY2",    "BLEND_SOFT_LIGHT",
        "BLEND_SOFT_LIGHT2",  "BLEND_HARD_LIGHT",    "BLEND_HARD_LIGHT2", "BLEND_VIVID_LIGHT", "BLEND_VIVID_LIGHT2",
        "BLEND_LINEAR_LIGHT", "BLEND_LINEAR_LIGHT2",
    };
    return kEywords;
}

void RegisterImageShaders() {
    static std::once_flag once;
    // A second thread arriving here waits until the first has finished, so no caller goes on with
    // half the shaders registered. If the work throws, the flag stays open and the next call tries
    // again; the Contains test then skips what is already there.
    std::call_once(once, [] {
        ShaderDefinition image = BaseDefinition(kImageShaderName, NodeShaderSources::kImageFragment);
        ShaderDefinition scroll = BaseDefinition(kImageScrollShaderName, NodeShaderSources::kImageScrollFragment);
        scroll.properties.push_back(Prop("_Offset", ShaderPropertyType::Vector, {0, 0, 0, 0}));
        // All ones is what ImageScrollNode::Perspective gives without a taper; with a zero offset
        // and a scale of 1 the defaults leave the texture in place.
        scroll.properties.push_back(Prop("_Perspective", ShaderPropertyType::Vector, {1, 1, 1, 1}));
        scroll.properties.push_back(Prop("_Scale", ShaderPropertyType::Vector, {1, 1, 0, 0}));
        ShaderDefinition breath = BaseDefinition(kBreathShaderName, NodeShaderSources::kBreathFragment);
        breath.properties.push_back(Prop("_HeightTex", ShaderPropertyType::Texture, {}, "black"));
        breath.properties.push_back(Prop("_OffsetRG", ShaderPropertyType::Vector, {0, 0, 0, 0}));
        breath.properties.push_back(Prop("_OffsetBA", ShaderPropertyType::Vector, {0, 0, 0, 0}));
        // The loop goes over pointers so that each definition can be moved into the registry; its
        // name is read before the move.
        for (ShaderDefinition* d : {&image, &scroll, &breath}) {
            // A name taken already keeps its shader: the registry refuses a second one.
            if (!Platform::ShaderRegistry::Contains(d->name)) Platform::ShaderRegistry::Register(std::move(*d));
        }
    });
}

std::shared_ptr<Platform::Shader> FindNodeShader(std::string_view name) {
    // Has to come before the lookup: the node constructors call this function and do no
    // registering of their own.
    RegisterImageShaders();
    return Platform::Shader::Find(name);
}

}  // namespace Taleweave::Player::Scene2DNodes
