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
// Blend keywords and what each gives with its factors (s the tinted colour, a its alpha,
// d the backdrop):
//   (none)              with (5, 10, add) normal, with (5, 1, add) linear dodge
//   BLEND_DARKEN        min(d, s) where a = 1, d where a = 0
//   BLEND_MULTIPLY      premultiplied: with (2, 10, add) multiply, with (1, 6, add) screen
//   BLEND_COLOR_BURN    1 - (1 - d) / s, BLEND_LINEAR_BURN s + d - 1, BLEND_COLOR_DODGE
//                       d / (1 - s): these darken with (1, 6, add) and (1, 1, add), or brighten
//                       with (2, 0, add), only where the colour target keeps values outside 0
//                       to 1; an 8-bit target clamps the source first and the backdrop stays
//   BLEND_LIGHTEN       max(d, s a)
//   BLEND_OVERLAY(2), BLEND_SOFT_LIGHT(2), BLEND_VIVID_LIGHT(2)  the nearest the two passes
//                       come (blend_approximation.h)
//   BLEND_HARD_LIGHT(2), BLEND_LINEAR_LIGHT(2)  exact for s <= 0.5 (hard light) and for every s
//                       (linear light); hard light above 0.5 as near as its passes come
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
