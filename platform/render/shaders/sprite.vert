// The sprite vertex stage: object and camera transform, texture coordinates scaled and moved
// by _MainTex_ST, the vertex colour tinted by _Color.
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position, 1.0));
    v_uv = tw_TexCoord * _MainTex_ST.xy + _MainTex_ST.zw;
    v_color = tw_Color * _Color;
}
