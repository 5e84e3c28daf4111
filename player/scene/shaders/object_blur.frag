// ObjectTransition/Blur: 5 x 5 taps spread over the radius; cheap, and smooth enough while it
// moves.
uniform sampler2D _MainTex;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float k = clamp(_k, 0.0, 1.0);
    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
    vec2 spread = texel * (1.0 - k) * 4.0;
    vec4 sum = vec4(0.0);
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            sum += texture(_MainTex, v_uv + vec2(float(i), float(j)) * spread);
        }
    }
    fragColor = sum / 25.0 * k;
}
