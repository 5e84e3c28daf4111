// Taleweave/Transitions/Fade: the snapshot fades to _Color over the first half, the colour
// fades away over the live scene in the second half.
uniform sampler2D _MainTex;
uniform float _k;
uniform vec4 _Color;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec3 from = texture(_MainTex, v_uv).rgb;
    if (_k < 0.5) {
        fragColor = vec4(mix(from, _Color.rgb, _k * 2.0), 1.0);
    } else {
        float a = 2.0 - _k * 2.0;
        fragColor = vec4(_Color.rgb * a, a);
    }
}
