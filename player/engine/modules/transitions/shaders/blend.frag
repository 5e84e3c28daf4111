// Taleweave/Transitions/Blend: the opacity of the snapshot runs from 1 to 0.
uniform sampler2D _MainTex;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float a = 1.0 - _k;
    fragColor = vec4(texture(_MainTex, v_uv).rgb * a, a);
}
