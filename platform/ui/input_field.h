#pragma once
// InputField: single-line text entry. Pressing it selects it (focus); while selected it takes
// the frame's typed text and the editing keys (Backspace, Delete, Left, Right, Home, End);
// Return ends the edit. Typed and pasted text goes in one UTF-16 unit at a time: a unit is
// refused once the text holds characterLimit units (0: no limit), and onValidateInput may
// replace it or refuse it (by returning 0). Setting the text from code applies the limit and
// the filter the same way. onValueChanged follows every change; onEndEdit comes when the
// field loses focus or Return is pressed. The text control shows the text (no rich text);
// the placeholder is shown while the text is empty.

#include <functional>
#include <string>

#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace Taleweave::Platform::UI {

class InputField final : public Cloneable<InputField, Selectable>, public IUpdateSelectedHandler {
public:
    // (text so far, insertion index, added unit) -> the unit to insert, or 0 to refuse it.
    using Validator = std::function<char16_t(const std::u16string& text, int charIndex, char16_t addedChar)>;

    const std::string& GetText() const { return text8_; }
    void SetText(std::string_view text);
    void SetCharacterLimit(int limit);
    void SetOnValidateInput(Validator validator) { validate_ = std::move(validator); }
    UiEvent<const std::string&>& OnValueChanged() { return onValueChanged_; }
    UiEvent<const std::string&>& OnEndEdit() { return onEndEdit_; }

    void SetTextComponent(Text* text);
    void SetPlaceholder(Graphic* placeholder);

    bool IsFocused() const { return focused_; }
    void SetCaretPosition(int position);

    // Inserts text at the caret as typing does (limit and filter per unit); false when the
    // field is not interactable.
    bool Paste(std::string_view utf8);
    // Focus from code (also through the event system's selection).
    void ActivateInputField();
    void DeactivateInputField();

    void OnSelect() override { ActivateInputField(); }
    void OnDeselect() override { DeactivateInputField(); }
    void OnUpdateSelected(const InputSnapshot& input) override;

protected:
    void RemapReferences(const ReferenceMap& map) override;
    void OnEnable() override { UpdateLabel(); }

private:
    // Inserts units of `text` at the caret; true when anything changed.
    bool Insert(std::u16string_view text);
    void Changed(bool notify);
    void UpdateLabel();

    std::u16string text_;
    std::string text8_;
    int limit_ = 0;
    int caret_ = 0;
    bool focused_ = false;
    Validator validate_;
    Handle<Text> textComponent_;
    Handle<Graphic> placeholder_;
    UiEvent<const std::string&> onValueChanged_;
    UiEvent<const std::string&> onEndEdit_;
};

}  // namespace Taleweave::Platform::UI
