/*
 * Keeps an edited text, its caret and its focus state, and mirrors the text into a label and a
 * placeholder. Code, paste and typing put units in through Insert, which applies limit and filter
 * but reports nothing; the caller then runs Changed once to refresh the UTF-8 copy and the label
 * and to raise the event. The caret is an index in UTF-16 units and has to stay between 0 and the
 * text's length.
 */
#include "platform/ui/input_field.h"

#include <algorithm>

#include "platform/core/object.h"

namespace Taleweave::Platform::UI {

void InputField::RemapReferences(const ReferenceMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(textComponent_);
    map.Remap(placeholder_);
}

void InputField::SetTextComponent(Text* text) {
    textComponent_ = text;
    // Typed markup has to appear as plain characters.
    if (text != nullptr) text->SetSupportRichText(false);
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    placeholder_ = placeholder;
    UpdateLabel();
}

void InputField::SetCharacterLimit(int limit) {
    // A negative limit counts as 0, no limit. Text that is already too long is cut at the end, and
    // the event is raised only in that case.
    limit_ = std::max(0, limit);
    if (limit_ > 0 && static_cast<int>(text_.size()) > limit_) {
        text_.resize(static_cast<size_t>(limit_));
        caret_ = std::min(caret_, limit_);
        Changed(true);
    }
}

void InputField::SetCaretPosition(int position) { caret_ = std::clamp(position, 0, static_cast<int>(text_.size())); }

// Works unit by unit, so the filter sees the units inserted before. With limit 5, text "abc" and
// caret 1, inserting "XYZ" gives "aXYbc" with the caret at 3. A refused unit is skipped, while a
// full field ends the loop.
bool InputField::Insert(std::u16string_view text) {
    bool changed = false;
    for (char16_t unit : text) {
        if (limit_ > 0 && static_cast<int>(text_.size()) >= limit_) break;
        char16_t c = unit;
        if (validate_) c = validate_(text_, caret_, c);
        if (c == 0) continue;
        text_.insert(text_.begin() + caret_, c);
        ++caret_;
        changed = true;
    }
    return changed;
}

void InputField::Changed(bool notify) {
    // Converted before the event, so a listener calling GetText() reads the new text.
    text8_ = ToUtf8(text_);
    UpdateLabel();
    if (notify) onValueChanged_.Invoke(text8_);
}

void InputField::SetText(std::string_view text) {
    const std::u16string before = text_;
    text_.clear();
    caret_ = 0;
    Insert(ToUtf16(text));
    // Compares the filtered result, not the argument: with limit 3, setting "abcd" over "abc"
    // raises no event.
    Changed(text_ != before);
}

bool InputField::Paste(std::string_view utf8) {
    if (!IsInteractable()) return false;
    if (Insert(ToUtf16(utf8))) Changed(true);
    // True means the field accepted the paste, even if limit or filter refused its whole content.
    return true;
}

void InputField::ActivateInputField() {
    // A second activation changes nothing, so the caret stays where the user put it.
    if (!IsInteractable() || focused_) return;
    focused_ = true;
    caret_ = static_cast<int>(text_.size());
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that deactivates the field again does not raise it
    // twice.
    focused_ = false;
    onEndEdit_.Invoke(text8_);
}

void InputField::OnUpdateSelected(const InputSnapshot& input) {
    if (!focused_ || !IsInteractable()) return;
    bool changed = false;
    for (int key : input.keysDown) {
        switch (key) {
            case Key::kBackspace:
                if (caret_ > 0) {
                    // A surrogate pair goes as one character.
                    int from = caret_ - 1;
                    if (from > 0 && text_[static_cast<size_t>(from)] >= 0xDC00 &&
                        text_[static_cast<size_t>(from)] <= 0xDFFF && text_[static_cast<size_t>(from - 1)] >= 0xD800 &&
                        text_[static_cast<size_t>(from - 1)] <= 0xDBFF) {
                        --from;
                    }
                    // With "a" followed by a pair and the caret at 3, from is 1: two units go and
                    // the caret ends at 1.
                    text_.erase(static_cast<size_t>(from), static_cast<size_t>(caret_ - from));
                    caret_ = from;
                    changed = true;
                }
                break;
            case Key::kDelete:
                if (caret_ < static_cast<int>(text_.size())) {
                    text_.erase(static_cast<size_t>(caret_), 1);
                    changed = true;
                }
                break;
            case Key::kLeft: caret_ = std::max(0, caret_ - 1); break;
            case Key::kRight: caret_ = std::min(static_cast<int>(text_.size()), caret_ + 1); break;
            case Key::kHome: caret_ = 0; break;
            case Key::kEnd: caret_ = static_cast<int>(text_.size()); break;
            default: break;
        }
    }
    // Control characters of the typed text are not text.
    std::u16string typed;
    for (char16_t c : ToUtf16(input.textInput)) {
        if (c >= 0x20 && c != 0x7F) typed.push_back(c);
    }
    if (!typed.empty() && Insert(typed)) changed = true;
    // One event covers the frame's keys and typed text, and it comes before the end of the edit.
    if (changed) Changed(true);
    if (input.KeyDown(Key::kReturn)) {
        if (EventSystem* events = EventSystem::Current(GetWorld());
            events != nullptr && events->Selected() == &GetObject()) {
            events->SetSelected(nullptr);
        }
        // Needed for a field focused from code without being selected; if the deselection has
        // already ended the edit, this returns at once.
        DeactivateInputField();
    }
}

void InputField::UpdateLabel() {
    if (Text* t = textComponent_.Get()) t->SetText16(text_);
    if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty());
}

}  // namespace Taleweave::Platform::UI
