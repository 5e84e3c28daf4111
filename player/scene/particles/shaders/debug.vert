// Player/Particles Debug: vertex colours only.
out vec4 v_color;
out float v_weight;

void main() {
    v_color = tw_Color;
    v_weight = 1.0;
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position.xy, 0.0, 1.0));
}
