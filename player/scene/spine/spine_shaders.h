#pragma once
// The shader of Spine slots with two-colour tint, our own GLSL, registered in the renderer's
// shader registry on first use:
//   "Taleweave/SpineTwoColor"  texture t, light colour l (vertex colour x "_Color") and dark
//                              colour d (the mesh's second colour, its red, green and blue
//                              x "_Color"'s): t l + (1 - t) d for pages of straight alpha,
//                              t l + (t.a - t) d for premultiplied ones (d.a 1, see
//                              Spine::SkeletonMesh); alpha t.a x l.a. "SATURATION" greys the
//                              texture by "_Saturation" first; "BLEND_MULTIPLY" premultiplies
//                              the result, as the image shader does for its multiply and
//                              screen blends; the blend state comes from "_SrcBlend",
//                              "_DstBlend" and "_BlendOp".
// Its properties are the image shader's, so that a page material keeps its values when it
// takes this shader.

#include <memory>
#include <string_view>

namespace Taleweave::Platform {
class Shader;
}

namespace Taleweave::Player::Scene2DNodes {

inline constexpr std::string_view kSpineTwoColorShaderName = "Taleweave/SpineTwoColor";

// Registers the shader (once) and returns it.
std::shared_ptr<Platform::Shader> SpineTwoColorShader();

}  // namespace Taleweave::Player::Scene2DNodes
