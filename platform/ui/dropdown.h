#pragma once
// Dropdown: one of a list of text options. The caption text shows the chosen option. A click
// opens the list: a "Blocker" over the whole canvas (a click on it closes the list) and a
// "Dropdown List" below the control with one "Item <i>: <text>" button per option, each with
// its "Item Label". Choosing an item sets the value and closes the list. Setting the value
// from code clamps it to the options and notifies onValueChanged when it changes.

#include <string>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace Taleweave::Platform::UI {

class Dropdown final : public Selectable, public IPointerClickHandler {
public:
    const std::vector<std::string>& Options() const { return options_; }
    void SetOptions(std::vector<std::string> options);
    int Value() const { return value_; }
    void SetValue(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }
    UiEvent<int>& OnValueChanged() { return onValueChanged_; }

    Text* CaptionText() const { return caption_.Get(); }
    void SetCaptionText(Text* caption);

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    // Shows the chosen option in the caption.
    void RefreshShownValue();

    void OnPointerClick(PointerEventData& data) override;

protected:
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const ReferenceMap& map) override;
    void OnDisable() override { Hide(); }

private:
    void Set(int value, bool notify);

    std::vector<std::string> options_;
    int value_ = 0;
    float itemHeight_ = 30.0f;
    Handle<Text> caption_;
    Handle<Object> list_;
    Handle<Object> blocker_;
    UiEvent<int> onValueChanged_;
};

}  // namespace Taleweave::Platform::UI
