/*
 * Connects modal entries to the panels they share. An entry's Show writes its data into the view
 * first and installs its callback and activates the panel last, so the panel appears already
 * filled. Views reach their controls through handles and skip those that are not set. The picture
 * panel also recomputes its size whenever its texture or visibility changes.
 */
#include "player/ui/modals/modal_views.h"

#include "platform/core/object.h"
#include "player/ui/i18n_string.h"

namespace Taleweave::Player::UI {

using Platform::ReferenceMap;
using Platform::UI::Text;

void ModalView::SetVisible(bool visible) {
    Visible = visible;
    GetObject().SetActive(visible);
}

void ModalView::Start() {
    // An entry may have shown the panel before this step ran; applying the stored flag then keeps
    // it up. The call is virtual, so ModalAd fits its picture here too.
    SetVisible(Visible);
    RegisterTexts();
}

void ModalView::SetText(const Platform::Handle<Text>& control, const std::string& text) {
    if (Text* t = control.Get()) t->SetText(text);
}

void ModalView::Register(const Platform::Handle<Text>& control) { I18NString::Register(control.Get()); }

// A view that adds handles passes them to the map along with those of its base, so that a copied
// panel refers to its own controls.
void OneButtonView::RemapReferences(const ReferenceMap& map) {
    CaptionedView::RemapReferences(map);
    map.Remap(_buttonText);
}

void ModalConfirm::RemapReferences(const ReferenceMap& map) {
    CaptionedView::RemapReferences(map);
    map.Remap(_confirmText);
    map.Remap(_cancelText);
}

void ModalConfirm::RegisterTexts() {
    Register(_confirmText);
    Register(_cancelText);
}

void ModalNotEnoughRuby::RemapReferences(const ReferenceMap& map) {
    map.Remap(_message);
    map.Remap(_buttonText);
}

void ModalNotEnoughRuby::RegisterTexts() {
    Register(_buttonText);
    // A key placed in the scene is translated; a sentence an entry already wrote is left.
    if (Text* message = _message.Get(); message != nullptr && I18NString::HasKey(message->GetText()))
        Register(_message);
}

void ModalAd::RemapReferences(const ReferenceMap& map) {
    map.Remap(_rect);
    map.Remap(_image);
}

void ModalAd::SetTexture(std::shared_ptr<Platform::Texture> texture) {
    if (Platform::UI::RawImage* image = _image.Get()) image->SetTexture(std::move(texture));
    FitImage();
}

// Fitting again here picks up a frame width that has changed since the texture was set.
void ModalAd::SetVisible(bool visible) {
    ModalView::SetVisible(visible);
    FitImage();
}

void ModalAd::FitImage() {
    Platform::UI::RawImage* image = _image.Get();
    const Platform::UI::RectTransform* rect = _rect.Get();
    if (image == nullptr || rect == nullptr) return;
    const std::shared_ptr<Platform::Texture>& texture = image->GetTexture();
    // Without a texture the picture keeps its present size; the width test also prevents a
    // division by zero below.
    if (!texture || texture->Width() <= 0) return;
    const float w = rect->GetRect().width;
    // A 1200 by 800 texture in a frame 600 wide gets the height 600 * 800 / 1200 = 400. Axis 0
    // below is the width, axis 1 the height.
    const float h = w * static_cast<float>(texture->Height()) / static_cast<float>(texture->Width());
    Platform::UI::RectTransform& own = image->Rect();
    own.SetSizeWithCurrentAnchors(0, w);
    own.SetSizeWithCurrentAnchors(1, h);
}

// ---- entries ----

void ModalNotEnoughRubyEntry::Show() {
    ModalNotEnoughRuby* view = view_.Get();
    if (view == nullptr) return;
    view->SetMessage(message_);
    // Each Show replaces the view's callback, so an entry shown again after another used the same
    // panel gets its own answer back.
    ShowWithCallback(*view);
}

void ModalAdEntry::Show() {
    ModalAd* view = view_.Get();
    if (view == nullptr) return;
    view->SetTexture(texture_);
    ShowWithCallback(*view);
}

void ModalAdEntry::Hide() {
    ModalAd* view = view_.Get();
    if (view == nullptr) return;
    // Only the view lets go of the picture; the entry keeps texture_, and a later Show puts it
    // back.
    view->SetTexture(Platform::UI::BlackTexture());
    view->SetVisible(false);
}

}  // namespace Taleweave::Player::UI
