// What the fragment stages of the particle shaders share, after their sampleBase: texture (or
// white) x vertex colour x tint, optionally desaturated, written premultiplied with the alpha
// scaled by the blend weight.
uniform vec4 _Color;
uniform float _Saturation;
in vec4 v_color;
in float v_weight;
out vec4 fragColor;
void main() {
    vec4 c = sampleBase() * v_color * _Color;
#ifdef SATURATION
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(vec3(grey), c.rgb, _Saturation);
#endif
    fragColor = vec4(c.rgb * c.a, c.a * v_weight);
}
