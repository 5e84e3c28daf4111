// Taleweave/Color: the colour the vertex stage gives.
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = v_color;
}
