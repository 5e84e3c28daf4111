#pragma once
// Controls that take presses.
//   Selectable   base: interactable flag; the event system selects it when pressed
//   Button       onClick, sent on a click (press and release over it) or by Press()
//   Toggle       isOn with onValueChanged(bool); its graphic (the check mark) is enabled
//                while on. Setting isOn from code notifies when the value changes, as a
//                click does; SetIsOnWithoutNotify does not. In a ToggleGroup it is exclusive.
//   ToggleGroup  keeps at most one of its toggles on (exactly one unless allowSwitchOff)

#include <vector>

#include "platform/core/component.h"
#include "platform/core/not_copied.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_event.h"

namespace Taleweave::Platform::UI {

class Selectable : public Component, public ISelectHandler {
public:
    void SetInteractable(bool interactable);
    // Interactable, enabled and active in the hierarchy.
    bool IsInteractable() const { return interactable_ && IsActiveAndEnabled(); }
    Graphic* TargetGraphic() const { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* graphic) { targetGraphic_ = graphic; }
    bool IsSelected() const;

protected:
    Selectable() = default;
    void RemapReferences(const ReferenceMap& map) override { map.Remap(targetGraphic_); }

private:
    bool interactable_ = true;
    Handle<Graphic> targetGraphic_;
};

class Button final : public Cloneable<Button, Selectable>, public IPointerClickHandler {
public:
    UiEvent<>& OnClick() { return onClick_; }
    // What a click does: notify, when interactable.
    void Press();
    void OnPointerClick(PointerEventData& data) override;

private:
    UiEvent<> onClick_;
};

class ToggleGroup;

class Toggle final : public Cloneable<Toggle, Selectable>, public IPointerClickHandler {
public:
    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    UiEvent<bool>& OnValueChanged() { return onValueChanged_; }

    void SetGroup(ToggleGroup* group);
    // The check mark, enabled while on.
    Graphic* GetGraphic() const { return graphic_.Get(); }
    void SetGraphic(Graphic* graphic);

    void OnPointerClick(PointerEventData& data) override;

protected:
    void RemapReferences(const ReferenceMap& map) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowState();

    bool isOn_ = false;
    Handle<ToggleGroup> group_;
    Handle<Graphic> graphic_;
    UiEvent<bool> onValueChanged_;
};

class ToggleGroup final : public Cloneable<ToggleGroup> {
public:
    bool AllowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool allow) { allowSwitchOff_ = allow; }
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle& toggle, bool notify = true);

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    // The toggles register themselves with a copy when they are enabled.
    NotCopied<std::vector<Handle<Toggle>>> toggles_;
    bool allowSwitchOff_ = false;
};

}  // namespace Taleweave::Platform::UI
