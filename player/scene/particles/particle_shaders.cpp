/*
 * Builds the definitions of the three particle shaders and puts them in the shader registry. One
 * helper fills in what they share, namely tint, saturation, keyword and blend state, and small
 * functions add the sources and extra properties of each shader. RegisterParticleShaders ties them
 * together and must have run before a shader is looked up by name.
 */
#include "player/scene/particles/particle_shaders.h"

#include <string>

#include "platform/render/shader.h"
#include "player/scene/particles/shader_sources.h"

namespace Taleweave::Player::Particles {

namespace {

using Platform::BlendFactor;
using Platform::ShaderDefinition;
using Platform::ShaderPropertyType;

// A particle shader; `textured` ones take "_MainTex".
ShaderDefinition ParticleShader(std::string_view name, std::string_view vertex, std::string_view fragment,
                                bool textured) {
    ShaderDefinition d;
    d.name = std::string(name);
    d.vertexSource = vertex;
    d.fragmentSource = fragment;
    // The debug shader goes without this property; its renderer accordingly passes no texture to
    // its material.
    if (textured) d.properties.push_back({"_MainTex", ShaderPropertyType::Texture, {}, "white"});
    d.properties.push_back({"_Color", ShaderPropertyType::Color, {1, 1, 1, 1}, "white"});
    d.properties.push_back({"_Saturation", ShaderPropertyType::Float, {1, 0, 0, 0}, "white"});
    d.keywords.push_back("SATURATION");
    // The result is source + destination * (1 - source alpha). A source colour of 0.5 over 0.8
    // gives 0.9 with alpha 0.5, but 1.3 before clamping with alpha 0, which is purely additive.
    d.state.blend = true;
    d.state.source.value = static_cast<int>(BlendFactor::One);
    d.state.destination.value = static_cast<int>(BlendFactor::OneMinusSrcAlpha);
    return d;
}

ShaderDefinition ShaderUniform() {
    ShaderDefinition d = ParticleShader(kShaderUniformShaderName, ParticleShaderSources::kShaderUniformVertex,
                                        ParticleShaderSources::kTexturedFragment, true);
    d.properties.push_back({"_BufferA", ShaderPropertyType::VectorArray, {}, "white"});
    d.properties.push_back({"_BufferB", ShaderPropertyType::VectorArray, {}, "white"});
    d.properties.push_back({"_BufferC", ShaderPropertyType::VectorArray, {}, "white"});
    return d;
}

ShaderDefinition MeshUpdate() {
    return ParticleShader(kMeshUpdateShaderName, ParticleShaderSources::kMeshUpdateVertex,
                          ParticleShaderSources::kTexturedFragment, true);
}

ShaderDefinition Debug() {
    return ParticleShader(kDebugShaderName, ParticleShaderSources::kDebugVertex,
                          ParticleShaderSources::kUntexturedFragment, false);
}

}  // namespace

bool RegisterParticleShaders() {
    // A function-local static runs the lambda once, even with several threads calling. Later calls
    // return the stored result and do not look at the registry again.
    static const bool kRegistered = [] {
        // The elements of a braced list are const, so the loop takes each definition by value;
        // that copy can then be moved into the registry.
        for (ShaderDefinition d : {ShaderUniform(), MeshUpdate(), Debug()}) {
            // A definition already registered under the name is kept and not replaced.
            if (!Platform::ShaderRegistry::Contains(d.name)) Platform::ShaderRegistry::Register(std::move(d));
        }
        // Asks the registry itself, so a name that was registered earlier counts as success too.
        return Platform::ShaderRegistry::Contains(kShaderUniformShaderName) &&
               Platform::ShaderRegistry::Contains(kMeshUpdateShaderName) &&
               Platform::ShaderRegistry::Contains(kDebugShaderName);
    }();
    return kRegistered;
}

}  // namespace Taleweave::Player::Particles
