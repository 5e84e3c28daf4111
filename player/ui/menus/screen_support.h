#pragma once
// What the menu screens share: finding controls by name, the "prototype root" that parks tile
// templates, clearing a container, and binding a button to one run-time action.

#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/selectable.h"
#include "player/ui/menus/menu_types.h"

namespace Taleweave::Player::UI {

// The first direct child of `parent` named `name`.
Platform::Object* DirectChild(const Platform::Object* parent, std::string_view name);
// Deactivates every child of `container` (hidden at once), then destroys it.
void DestroyChildren(Platform::Object* container);
// An inactive object "prototype root" beside `screen` (a child of its parent).
Platform::Object& MakePrototypeRoot(Platform::Object& screen);
// Removes the button's run-time listeners and adds one that runs `action`.
void BindButton(Platform::UI::Button& button, Action action);
// The first active text control of `object` or below it.
Platform::UI::Text* FirstActiveText(Platform::Object& object);
// Sets the alpha of a graphic, keeping its colour.
void SetAlpha(Platform::UI::Graphic& graphic, float alpha);
// "Btn" + member name, or the decimal value outside the names.
std::string ControlName(std::string_view prefix, const char* const* names, int count, int value);
// The first direct child of `content` named `name`: shown and bound to `action` alone, or
// hidden when `action` is empty. A missing child is logged as the warning "Button <name> not
// found" and null is returned.
Platform::Object* SetNamedButton(Platform::Object& screen, Platform::Object* content, const std::string& name,
                                 Action action);

}  // namespace Taleweave::Player::UI
