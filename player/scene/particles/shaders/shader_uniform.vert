// Player/Particles ShaderUniform: quads of one static mesh placed, sized, turned, framed and
// coloured from the uniform arrays by slot (the vertex z).
uniform highp sampler2D _MainTex;
out vec2 v_uv;
out vec4 v_color;
out float v_weight;

layout(std140) uniform ParticleBuffers {
    vec4 _BufferA[170];
    vec4 _BufferB[170];
    vec4 _BufferC[170];
};
void main() {
    int slot = int(tw_Position.z + 0.5);
    vec4 a = _BufferA[slot];
    vec4 b = _BufferB[slot];
    vec4 c = _BufferC[slot];
    vec2 corner = tw_Position.xy * a.xy;
    float cs = cos(c.x);
    float sn = sin(c.x);
    vec2 local = vec2(cs * corner.x - sn * corner.y, sn * corner.x + cs * corner.y) + a.zw;
    vec2 size = vec2(textureSize(_MainTex, 0));
    v_uv = (b.zw + tw_TexCoord * b.xy) / size;
    // The packed colour is r + 256 g + 65536 b, exact in a highp float.
    highp float code = c.z;
    highp float blue = floor(code / 65536.0);
    highp float green = floor((code - blue * 65536.0) / 256.0);
    highp float red = code - blue * 65536.0 - green * 256.0;
    v_color = vec4(red, green, blue, 255.0 * c.w) / 255.0;
    v_weight = c.y;
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(local, 0.0, 1.0));
}
