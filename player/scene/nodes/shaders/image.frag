// Taleweave/Image: the texture as it is.
#include "player/scene/nodes/shaders/image_common.glsl"

void main() {
    fragColor = ImageFragment(texture(_MainTex, v_uv));
}
