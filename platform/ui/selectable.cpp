/*
 * Implements the pressable controls and the exclusive choice among grouped toggles. A click ends
 * in Button::Press or Toggle::Set, both reached only while the control is interactable.
 * Toggle::Set and ToggleGroup::NotifyToggleOn call each other: a toggle going on has the group
 * switch the others off through their own Set. A group knows only the toggles registered with it,
 * which they do when enabled and undo when disabled.
 */
#include "platform/ui/selectable.h"

#include <algorithm>

#include "platform/core/object.h"

namespace Taleweave::Platform::UI {

void Selectable::SetInteractable(bool interactable) {
    if (interactable_ == interactable) return;
    interactable_ = interactable;
    MarkUiChanged(GetWorld());
}

bool Selectable::IsSelected() const {
    EventSystem* events = EventSystem::Current(GetWorld());
    // Selection is held per object, so the comparison is with the owning object and not with this
    // component.
    return events != nullptr && events->Selected() == &GetObject();
}

// ---- Button ----

void Button::Press() {
    if (!IsInteractable()) return;
    onClick_.Invoke();
}

void Button::OnPointerClick(PointerEventData& /*data*/) { Press(); }

// ---- Toggle ----

void Toggle::SetGroup(ToggleGroup* group) {
    // Leaving the old group comes first, so the toggle is never listed in two groups. A toggle
    // that is not active now is registered later by OnEnable.
    if (ToggleGroup* old = group_.Get()) old->Unregister(*this);
    group_ = group;
    if (group != nullptr && IsActiveAndEnabled()) {
        group->Register(*this);
        // A toggle that joins while on wins over those already on in the group.
        if (isOn_) group->NotifyToggleOn(*this);
    }
}

void Toggle::SetGraphic(Graphic* graphic) {
    graphic_ = graphic;
    ShowState();
}

void Toggle::RemapReferences(const ReferenceMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(group_);
    map.Remap(graphic_);
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.Get()) g->Register(*this);
    ShowState();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.Get()) g->Unregister(*this);
}

void Toggle::ShowState() {
    if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

void Toggle::Set(bool on, bool notify) {
    const bool before = isOn_;
    // Stored before the group is asked, so that AnyTogglesOn no longer counts this toggle when it
    // is being switched off.
    isOn_ = on;
    ToggleGroup* group = group_.Get();
    if (group != nullptr && group->IsActiveAndEnabled() && IsActiveAndEnabled()) {
        // Switching off the last toggle that is on is undone here unless the group allows it. The
        // value then equals `before`, so no listener hears of it.
        if (isOn_ || (!group->AnyTogglesOn() && !group->AllowSwitchOff())) {
            isOn_ = true;
            group->NotifyToggleOn(*this, notify);
        }
    }
    ShowState();
    if (before != isOn_) {
        MarkUiChanged(GetWorld());
        if (notify) onValueChanged_.Invoke(isOn_);
    }
}

void Toggle::OnPointerClick(PointerEventData& /*data*/) {
    if (!IsInteractable()) return;
    SetIsOn(!isOn_);
}

// ---- ToggleGroup ----

void ToggleGroup::Register(Toggle& toggle) {
    for (const auto& t : *toggles_) {
        if (t.Get() == &toggle) return;
    }
    toggles_->emplace_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) {
    // Handles whose toggle is gone are dropped in the same pass.
    toggles_->erase(std::remove_if(toggles_->begin(), toggles_->end(),
                                   [&](const Handle<Toggle>& t) { return !t || t.Get() == &toggle; }),
                    toggles_->end());
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_->begin(), toggles_->end(), [](const Handle<Toggle>& t) { return t && t->IsOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const auto& t : *toggles_) {
        if (t && t->IsOn()) out.push_back(t.Get());
    }
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    // Listeners called from Set may enable, disable or regroup toggles and so change the list; the
    // loop walks a copy.
    const auto snapshot = *toggles_;
    for (const auto& t : snapshot) {
        Toggle* other = t.Get();
        if (other == nullptr || other == &toggle || !other->isOn_) continue;
        const bool allow = allowSwitchOff_;
        allowSwitchOff_ = true;  // turning the others off must not turn them on again
        other->Set(false, notify);
        // Restored after each toggle to the value read just before it, so a listener's change made
        // between two toggles is kept.
        allowSwitchOff_ = allow;
    }
}

}  // namespace Taleweave::Platform::UI
