#pragma once
// The shaders of object transitions, our own GLSL, registered by name in the renderer's shader
// registry. Each draws an imposter's snapshot ("_MainTex", colours premultiplied by alpha)
// on its rectangle through the scene's camera and reads "_k" as the progress of the effect:
// 0 nothing shown, 1 the snapshot as it is.

#include <string_view>

namespace Taleweave::Player {

// The plain fade: the snapshot's opacity is "_k".
inline constexpr std::string_view kObjectFadeShader = "ObjectTransition/Fade";
// Out of focus while it appears: the snapshot blurred by up to 8 pixels at "_k" 0, sharp at 1,
// its opacity "_k".
inline constexpr std::string_view kObjectBlurShader = "ObjectTransition/Blur";
// A wipe along "_direction" (x, y; the other two unused): the snapshot is revealed from the
// edge the direction points away from, the revealed part's front edge soft over a tenth of
// the picture. (1, 0) reveals from the left, (-1, 0) from the right, (0, 1) from the bottom.
inline constexpr std::string_view kObjectWipeShader = "ObjectTransition/Wipe";
// The width of the wipe's soft edge, in parts of the picture along the direction.
inline constexpr float kObjectWipeSoftness = 0.1f;

// Registers every shader above once; later calls do nothing.
void RegisterObjectTransitionShaders();

}  // namespace Taleweave::Player
