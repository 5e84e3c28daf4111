/*
 * Answers an input script's questions about the live UI: it looks an object up by path and reports
 * whether it is shown, what it reads, where it lies on screen and whether a press at its centre
 * reaches it. Nothing is cached, so an answer holds for the moment of the call.
 */
#include "platform/ui/ui_script_target.h"

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/screen_check.h"
#include "platform/ui/ui_test_driver.h"

namespace Taleweave::Platform::UI {

namespace {

std::string PathOf(const Object& object) {
    std::string path = object.Name();
    for (const Object* o = object.Parent(); o != nullptr; o = o->Parent()) path = o->Name() + "/" + path;
    return path;
}

// Active in the hierarchy, and the canvas that draws it (the outermost one) is enabled.
bool Shown(const Object& object) {
    if (!object.ActiveInHierarchy()) return false;
    const Canvas* root = nullptr;
    for (const Object* o = &object; o != nullptr; o = o->Parent()) {
        // Overwritten on the way up, so the outermost canvas wins; an object under no canvas
        // counts as shown if it is active.
        if (const auto* canvas = o->GetComponent<Canvas>()) root = canvas;
    }
    return root == nullptr || root->IsActiveAndEnabled();
}

}  // namespace

std::optional<std::string> UiScriptTarget::TextOf(const Object& object) {
    if (const auto* text = object.GetComponent<Text>()) return text->GetText();
    if (const auto* field = object.GetComponent<InputField>()) return field->GetText();
    // Inactive texts are searched only when the object itself is inactive, so a hidden button
    // still reads its label.
    if (const auto* text = object.GetComponentInChildren<Text>(!object.ActiveInHierarchy())) return text->GetText();
    return std::nullopt;
}

std::optional<ScriptObject> UiScriptTarget::Find(std::string_view path) {
    Object* object = world_.Find(path);
    if (object == nullptr) return std::nullopt;
    ScriptObject seen;
    seen.active = Shown(*object);
    // Read before the early return, so a hidden object still reports its text.
    seen.text = TextOf(*object);
    if (!seen.active) return seen;
    const std::optional<Rect> rect = ScreenRectOf(world_, *object);
    if (!rect) return seen;
    seen.placed = true;
    seen.x = rect->x;
    seen.y = rect->y;
    seen.width = rect->width;
    seen.height = rect->height;
    Object* hit = nullptr;
    seen.tappable = PressReaches(world_, *object, {seen.CenterX(), seen.CenterY()}, &hit);
    // hitPath names what took the press instead; it stays unset when nothing was hit.
    if (!seen.tappable && hit != nullptr) seen.hitPath = PathOf(*hit);
    return seen;
}

std::vector<std::string> UiScriptTarget::CheckScreen(int screenWidth, int screenHeight) {
    return UI::CheckScreen(world_, screenWidth, screenHeight);
}

}  // namespace Taleweave::Platform::UI
