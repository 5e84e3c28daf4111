// GL-Transitions/WaterDrop: ripples run out from the centre inside a growing circle while
// the new scene blends in.
uniform sampler2D _MainTex;
uniform sampler2D _ToTexture;
uniform float ratio;
uniform float progress;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec2 dir = v_uv - vec2(0.5);
    float d = length(vec2(dir.x * ratio, dir.y));
    vec2 uv = v_uv;
    if (d <= progress && d > 0.0) {
        uv += (dir / d) * sin(d * 30.0 - progress * 30.0) * 0.03 * (1.0 - progress);
    }
    vec3 from = texture(_MainTex, uv).rgb;
    vec3 to = texture(_ToTexture, v_uv).rgb;
    fragColor = vec4(mix(from, to, progress), 1.0);
}
