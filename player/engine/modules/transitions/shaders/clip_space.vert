// The overlay quad: its corners are clip-space positions already, so no camera or object
// transform.
out vec2 v_uv;
void main() {
    gl_Position = vec4(tw_Position.xy, 0.0, 1.0);
    v_uv = tw_TexCoord;
}
