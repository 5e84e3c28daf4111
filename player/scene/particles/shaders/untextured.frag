// The fragment stage of the particle shader without a texture (Debug).
vec4 sampleBase() { return vec4(1.0); }
#include "player/scene/particles/shaders/particle_colour.glsl"
