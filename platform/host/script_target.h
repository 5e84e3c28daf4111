#pragma once
// IScriptTarget: what an input script asks of the app's UI, by path ("Canvas/Menu/BtnPlay"):
// where an object is on the screen, whether a tap at its centre would reach it, and what it
// reads. The host knows nothing of the UI; the UI layer implements this over its own objects
// and hit testing (UI::UiScriptTarget).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::Platform {

// One UI object as a script sees it. Positions are drawable pixels, origin bottom left (the
// same space as scripted pointer input).
struct ScriptObject {
    bool active = false;  // active in the hierarchy, under an enabled canvas
    bool placed = false;  // has a rectangle on the screen (the fields below are set)
    float x = 0.0f;       // lower-left corner and size of its rectangle
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // A press at the centre of the rectangle reaches this object (hit testing finds it or one
    // of its children there).
    bool tappable = false;
    // When not tappable: the path of what hit testing finds at the centre instead (empty: nothing).
    std::string hitPath;
    // What it reads: its own text, an input field's text, or the first active text below it
    // (a button's label). None when it has no text at all.
    std::optional<std::string> text;

    float CenterX() const { return x + width * 0.5f; }
    float CenterY() const { return y + height * 0.5f; }
};

class IScriptTarget {
public:
    virtual ~IScriptTarget() = default;
    // The object at `path` as of the last frame; none when no object has that path.
    virtual std::optional<ScriptObject> Find(std::string_view path) = 0;
    // The screen as a reader meets it after the last frame, on a screen of that size in
    // drawable pixels: one line per problem (a shown control that a tap at its centre does not
    // reach, a shown text that does not fit its rectangle, ...); none when all is well.
    virtual std::vector<std::string> CheckScreen(int screenWidth, int screenHeight) {
        (void)screenWidth;
        (void)screenHeight;
        return {"this run's UI cannot be checked"};
    }
};

}  // namespace Taleweave::Platform
