// Taleweave/SpineTwoColor: the light colour is the vertex colour x _Color, the dark one the
// second vertex colour, its red, green and blue x those of _Color.
in vec4 tw_Color2;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
out vec2 v_uv;
out vec4 v_light;
out vec4 v_dark;
void main() {
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position, 1.0));
    v_uv = tw_TexCoord * _MainTex_ST.xy + _MainTex_ST.zw;
    v_light = tw_Color * _Color;
    v_dark = vec4(tw_Color2.rgb * _Color.rgb, tw_Color2.a);
}
