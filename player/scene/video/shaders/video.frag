// Taleweave/Video: the frame x the tinted vertex colour. Under SEPARATE_ALPHA the frame holds
// the colour picture in one part and its alpha picture in another, placed by _AlphaOffset.
uniform sampler2D _MainTex;
uniform vec4 _AlphaOffset;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
#if defined(SEPARATE_ALPHA)
    vec2 uv = v_uv * _AlphaOffset.xy;
    vec3 rgb = texture(_MainTex, uv + vec2(0.0, _AlphaOffset.w)).rgb;
    vec4 c = vec4(rgb, texture(_MainTex, uv + vec2(_AlphaOffset.z, 0.0)).r);
#else
    vec4 c = texture(_MainTex, v_uv);
#endif
    fragColor = c * v_color;
}
