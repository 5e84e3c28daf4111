// UI/RoundedCorners/Texture: the quad texture coordinates run over the whole rectangle, so
// uv * size is the position in layout units. Outside a corner circle the pixel fades out over
// about one unit.
uniform sampler2D _MainTex;
uniform float _Width;
uniform float _Height;
uniform float _Radius;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_uv) * v_color;
    vec2 size = vec2(max(_Width, 0.0), max(_Height, 0.0));
    float r = clamp(_Radius, 0.0, 0.5 * min(size.x, size.y));
    vec2 p = v_uv * size;
    vec2 nearest = clamp(p, vec2(r), size - vec2(r));
    float d = length(p - nearest) - r;
    float coverage = r > 0.0 ? clamp(0.5 - d, 0.0, 1.0) : 1.0;
    fragColor = vec4(c.rgb, c.a * coverage);
}
