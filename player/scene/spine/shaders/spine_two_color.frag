// Taleweave/SpineTwoColor: texture t, light colour l and dark colour d give t l + (1 - t) d
// for pages of straight alpha and t l + (t.a - t) d for premultiplied ones; alpha t.a x l.a.
uniform sampler2D _MainTex;
uniform float _Saturation;
in vec2 v_uv;
in vec4 v_light;
in vec4 v_dark;
out vec4 fragColor;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

void main() {
    vec4 texel = texture(_MainTex, v_uv);
    vec3 t = texel.rgb;
#ifdef SATURATION
    t = mix(vec3(dot(t, kLuma)), t, _Saturation);
#endif
    // Where the picture is black the dark colour shows, where it is white the light one.
    vec3 shade = (v_dark.a * (texel.a - 1.0) + 1.0 - t) * v_dark.rgb;
    vec3 s = t * v_light.rgb + shade;
    float a = texel.a * v_light.a;
#ifdef BLEND_MULTIPLY
    fragColor = vec4(s * a, a);
#else
    fragColor = vec4(s, a);
#endif
}
