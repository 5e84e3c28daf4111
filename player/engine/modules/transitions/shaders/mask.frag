// Taleweave/Transitions/Mask: the snapshot disappears first where the red channel of the
// mask is below the progress, with an edge _Soft wide.
uniform sampler2D _MainTex;
uniform sampler2D _MaskTex;
uniform float _k;
uniform float _Soft;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float soft = max(_Soft, 0.0001);
    float edge = _k * (1.0 + soft);
    float m = texture(_MaskTex, v_uv).r;
    float a = clamp((m - edge + soft) / soft, 0.0, 1.0);
    fragColor = vec4(texture(_MainTex, v_uv).rgb * a, a);
}
