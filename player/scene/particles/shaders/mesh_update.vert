// Player/Particles MeshUpdate: a quad mesh built on the CPU, with texture coordinates in atlas
// pixels, vertex colours and the blend weight in the vertex z.
uniform highp sampler2D _MainTex;
out vec2 v_uv;
out vec4 v_color;
out float v_weight;

void main() {
    v_uv = tw_TexCoord / vec2(textureSize(_MainTex, 0));
    v_color = tw_Color;
    v_weight = tw_Position.z;
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position.xy, 0.0, 1.0));
}
