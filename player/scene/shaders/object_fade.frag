// ObjectTransition/Fade: the snapshot with its opacity _k.
uniform sampler2D _MainTex;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * clamp(_k, 0.0, 1.0);
}
