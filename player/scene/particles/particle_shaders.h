#pragma once
// The GLSL programs of the particle renderers, registered under the names the renderers find
// them by. Registration happens once, on the first call; it is safe to call again.
//   "Player/Particles ShaderUniform": quads of one static mesh placed, sized, turned, framed
//       and coloured from the uniform arrays "_BufferA", "_BufferB", "_BufferC" (170 vec4
//       each, one std140 block of 8,160 bytes) by slot (the vertex z).
//   "Player/Particles MeshUpdate": a CPU-built quad mesh; atlas-pixel texture coordinates,
//       vertex colours, blend weight in the vertex z.
//   "Player/Particles Debug": vertex colours only.
// All three take "_MainTex" (except Debug), the tint "_Color", "_Saturation" with the keyword
// "SATURATION", and blend premultiplied: a blend weight of 1 draws normally, 0 adds.

#include <string_view>

namespace Taleweave::Player::Particles {

inline constexpr std::string_view kShaderUniformShaderName = "Player/Particles ShaderUniform";
inline constexpr std::string_view kMeshUpdateShaderName = "Player/Particles MeshUpdate";
inline constexpr std::string_view kDebugShaderName = "Player/Particles Debug";
inline constexpr int kShaderUniformBatchSize = 170;

// True when all three are registered.
bool RegisterParticleShaders();

}  // namespace Taleweave::Player::Particles
