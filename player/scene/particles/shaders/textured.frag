// The fragment stage of the textured particle shaders (ShaderUniform, MeshUpdate).
uniform highp sampler2D _MainTex;
in vec2 v_uv;
vec4 sampleBase() { return texture(_MainTex, v_uv); }
#include "player/scene/particles/shaders/particle_colour.glsl"
