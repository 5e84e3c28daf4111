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
//     half opaque let it show through. The pictures and texts a world draws under its
//     canvases (the story's scene, listed by its IScreenDrawings) count too: a scene's text
//     that a canvas or a later scene picture hides in part is a problem as well, and a scene
//     picture over the whole screen (a closing film) is a layer that covers on purpose.
// Shown means active in the hierarchy under an enabled root canvas, not scrolled out of a mask,
// and, for a control, not behind a layer that covers the whole screen: a press that lands on
// such a layer (a modal's backdrop, a screen's background, the loading screen) finds the
// control covered on purpose, not in the way. Positions are screen pixels, origin bottom left.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/render/vector_math.h"

namespace Taleweave::Platform::UI {

// What a component draws on the screen before the canvases (the story's scene under the user
// interface), as the screen check sees it.
class IScreenDrawings {
public:
    struct Drawing {
        std::string path;  // names it in a problem
        Rect rect;         // on the screen: pixels, origin bottom left
        float alpha = 1.0f;
        std::optional<std::string> text;  // a text's words; none: a picture
    };
    virtual ~IScreenDrawings() = default;
    // What it shows now on a screen of that size, in the order it is drawn.
    virtual std::vector<Drawing> ScreenDrawings(int screenWidth, int screenHeight) const = 0;
};

std::vector<std::string> CheckScreen(World& world, int screenWidth, int screenHeight);

}  // namespace Taleweave::Platform::UI
