#pragma once
// CheckScreen: what a reader would meet on a world's screen as its last frame left it, as a
// list of problems (one line each; empty when all is well):
//   - a shown control (button, toggle, slider, dropdown, input field) that a press at the
//     centre of its visible part does not reach: something else takes it ("... reaches X
//     instead"), or nothing does;
//   - a shown control or text that lies off the screen, wholly or in part;
//   - a shown text whose laid-out text does not fit its rectangle (cut, wrapped past its
//     bottom, a word wider than a line), or whose rectangle spills out of the panel it sits on
//     (the nearest image above it);
//   - a shown text whose letters a picture or text drawn after it hides in part (a notice
//     over a row), unless a layer over the whole screen is drawn between them; pictures under
//     half opaque let it show through.
// Shown means active in the hierarchy under an enabled root canvas, not scrolled out of a mask,
// and, for a control, not behind a layer that covers the whole screen: a press that lands on
// such a layer (a modal's backdrop, a screen's background, the loading screen) finds the
// control covered on purpose, not in the way. Positions are screen pixels, origin bottom left.

#include <string>
#include <vector>

#include "platform/core/world.h"

namespace Taleweave::Platform::UI {

std::vector<std::string> CheckScreen(World& world, int screenWidth, int screenHeight);

}  // namespace Taleweave::Platform::UI
