/*
 * Keeps a chosen index into a list of option texts and mirrors it in a caption. Opening builds a
 * blocker and a list of buttons on the outermost canvas, and the handles to those two objects are
 * the whole open state: Hide destroys both and clears them. A choice in the list closes it first
 * and then goes through the same Set path as a value set from code.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_builder.h"

namespace Taleweave::Platform::UI {

std::unique_ptr<Component> Dropdown::Clone() const {
    auto copy = std::make_unique<Dropdown>(*this);
    // The member-wise copy takes over the handles to the open list. Without these resets the copy
    // would count as expanded, and its Hide would destroy the original's objects.
    copy->list_.Reset();
    copy->blocker_.Reset();
    return copy;
}

void Dropdown::RemapReferences(const ReferenceMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(caption_);
}

void Dropdown::SetOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    RefreshShownValue();
}

void Dropdown::SetCaptionText(Text* caption) {
    caption_ = caption;
    RefreshShownValue();
}

void Dropdown::Set(int value, bool notify) {
    // No options gives 0, because std::clamp needs an upper bound not below the lower one. With
    // three options, 7 becomes 2 and -1 becomes 0.
    const int clamped = options_.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options_.size()) - 1);
    if (clamped == value_) return;
    value_ = clamped;
    // The caption changes before the event, so listeners already see the new text.
    RefreshShownValue();
    if (notify) onValueChanged_.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    if (Text* caption = caption_.Get()) {
        caption->SetText(
            value_ >= 0 && value_ < static_cast<int>(options_.size()) ? options_[static_cast<size_t>(value_)] : "");
    }
}

void Dropdown::OnPointerClick(PointerEventData& /*data*/) {
    if (!IsInteractable()) return;
    if (IsExpanded()) Hide();
    else Show();
}

void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable()) return;
    // The list opens on the root canvas, over everything the canvas already shows.
    Object* rootObject = nullptr;
    for (Object* o = &GetObject(); o != nullptr; o = o->Parent()) {
        // No break here: the last canvas found on the way up is the outermost one.
        if (o->GetComponent<Canvas>() != nullptr) rootObject = o;
    }
    if (rootObject == nullptr) return;
    const Rect own = RectTransform::Of(GetObject()).CanvasRect();
    const Rect root = RectTransform::Of(*rootObject).CanvasRect();
    const float scale = RectTransform::Of(*rootObject).CanvasScale();

    Object& blocker = Build::UiObject(*rootObject, "Blocker");
    RectTransform::Of(blocker).Stretch();
    auto& shade = blocker.AddComponent<Image>();
    shade.SetColor(Color::Clear());
    // The listeners hold a handle rather than a raw pointer, so a click after the dropdown is gone
    // does nothing.
    Handle<Dropdown> self = this;
    blocker.AddComponent<Button>().OnClick().AddPersistentListener([self] {
        if (self) self->Hide();
    });

    const float height = itemHeight_ * static_cast<float>(options_.size());
    Object& list = Build::UiObject(*rootObject, "Dropdown List");
    // Canvas rectangles are divided by the scale to get the root's local units. With root at 0,
    // scale 2, own.y 400 and three items of 30, the list's lower edge is 400 / 2 - 90 = 110, so
    // its top meets the control's lower edge at 200.
    RectTransform::Of(list).Place({0.0f, 0.0f}, {(own.x - root.x) / scale, (own.y - root.y) / scale - height},
                                  {own.width / scale, height});
    list.AddComponent<Image>().SetColor(Build::kControlColor);
    const int fontSize = caption_ ? caption_->FontSize() : 18;
    for (size_t i = 0; i < options_.size(); ++i) {
        Button& item = Build::MakeButton(list, "Item " + std::to_string(i) + ": " + options_[i], options_[i], fontSize);
        RectTransform& rt = RectTransform::Of(item.GetObject());
        // Items hang from the list's top edge: item 2 starts at -60.
        rt.Place({0.0f, 1.0f}, {0.0f, -itemHeight_ * static_cast<float>(i)}, {own.width / scale, itemHeight_});
        if (Object* label = item.GetObject().FindChild("Text")) label->SetName("Item Label");
        if (static_cast<int>(i) == value_) item.GetComponent<Image>()->SetColor(Build::kAccentColor);
        const int index = static_cast<int>(i);
        item.OnClick().AddPersistentListener([self, index] {
            if (!self) return;
            // Closing first means value listeners find IsExpanded false. Choosing the current item
            // just closes, since Set ignores an equal value.
            self->Hide();
            self->SetValue(index);
        });
    }
    blocker_ = &blocker;
    list_ = &list;
}

void Dropdown::Hide() {
    if (Object* list = list_.Get()) GetWorld().Destroy(list);
    if (Object* blocker = blocker_.Get()) GetWorld().Destroy(blocker);
    // Clearing the handles makes IsExpanded false at once, so Show can run again.
    list_.Reset();
    blocker_.Reset();
}

}  // namespace Taleweave::Platform::UI
