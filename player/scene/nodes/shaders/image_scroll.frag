// Taleweave/ImageScroll: the taper narrows the texture width from _Perspective.x at the bottom
// edge to .z at the top, and its height from .y at the left edge to .w at the right; the
// texture repeats.
#include "player/scene/nodes/shaders/image_common.glsl"

uniform vec4 _Offset;
uniform vec4 _Perspective;
uniform vec4 _Scale;
void main() {
    float across = max(mix(_Perspective.x, _Perspective.z, v_uv.y), 1.0e-3);
    float along = max(mix(_Perspective.y, _Perspective.w, v_uv.x), 1.0e-3);
    vec2 p = vec2(0.5 + (v_uv.x - 0.5) / across, 0.5 + (v_uv.y - 0.5) / along);
    vec2 uv = fract(p / _Scale.xy + _Offset.xy);
    fragColor = ImageFragment(texture(_MainTex, uv));
}
