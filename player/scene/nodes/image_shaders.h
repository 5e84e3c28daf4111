#pragma once
// The shaders of the drawing nodes, our own GLSL, registered in the renderer's shader registry
// on first use:
//   "Taleweave/Image"        an image: texture x vertex colour x "_Color"; "SATURATION" greys
//                            the texture by "_Saturation"; the blend keywords below shape the
//                            colour for the blend state read from "_SrcBlend", "_DstBlend" and
//                            "_BlendOp"
//   "Taleweave/ImageScroll"  the same, the texture scrolled by "_Offset", tapered by
//                            "_Perspective" and scaled by "_Scale" (wrapping in the shader)
//   "Taleweave/Breath"       the same, the texture displaced by "_HeightTex" weighted with
//                            "_OffsetRG" and "_OffsetBA"
// Blend keywords and what each gives with the factors of its mode (s the tinted colour, a its
// alpha, d the backdrop):
//   (none)              with (5, 10, add) normal, with (5, 1, add) linear dodge
//   BLEND_DARKEN        min(d, s) where a = 1, d where a = 0
//   BLEND_MULTIPLY      premultiplied: with (2, 10, add) multiply, with (1, 6, add) screen
//   BLEND_LIGHTEN       max(d, s a)
//   BLEND_COLOR_BURN    1 - (1 - d) / s, BLEND_LINEAR_BURN s + d - 1, BLEND_COLOR_DODGE
//                       d / (1 - s): exact where the colour target keeps values below 0 and
//                       above 1. Their factors, (1, 6, add), (1, 1, add) and (2, 0, add), can
//                       only lighten, lighten and darken; an 8-bit target clamps the source
//                       first, so there the backdrop stays as it is, which is as near as the
//                       factors come.
//   BLEND_OVERLAY(2), BLEND_SOFT_LIGHT(2), BLEND_VIVID_LIGHT(2)  as near as the two passes
//                       come (blend_approximation.h)
//   BLEND_HARD_LIGHT(2) exact for s <= 0.5, as near as the passes come above
//   BLEND_LINEAR_LIGHT(2)  exact: the first pass adds 2 s - 1, the second takes away 1 - 2 s
// The two-pass keywords take partly transparent pixels as the colour moved towards the mode's
// neutral grey by the alpha, and draw nothing where the alpha is 0.

#include <memory>
#include <string_view>
#include <vector>

namespace Taleweave::Platform {
class Shader;
}

namespace Taleweave::Player::Scene2DNodes {

inline constexpr std::string_view kImageShaderName = "Taleweave/Image";
inline constexpr std::string_view kImageScrollShaderName = "Taleweave/ImageScroll";
inline constexpr std::string_view kBreathShaderName = "Taleweave/Breath";

// Every keyword the three shaders compile variants for.
const std::vector<std::string_view>& ImageShaderKeywords();

// Registers the three shaders (once; later calls do nothing).
void RegisterImageShaders();

// A shader by the name the content or the scene set-up gives it: looked up in the renderer's
// registry of built-in shaders only (the node shaders registered first); none when unknown.
// Shader sources are never read from data.
std::shared_ptr<Platform::Shader> FindNodeShader(std::string_view name);

}  // namespace Taleweave::Player::Scene2DNodes
