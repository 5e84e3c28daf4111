// Taleweave/Breath: each channel of the heightmap moves the texture by its pair of offsets.
#include "player/scene/nodes/shaders/image_common.glsl"

uniform sampler2D _HeightTex;
uniform vec4 _OffsetRG;
uniform vec4 _OffsetBA;
void main() {
    vec4 h = texture(_HeightTex, v_uv);
    vec2 d = h.r * _OffsetRG.xy + h.g * _OffsetRG.zw + h.b * _OffsetBA.xy + h.a * _OffsetBA.zw;
    fragColor = ImageFragment(texture(_MainTex, v_uv - d));
}
