#pragma once
// The shaders of whole-scene transitions, our own GLSL, registered by name in the renderer's
// shader registry: the three overlay shaders (fade through a colour, mask, cross-blend) and
// the library of transition effects that commands name ("GL-Transitions/..."). All draw the
// overlay quad straight in clip space over the live scene; "_MainTex" is the snapshot of the
// scene at the start, "ratio" its width / height. Library shaders take their progress in
// "progress", the others in "_k"; those that declare "_ToTexture" also get the live scene
// rendered anew at every step and draw opaquely, the others reveal the live scene through
// their alpha (premultiplied, so that an opaque frame stays opaque).

#include <string_view>

namespace Taleweave::Player {

// "_MainTex", "ratio", "_k", "_Color": the snapshot fades to the colour over the first half,
// the colour fades away over the live scene in the second half.
inline constexpr std::string_view kFadeTransitionShader = "Taleweave/Transitions/Fade";
// "_MainTex", "ratio", "_k", "_MaskTex", "_Soft": the snapshot disappears where the mask's red
// channel is below the progress first, with an edge `_Soft` wide.
inline constexpr std::string_view kMaskTransitionShader = "Taleweave/Transitions/Mask";
// "_MainTex", "ratio", "_k": the snapshot's opacity runs from 1 to 0.
inline constexpr std::string_view kBlendTransitionShader = "Taleweave/Transitions/Blend";

// Library effects. The page curl folds the snapshot away from the top right corner (no
// "_ToTexture"); water drop, zoom, fade and directional use "_ToTexture".
inline constexpr std::string_view kPageCurlShader = "GL-Transitions/InvertedPageCurl";
inline constexpr std::string_view kWaterDropShader = "GL-Transitions/WaterDrop";
inline constexpr std::string_view kSimpleZoomShader = "GL-Transitions/SimpleZoom";
inline constexpr std::string_view kLibraryFadeShader = "GL-Transitions/Fade";
inline constexpr std::string_view kDirectionalShader = "GL-Transitions/Directional";

// Registers every shader above once; later calls do nothing.
void RegisterTransitionShaders();

}  // namespace Taleweave::Player
