// GL-Transitions/Directional: the new scene pushes the old one out to the left.
uniform sampler2D _MainTex;
uniform sampler2D _ToTexture;
uniform float progress;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    vec2 p = v_uv + vec2(progress, 0.0);
    if (p.x <= 1.0) {
        fragColor = vec4(texture(_MainTex, p).rgb, 1.0);
    } else {
        fragColor = vec4(texture(_ToTexture, vec2(p.x - 1.0, p.y)).rgb, 1.0);
    }
}
