// GL-Transitions/Fade: the old scene cross-fades to the new one.
uniform sampler2D _MainTex;
uniform sampler2D _ToTexture;
uniform float progress;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(texture(_MainTex, v_uv).rgb, texture(_ToTexture, v_uv).rgb, progress), 1.0);
}
