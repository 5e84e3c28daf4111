// ObjectTransition/Wipe: revealed along _direction with a soft front edge, as wide as
// kObjectWipeSoftness, which is put in when the shader is registered.
uniform sampler2D _MainTex;
uniform float _k;
uniform vec4 _direction;
in vec2 v_uv;
out vec4 fragColor;
const float soft = @SOFTNESS@;
void main() {
    vec2 d = _direction.xy;
    float span = abs(d.x) + abs(d.y);
    if (span < 0.0001) {
        d = vec2(1.0, 0.0);
        span = 1.0;
    }
    // 0 at the edge the wipe starts from, 1 at the far one.
    float s = dot(v_uv - vec2(0.5), d) / span + 0.5;
    float a = clamp((clamp(_k, 0.0, 1.0) * (1.0 + soft) - s) / soft, 0.0, 1.0);
    fragColor = texture(_MainTex, v_uv) * a;
}
