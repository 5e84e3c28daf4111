// A tinted quad: object and camera transform, texture coordinates as the mesh gives them, the
// vertex colour tinted by _Color.
uniform vec4 _Color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position, 1.0));
    v_uv = tw_TexCoord;
    v_color = tw_Color * _Color;
}
