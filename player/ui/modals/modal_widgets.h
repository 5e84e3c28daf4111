#pragma once
// The modal panels with a widget of their own, and their entries:
//   ModalInput   a name input (letters and digits only), OK answers its text
//   ModalList    a drop-down of strings, OK answers the selected string (none when the
//                index lies outside the options)
//   ModalReview  a row of star toggles, OK answers the number of stars lit
// Input and list may be opened without permission to close: their close and back buttons are
// then hidden, and those buttons and the back key do nothing. An absent answer (std::nullopt)
// is what closing answers.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "player/ui/modals/modal_views.h"

namespace Taleweave::Player::UI {

using TextAnswer = std::function<void(std::optional<std::string>)>;

// The name input's filter on one UTF-16 unit: letters (Lu, Ll, Lt, Lm, Lo) and decimal digits
// (Nd) pass unchanged; anything else, each half of a surrogate pair included, gives 0 (refused).
char16_t NameCharacterFilter(const std::u16string& text, int charIndex, char16_t added);

// What input and list share: a message, the OK button's label, and the close and back buttons,
// shown only while closing is allowed.
class ClosableModalView : public ModalAnswerView<std::optional<std::string>> {
public:
    void SetMessage(const std::string& text) { SetText(_message, text); }
    void SetAllowClose(bool allowed);
    // The close and back buttons: answers none, only while closing is allowed.
    void OnClose();

    Platform::Handle<Platform::UI::Text> _message;
    Platform::Handle<Platform::UI::Text> _buttonText;
    Platform::Handle<Platform::UI::RectTransform> _closeBtn;
    Platform::Handle<Platform::UI::RectTransform> _backBtn;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void RegisterTexts() override { Register(_buttonText); }

private:
    bool allowClose_ = true;
};

class ModalInput final : public Platform::Cloneable<ModalInput, ClosableModalView> {
public:
    // The field's limit in UTF-16 units; 0: none.
    void SetMaxLength(int maxLength);
    void SetValue(const std::string& value);
    // Answers the field's text, possibly empty.
    void OnOK();

    Platform::Handle<Platform::UI::InputField> _inputField;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void Start() override;
};

class ModalList final : public Platform::Cloneable<ModalList, ClosableModalView> {
public:
    // Replaces the drop-down's options; the selected index stays.
    void SetOptions(std::vector<std::string> options);
    // Selects the option of that text; one that is not among the options changes nothing.
    void Select(const std::string& option);
    void OnOK();

    Platform::Handle<Platform::UI::Dropdown> _dropDown;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;

private:
    std::optional<std::vector<std::string>> options_;
};

class ModalReview final : public Platform::Cloneable<ModalReview, ModalAnswerView<int>> {
public:
    // Hiding clears every star first.
    void SetVisible(bool visible) override;
    // Lights stars 0..index and clears the rest (-1: none), then listens to every star again.
    void OnStar(int index);
    void OnOK();
    void OnClose() { Answer(0); }
    int LitStars() const;

    Platform::Handle<Platform::UI::Text> _caption;
    Platform::Handle<Platform::UI::Text> _message;
    Platform::Handle<Platform::UI::Text> _submitText;
    Platform::Handle<Platform::UI::Text> _cancelText;
    std::vector<Platform::Handle<Platform::UI::Toggle>> _stars;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void Start() override;
};

// ---- entries ----

// The limit is set before the value.
class ModalInputEntry : public AnsweringEntry<ModalInput, std::optional<std::string>> {
public:
    ModalInputEntry(ModalInput* view, std::string message, std::string value, int maxLength, bool allowClose,
                    TextAnswer action)
        : AnsweringEntry(view, std::move(action)),
          message_(std::move(message)),
          value_(std::move(value)),
          maxLength_(maxLength),
          allowClose_(allowClose) {}
    void Show() override;
    void Cancel() override {
        if (allowClose_) Answer(std::nullopt);
    }

private:
    std::string message_;
    std::string value_;
    int maxLength_;
    bool allowClose_;
};

class ModalListEntry : public AnsweringEntry<ModalList, std::optional<std::string>> {
public:
    ModalListEntry(ModalList* view, std::string message, std::vector<std::string> options, bool allowClose,
                   std::optional<std::string> selected, TextAnswer action)
        : AnsweringEntry(view, std::move(action)),
          message_(std::move(message)),
          options_(std::move(options)),
          allowClose_(allowClose),
          selected_(std::move(selected)) {}
    void Show() override;
    void Cancel() override {
        if (allowClose_) Answer(std::nullopt);
    }

private:
    std::string message_;
    std::vector<std::string> options_;
    bool allowClose_;
    std::optional<std::string> selected_;
};

class ModalReviewEntry : public AnsweringEntry<ModalReview, int> {
public:
    ModalReviewEntry(ModalReview* view, std::function<void(int)> action) : AnsweringEntry(view, std::move(action)) {}
    void Show() override {
        if (ModalReview* view = view_.Get()) ShowWithCallback(*view);
    }
    void Cancel() override { Answer(0); }
};

}  // namespace Taleweave::Player::UI
