/*
 * Small helpers with no state of their own, with which the menu screens find, fill and hide their
 * controls. SetNamedButton combines the others: it finds its object through DirectChild and binds
 * it through BindButton.
 */
#include "player/ui/menus/screen_support.h"

#include "platform/core/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Taleweave::Player::UI {

using Platform::Object;

Object* DirectChild(const Object* parent, std::string_view name) {
    if (parent == nullptr) return nullptr;
    for (size_t i = 0; i < parent->ChildCount(); ++i) {
        Object* child = parent->Child(i);
        if (child != nullptr && child->Name() == name) return child;
    }
    return nullptr;
}

void DestroyChildren(Object* container) {
    if (container == nullptr) return;
    for (Object* child : container->Children()) {
        child->SetActive(false);
        container->GetWorld().Destroy(child);
    }
}

Object& MakePrototypeRoot(Object& screen) {
    Object& root = screen.GetWorld().CreateObject("prototype root");
    Platform::UI::SetUiParent(root, screen.Parent());
    // Being inactive, the root hides whatever is parked below it, while a template's own flag can
    // stay on so that its copies appear under an active parent.
    root.SetActive(false);
    return root;
}

void BindButton(Platform::UI::Button& button, Action action) {
    button.OnClick().RemoveAllListeners();
    button.OnClick().AddListener([action = std::move(action)] {
        // The action may rebind this same button, which removes the listener and its captured
        // copy; the local copy keeps the running action alive.
        const Action run = action;
        if (run) run();
    });
}

Platform::UI::Text* FirstActiveText(Object& object) { return object.GetComponentInChildren<Platform::UI::Text>(false); }

void SetAlpha(Platform::UI::Graphic& graphic, float alpha) {
    Platform::Color c = graphic.GetColor();
    c.a = alpha;
    graphic.SetColor(c);
}

std::string ControlName(std::string_view prefix, const char* const* names, int count, int value) {
    std::string name(prefix);
    // With the names ChangeName and Language, prefix "Btn" and value 1 give "BtnLanguage", while 2
    // is out of range and gives "Btn2".
    name += value >= 0 && value < count ? std::string(names[value]) : std::to_string(value);
    return name;
}

Object* SetNamedButton(Object& screen, Object* content, const std::string& name, Action action) {
    Object* child = DirectChild(content, name);
    if (child == nullptr) {
        screen.GetWorld().Log().Warning("Button " + name + " not found");
        return nullptr;
    }
    // A hidden button is still returned, so null tells the caller that the child is missing.
    if (!action) {
        child->SetActive(false);
        return child;
    }
    child->SetActive(true);
    if (auto* button = child->GetComponent<Platform::UI::Button>()) BindButton(*button, std::move(action));
    return child;
}

}  // namespace Taleweave::Player::UI
