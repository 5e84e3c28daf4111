/*
 * Implements the panels whose answer carries a value: a typed text, a chosen option or a number of
 * stars. An entry's Show loads the data and the permission to close into the view, then installs
 * the callback and shows it. The buttons read the control at the moment they are pressed, and
 * std::nullopt stands for an answer without a choice. The review panel stores no rating of its
 * own: the toggles hold it, and OnStar rewrites the whole row at each change.
 */
#include "player/ui/modals/modal_widgets.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/text/unicode.h"

namespace Taleweave::Player::UI {

using Platform::ReferenceMap;

// Judges one UTF-16 unit by itself, whatever the text around it: 'a' or '7' comes back unchanged,
// a space comes back as 0.
char16_t NameCharacterFilter(const std::u16string& /*text*/, int /*charIndex*/, char16_t added) {
    return Platform::IsLetterOrDigit(added) ? added : char16_t{0};
}

// ---- input and list ----

void ClosableModalView::RemapReferences(const ReferenceMap& map) {
    map.Remap(_message);
    map.Remap(_buttonText);
    map.Remap(_closeBtn);
    map.Remap(_backBtn);
}

void ClosableModalView::SetAllowClose(bool allowed) {
    allowClose_ = allowed;
    if (auto* c = _closeBtn.Get()) c->GetObject().SetActive(allowed);
    if (auto* b = _backBtn.Get()) b->GetObject().SetActive(allowed);
}

void ClosableModalView::OnClose() {
    // The flag is tested as well as the buttons being hidden, so a call that reaches this handler
    // some other way cannot close a modal that must be answered.
    if (allowClose_) Answer(std::nullopt);
}

void ModalInput::RemapReferences(const ReferenceMap& map) {
    ClosableModalView::RemapReferences(map);
    map.Remap(_inputField);
}

// Replaces the base start step instead of calling it, so it has to apply Visible itself. The
// message is not registered as a key here.
void ModalInput::Start() {
    Register(_buttonText);
    SetVisible(Visible);
    if (auto* field = _inputField.Get()) field->SetOnValidateInput(&NameCharacterFilter);
}

void ModalInput::SetMaxLength(int maxLength) {
    if (auto* field = _inputField.Get()) field->SetCharacterLimit(maxLength < 0 ? 0 : maxLength);
}

void ModalInput::SetValue(const std::string& value) {
    if (auto* field = _inputField.Get()) field->SetText(value);
}

void ModalInput::OnOK() {
    const auto* field = _inputField.Get();
    // A missing field answers an empty string, not std::nullopt, so the caller does not take it
    // for a closed dialog.
    Answer(field != nullptr ? field->GetText() : std::string());
}

void ModalList::RemapReferences(const ReferenceMap& map) {
    ClosableModalView::RemapReferences(map);
    map.Remap(_dropDown);
}

void ModalList::SetOptions(std::vector<std::string> options) {
    // The view keeps its own copy because the dropdown reports only an index, which OnOK turns
    // back into a string.
    options_ = options;
    if (auto* dropDown = _dropDown.Get()) dropDown->SetOptions(std::move(options));
}

// Needs SetOptions to have run. With the options A, B, C, selecting C sets index 2; an unknown
// option leaves the dropdown as it is, and of two equal ones the first is taken.
void ModalList::Select(const std::string& option) {
    auto* dropDown = _dropDown.Get();
    if (dropDown == nullptr || !options_) return;
    const auto found = std::find(options_->begin(), options_->end(), option);
    if (found != options_->end()) dropDown->SetValueWithoutNotify(static_cast<int>(found - options_->begin()));
}

void ModalList::OnOK() {
    if (!Callback) return;
    const auto* dropDown = _dropDown.Get();
    // A missing dropdown gives -1, which fails the range test and is answered as no choice. With
    // three options, index 2 answers the third, while 3 would answer std::nullopt.
    const int i = dropDown != nullptr ? dropDown->Value() : -1;
    if (i >= 0 && options_ && i < static_cast<int>(options_->size())) {
        Answer((*options_)[static_cast<size_t>(i)]);
    } else {
        Answer(std::nullopt);
    }
}

// ---- review ----

void ModalReview::RemapReferences(const ReferenceMap& map) {
    map.Remap(_caption);
    map.Remap(_message);
    map.Remap(_submitText);
    map.Remap(_cancelText);
    map.Remap(_stars);
}

void ModalReview::Start() {
    // No star position is <= -1, so this turns the whole row off; it also attaches the first
    // listeners, without which a press would change only its own toggle.
    OnStar(-1);
    SetVisible(Visible);
    Register(_caption);
    Register(_message);
    Register(_submitText);
    Register(_cancelText);
}

void ModalReview::SetVisible(bool visible) {
    // Clears the rating on hiding, so the panel comes up unlit the next time.
    if (!visible) OnStar(-1);
    ModalView::SetVisible(visible);
}

// Lights every star up to index: with five stars, index 2 lights positions 0 to 2 and turns off 3
// and 4. All listeners come off before any toggle is set, since a change made here would otherwise
// call OnStar again from inside the loop.
void ModalReview::OnStar(int index) {
    for (auto& star : _stars) {
        if (auto* t = star.Get()) t->OnValueChanged().RemoveAllListeners();
    }
    for (size_t i = 0; i < _stars.size(); ++i) {
        if (auto* t = _stars[i].Get()) t->SetIsOn(static_cast<int>(i) <= index);
    }
    if (_stars.empty()) return;
    Platform::Handle<ModalReview> self(this);
    for (size_t i = 0; i < _stars.size(); ++i) {
        auto* t = _stars[i].Get();
        if (t == nullptr) continue;
        t->OnValueChanged().RemoveAllListeners();
        const int position = static_cast<int>(i);
        // The new toggle value is ignored, so pressing the last lit star again lights it anew
        // instead of lowering the rating. The handle lets a late event find nothing once the panel
        // is gone.
        t->OnValueChanged().AddListener([self, position](bool) {
            if (ModalReview* review = self.Get()) review->OnStar(position);
        });
    }
}

int ModalReview::LitStars() const {
    int lit = 0;
    for (const auto& star : _stars) {
        if (const auto* t = star.Get(); t != nullptr && t->IsOn()) ++lit;
    }
    return lit;
}

// The stars are counted before Answer runs, because the answer closes the modal and hiding the
// panel clears them.
void ModalReview::OnOK() { Answer(LitStars()); }

// ---- entries ----

void ModalInputEntry::Show() {
    ModalInput* view = view_.Get();
    if (view == nullptr) return;
    view->SetMessage(message_);
    // The limit is set before the value, so the text arrives in a field that already has this
    // entry's limit and not that of the entry shown before.
    view->SetMaxLength(maxLength_);
    view->SetValue(value_);
    view->SetAllowClose(allowClose_);
    ShowWithCallback(*view);
}

void ModalListEntry::Show() {
    ModalList* view = view_.Get();
    if (view == nullptr) return;
    view->SetMessage(message_);
    view->SetOptions(options_);
    // Comes after SetOptions because Select searches the list stored there.
    if (selected_) view->Select(*selected_);
    view->SetAllowClose(allowClose_);
    ShowWithCallback(*view);
}

}  // namespace Taleweave::Player::UI
