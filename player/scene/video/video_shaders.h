#pragma once
// The video node's shader, our own GLSL, "Taleweave/Video": the main texture x "_Color",
// blended by "_SrcBlend", "_DstBlend" and "_BlendOp". With the keyword "SEPARATE_ALPHA" the
// frame holds the colour picture in one part and its alpha picture in another: "_AlphaOffset"
// (sx, sy, ox, oy) scales the quad's coordinates uv by (sx, sy); the colour is read there
// moved up by oy, the alpha (the alpha picture's red) there moved right by ox. So
// (0.5, 1, 0.5, 0) takes the colour from the left half and the alpha from the right half, and
// (1, 0.5, 0, 0.5) the colour from the top half and the alpha from the bottom half.

#include <memory>
#include <string_view>

namespace Taleweave::Platform {
class Shader;
}

namespace Taleweave::Player::Scene2DNodes {

inline constexpr std::string_view kVideoShaderName = "Taleweave/Video";

// The video shader, registered on first use.
std::shared_ptr<Platform::Shader> VideoShader();

}  // namespace Taleweave::Player::Scene2DNodes
