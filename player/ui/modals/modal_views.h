#pragma once
// The simple modal panels and the entries that drive them.
//
// A view is a component on its panel: references to its controls (set in the scene), the
// callback of the entry shown last (`Callback`, never cleared by the view) and `Visible`.
// Its button handlers only answer through `Callback`; the wrapper that the opening host put
// there closes the modal first. When a view starts it registers its fixed texts as
// localization keys and applies its own `Visible`, so a panel left active in the scene hides
// itself until an entry shows it.
//
// An entry holds the data of one modal and its callback; Show writes them into its view and
// makes it visible, Hide hides the view, Cancel gives the entry's back-key answer.
//
//   view                 Callback      buttons                   back key (entry's Cancel)
//   ModalMessage         ()            OnOK                      as OK
//   ModalConfirm         (bool)        OnOK true, OnCancel false false
//   ModalPrize           ()            OnOK                      as OK
//   ModalNotEnoughRuby   (bool)        OnOK true                 false
//   ModalNotEnoughTicket (bool)        as ModalNotEnoughRuby     false
//   ModalAd              (bool)        OnOK true, OnClose false  false

#include <functional>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"
#include "player/ui/modals/modal_ui.h"

namespace Taleweave::Player::UI {

// What every modal panel has: Visible and SetVisible, and the start step.
class ModalView : public Platform::Component {
public:
    // Stores the value, then activates or deactivates the panel's own object.
    virtual void SetVisible(bool visible);
    bool Visible = false;

protected:
    void Start() override;
    // Registers the panel's fixed texts (called by the start step after SetVisible).
    virtual void RegisterTexts() {}
    // Sets a text control's text; a missing control is skipped.
    static void SetText(const Platform::Handle<Platform::UI::Text>& control, const std::string& text);
    static void Register(const Platform::Handle<Platform::UI::Text>& control);
};

// A panel whose entries answer through a callback of type void(Args...).
template <class... Args>
class ModalAnswerView : public ModalView {
public:
    std::function<void(Args...)> Callback;

protected:
    // Calls Callback when set. A copy is called: the answer may re-show another entry on this
    // panel, which replaces Callback while the call runs.
    void Answer(Args... args) const {
        std::function<void(Args...)> callback = Callback;
        if (callback) callback(args...);
    }
};

// Message and caption shared by message, confirmation and prize.
template <class... Args>
class CaptionedView : public ModalAnswerView<Args...> {
public:
    void SetMessage(const std::string& text) { ModalView::SetText(_message, text); }
    // An empty caption hides the caption line.
    void SetCaption(const std::string& caption) {
        ModalView::SetText(_caption, caption);
        if (Platform::UI::Text* c = _caption.Get()) c->GetObject().SetActive(!caption.empty());
    }

    Platform::Handle<Platform::UI::Text> _message;
    Platform::Handle<Platform::UI::Text> _caption;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override {
        map.Remap(_message);
        map.Remap(_caption);
    }
};

// A caption, a message and one button whose answer has no value.
class OneButtonView : public CaptionedView<> {
public:
    void OnOK() { Answer(); }
    Platform::Handle<Platform::UI::Text> _buttonText;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void RegisterTexts() override { Register(_buttonText); }
};

class ModalMessage final : public Platform::Cloneable<ModalMessage, OneButtonView> {};

class ModalConfirm final : public Platform::Cloneable<ModalConfirm, CaptionedView<bool>> {
public:
    void OnOK() { Answer(true); }
    void OnCancel() { Answer(false); }
    Platform::Handle<Platform::UI::Text> _confirmText;
    Platform::Handle<Platform::UI::Text> _cancelText;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void RegisterTexts() override;
};

class ModalPrize final : public Platform::Cloneable<ModalPrize, OneButtonView> {};

// A shortage notice: one message and one button. Its message in the scene is translated only
// when it is a key of the language table.
class ModalNotEnoughRuby : public Platform::Cloneable<ModalNotEnoughRuby, ModalAnswerView<bool>> {
public:
    void SetMessage(const std::string& text) { SetText(_message, text); }
    void OnOK() { Answer(true); }

    Platform::Handle<Platform::UI::Text> _message;
    Platform::Handle<Platform::UI::Text> _buttonText;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void RegisterTexts() override;
};

class ModalNotEnoughTicket final : public Platform::Cloneable<ModalNotEnoughTicket, ModalNotEnoughRuby> {};

// A picture fitted to the width of `_rect`, keeping its proportions.
class ModalAd final : public Platform::Cloneable<ModalAd, ModalAnswerView<bool>> {
public:
    void SetTexture(std::shared_ptr<Platform::Texture> texture);
    void SetVisible(bool visible) override;
    void OnOK() { Answer(true); }
    void OnClose() { Answer(false); }

    Platform::Handle<Platform::UI::RectTransform> _rect;
    Platform::Handle<Platform::UI::RawImage> _image;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;

private:
    void FitImage();
};

// ---- entries ----

// What every entry has: its view, which Hide hides.
template <class View>
class PanelEntry : public IModalView {
public:
    void Hide() override {
        if (View* view = view_.Get()) view->SetVisible(false);
    }

protected:
    explicit PanelEntry(View* view) : view_(view) {}
    Platform::Handle<View> view_;
};

// An entry that answers through a callback of type void(Args...).
template <class View, class... Args>
class AnsweringEntry : public PanelEntry<View> {
protected:
    AnsweringEntry(View* view, std::function<void(Args...)> action)
        : PanelEntry<View>(view), action_(std::move(action)) {}
    // The last steps of Show: the callback into the view, then the view shown.
    void ShowWithCallback(View& view) const {
        view.Callback = action_;
        view.SetVisible(true);
    }
    // A copy is called: the answer may close this entry and free it.
    void Answer(Args... args) const {
        const std::function<void(Args...)> action = action_;
        if (action) action(args...);
    }

private:
    std::function<void(Args...)> action_;
};

// Caption, then message, then callback.
template <class View, class... Args>
class CaptionedEntry : public AnsweringEntry<View, Args...> {
public:
    CaptionedEntry(View* view, std::string caption, std::string text, std::function<void(Args...)> action)
        : AnsweringEntry<View, Args...>(view, std::move(action)),
          caption_(std::move(caption)),
          text_(std::move(text)) {}
    void Show() override {
        View* view = this->view_.Get();
        if (view == nullptr) return;
        view->SetCaption(caption_);
        view->SetMessage(text_);
        this->ShowWithCallback(*view);
    }

private:
    std::string caption_;
    std::string text_;
};

// The back key answers as OK.
class ModalMessageEntry : public CaptionedEntry<ModalMessage> {
public:
    using CaptionedEntry::CaptionedEntry;
    void Cancel() override { Answer(); }
};

class ModalConfirmEntry : public CaptionedEntry<ModalConfirm, bool> {
public:
    using CaptionedEntry::CaptionedEntry;
    void Cancel() override { Answer(false); }
};

class ModalPrizeEntry : public CaptionedEntry<ModalPrize> {
public:
    using CaptionedEntry::CaptionedEntry;
    void Cancel() override { Answer(); }
};

// Serves both shortage panels.
class ModalNotEnoughRubyEntry : public AnsweringEntry<ModalNotEnoughRuby, bool> {
public:
    ModalNotEnoughRubyEntry(ModalNotEnoughRuby* view, std::string message, std::function<void(bool)> action)
        : AnsweringEntry(view, std::move(action)), message_(std::move(message)) {}
    void Show() override;
    void Cancel() override { Answer(false); }

private:
    std::string message_;
};

// Hide puts the plain black texture in place of the picture.
class ModalAdEntry : public AnsweringEntry<ModalAd, bool> {
public:
    ModalAdEntry(ModalAd* view, std::shared_ptr<Platform::Texture> texture, std::function<void(bool)> action)
        : AnsweringEntry(view, std::move(action)), texture_(std::move(texture)) {}
    void Show() override;
    void Hide() override;
    void Cancel() override { Answer(false); }

private:
    std::shared_ptr<Platform::Texture> texture_;
};

}  // namespace Taleweave::Player::UI
