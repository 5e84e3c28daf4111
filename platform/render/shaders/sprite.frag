// Taleweave/Sprite: texture x tinted vertex colour, greyed by _Saturation under SATURATION.
// The blend keywords shape the colour for the fixed blend stage: multiply and lighten take
// it premultiplied (transparent parts add nothing), darken lifts transparent parts to white.
uniform sampler2D _MainTex;
uniform float _Saturation;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_uv) * v_color;
#ifdef SATURATION
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(vec3(grey), c.rgb, _Saturation);
#endif
#if defined(BLEND_MULTIPLY) || defined(BLEND_LIGHTEN)
    c.rgb *= c.a;
#elif defined(BLEND_DARKEN)
    c.rgb = mix(vec3(1.0), c.rgb, c.a);
#endif
    fragColor = c;
}
