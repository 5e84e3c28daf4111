// Taleweave/Color: the vertex colour tinted by _Color, no texture.
uniform vec4 _Color;
out vec4 v_color;
void main() {
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position, 1.0));
    v_color = tw_Color * _Color;
}
