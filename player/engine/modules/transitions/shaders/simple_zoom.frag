// GL-Transitions/SimpleZoom: the old scene zooms in towards its centre, and the new one fades
// in over the last part.
uniform sampler2D _MainTex;
uniform sampler2D _ToTexture;
uniform float progress;
in vec2 v_uv;
out vec4 fragColor;
const float quickness = 0.8;
void main() {
    float zoom = smoothstep(0.0, quickness, progress);
    vec2 uv = vec2(0.5) + (v_uv - vec2(0.5)) * (1.0 - zoom);
    vec3 from = texture(_MainTex, uv).rgb;
    vec3 to = texture(_ToTexture, v_uv).rgb;
    fragColor = vec4(mix(from, to, smoothstep(quickness - 0.2, 1.0, progress)), 1.0);
}
