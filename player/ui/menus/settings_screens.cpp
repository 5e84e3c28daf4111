/*
 * Passes settings between the menu's owner and its controls: the setters put a value in a slider,
 * toggle or text, or bind the callback that hears of the user's action. Sliders and buttons are
 * found by names built from the enum values, so the scene's objects must carry exactly those
 * names. UserSettingsUI also times the notice shown after copying the id, counting it down in
 * Update, and GeneralSettingsUI hands slider and toggle calls to its embedded game panel.
 */
#include "player/ui/menus/settings_screens.h"

#include "platform/core/world.h"
#include "platform/ui/slider.h"
#include "player/ui/i18n_string.h"
#include "player/ui/menus/menu_text.h"
#include "player/ui/menus/menu_ui.h"
#include "player/ui/menus/screen_support.h"

namespace Taleweave::Player::UI {

using Platform::Object;

namespace {
// The title and each row's "Label" follow the language.
void LocalizeLabels(const Platform::Handle<Platform::UI::Text>& title, Object* content) {
    I18NString::Register(title.Get());
    if (content == nullptr) return;
    for (Object* row : content->Children()) {
        if (Object* label = DirectChild(row, "Label")) I18NString::Register(label->GetComponent<Platform::UI::Text>());
    }
}

// Indexed by SliderID, so the order must match the enum, and the count 3 in SetSlider must match
// the length: AutoModeSpeed is 2 and gives "SliderAutoModeSpeed". The button names below depend on
// ButtonID and the 2 in SetButton in the same way.
constexpr const char* kSliderNames[] = {"MainVolume", "TextBackgroundAlpha", "AutoModeSpeed"};
constexpr const char* kUserButtonNames[] = {"ChangeName", "Language"};
}  // namespace

void GameSettingsUI::RemapReferences(const Platform::ReferenceMap& map) {
    map.Remap(_title);
    map.Remap(_content);
    map.Remap(_textAnimation);
}

void GameSettingsUI::Awake() {
    LocalizeLabels(_title, _content.Get());
    if (auto* toggle = _textAnimation.Get())
        toggle->OnValueChanged().AddPersistentListener([this](bool on) { OnAnimationToggle(on); });
}

void GameSettingsUI::SetSlider(SliderID id, float value, std::function<void(float)> onCallback) {
    const std::string name = ControlName("Slider", kSliderNames, 3, static_cast<int>(id));
    Object* content = _content.Get();
    if (content == nullptr) return;
    // The loop does not stop at the first match: a slider of that name is set and bound in each
    // row that has one.
    for (Object* row : content->Children()) {
        Object* child = DirectChild(row, name);
        auto* slider = child != nullptr ? child->GetComponent<Platform::UI::Slider>() : nullptr;
        if (slider == nullptr) continue;
        slider->SetValue(value);  // the listeners bound so far hear of a change
        slider->OnValueChanged().RemoveAllListeners();
        slider->OnValueChanged().AddListener([onCallback](float v) {
            // A copy is run because the callback may call SetSlider again, which removes this
            // listener while it is still running.
            const auto run = onCallback;
            if (run) run(v);
        });
    }
}

void GameSettingsUI::SetTextAnimation(bool value, std::function<void(bool)> onCallback) {
    // With the callback cleared, a change event raised by SetIsOn finds nothing to run, so a value
    // set by code is not reported back as the user's choice.
    onTextAnimation_ = nullptr;
    if (auto* toggle = _textAnimation.Get()) toggle->SetIsOn(value);
    onTextAnimation_ = std::move(onCallback);
}

void GameSettingsUI::OnAnimationToggle(bool value) {
    if (!GetObject().ActiveInHierarchy() || !onTextAnimation_) return;
    // The callback may itself call SetTextAnimation, which clears the member; the copy outlives
    // that.
    const auto run = onTextAnimation_;
    run(value);
}

void UserSettingsUI::RemapReferences(const Platform::ReferenceMap& map) {
    map.Remap(_title);
    map.Remap(_userID);
    map.Remap(_content);
    map.Remap(_popup);
}

void UserSettingsUI::Awake() {
    LocalizeLabels(_title, _content.Get());
    ShowUserId();
}

void UserSettingsUI::ShowUserId() {
    if (auto* t = _userID.Get())
        t->SetText(FormatComposite(I18NString::Translate(kUserIdKey), {rawUserId_.value_or("")}));
}

void UserSettingsUI::SetUserID(const std::optional<std::string>& id) {
    rawUserId_ = id;
    ShowUserId();
}

void UserSettingsUI::SetButton(ButtonID id, Action onCallback) {
    SetNamedButton(GetObject(), _content.Get(), ControlName("Btn", kUserButtonNames, 2, static_cast<int>(id)),
                   std::move(onCallback));
}

void UserSettingsUI::OnProfile() {
    // The notice says the id was copied: without an id, or when the copy failed, it stays away.
    if (!rawUserId_ || rawUserId_->empty() || !clipboard_ || !clipboard_->SetText(*rawUserId_)) {
        GetWorld().Log().Warning("The user id could not be copied");
        return;
    }
    popupTime_ = 1.5f;
    if (auto* p = _popup.Get()) p->SetActive(true);
}

void UserSettingsUI::Update() {
    if (popupTime_ <= 0.0f) return;
    popupTime_ -= GetWorld().DeltaTime();
    // The notice tells of the tap just made: a modal opened over the screen ends it, so that it
    // neither stays behind the modal nor comes back when the modal closes.
    const MenuUI* menu = GetComponentInParent<MenuUI>();
    if (menu != nullptr && menu->_modal && menu->_modal->HasOpenModals()) popupTime_ = 0.0f;
    Object* popup = _popup.Get();
    if (popup == nullptr) return;
    if (popupTime_ <= 0.0f) popup->SetActive(false);
    // The seconds left serve as the alpha: it starts near 1.5 and drops below 1 only in the last
    // second, so with 0.25 s left it is 0.25.
    const float alpha = popupTime_;
    if (auto* image = popup->GetComponent<Platform::UI::Image>()) SetAlpha(*image, alpha);
    if (auto* text = FirstActiveText(*popup)) SetAlpha(*text, alpha);
}

void GeneralSettingsUI::RemapReferences(const Platform::ReferenceMap& map) {
    // The base call covers the inherited handles; without it a copy would keep pointing at the
    // original's title, id text, content and popup.
    UserSettingsUI::RemapReferences(map);
    map.Remap(_gameSettings);
}

void GeneralSettingsUI::SetSlider(GameSettingsUI::SliderID id, float value, std::function<void(float)> onCallback) {
    if (auto* g = _gameSettings.Get()) g->SetSlider(id, value, std::move(onCallback));
}

void GeneralSettingsUI::SetTextAnimation(bool value, std::function<void(bool)> onCallback) {
    if (auto* g = _gameSettings.Get()) g->SetTextAnimation(value, std::move(onCallback));
}

}  // namespace Taleweave::Player::UI
