// GL-Transitions/InvertedPageCurl, a flat fold: the fold line runs across the page at right
// angles to the diagonal and moves from the top right corner (progress 0) to the bottom left
// (1). What lies beyond it is lifted and laid over the page mirrored, showing its paler back;
// the live scene shows where nothing of the page is left.
uniform sampler2D _MainTex;
uniform float ratio;
uniform float progress;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float aspect = max(ratio, 0.0001);
    vec2 n = normalize(vec2(aspect, 1.0));
    vec2 p = vec2(v_uv.x * aspect, v_uv.y);
    float far = dot(vec2(aspect, 1.0), n);
    float fold = far * (1.0 - progress);
    float s = dot(p, n);
    if (s > fold) {
        fragColor = vec4(0.0);
        return;
    }
    vec2 q = p + 2.0 * (fold - s) * n;
    vec2 back = vec2(q.x / aspect, q.y);
    if (back.x >= 0.0 && back.x <= 1.0 && back.y >= 0.0 && back.y <= 1.0) {
        vec3 c = texture(_MainTex, back).rgb;
        fragColor = vec4(mix(c, vec3(1.0), 0.6), 1.0);
        return;
    }
    float shadow = 1.0 - 0.35 * (1.0 - smoothstep(0.0, 0.06, fold - s)) * step(0.0001, progress);
    fragColor = vec4(texture(_MainTex, v_uv).rgb * shadow, 1.0);
}
