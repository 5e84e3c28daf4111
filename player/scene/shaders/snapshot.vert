// An imposter snapshot on its rectangle: object and camera transform, the texture coordinates
// as the mesh gives them.
out vec2 v_uv;
void main() {
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position, 1.0));
    v_uv = tw_TexCoord;
}
