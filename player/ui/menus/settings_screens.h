#pragma once
// The settings screens: GameSettingsUI (volume, text-background and auto-speed sliders and the
// text-animation toggle), UserSettingsUI (the user id, copied on request, and the name and
// language buttons) and GeneralSettingsUI (a user-settings screen with an embedded game-settings
// panel). They keep no settings: values come in with callbacks, and changes go straight back.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "player/ui/menus/menu_types.h"

namespace Taleweave::Player::UI {

class GameSettingsUI final : public Platform::Cloneable<GameSettingsUI> {
public:
    enum class SliderID : int { MainVolume = 0, TextBackgroundAlpha = 1, AutoModeSpeed = 2 };

    Platform::Handle<Platform::UI::Text> _title;
    Platform::Handle<Platform::Object> _content;
    Platform::Handle<Platform::UI::Toggle> _textAnimation;  // may be missing

    void SetVisible(bool visible) { GetObject().SetActive(visible); }
    void SetSlider(SliderID id, float value, std::function<void(float)> onCallback);
    void SetTextAnimation(bool value, std::function<void(bool)> onCallback);
    void OnAnimationToggle(bool value);

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void Awake() override;

private:
    std::function<void(bool)> onTextAnimation_;
};

class UserSettingsUI : public Platform::Cloneable<UserSettingsUI> {
public:
    enum class ButtonID : int { ChangeName = 0, Language = 1 };

    // `clipboard`: where OnProfile copies the id (none: the copy is refused with a warning).
    explicit UserSettingsUI(std::shared_ptr<IClipboard> clipboard) : clipboard_(std::move(clipboard)) {}

    Platform::Handle<Platform::UI::Text> _title;
    Platform::Handle<Platform::UI::Text> _userID;
    Platform::Handle<Platform::Object> _content;
    Platform::Handle<Platform::Object> _popup;

    // The id's text in the language table ("UserID: {0}"), the id in its "{0}".
    static constexpr const char* kUserIdKey = "SETTINGS_USER_ID";

    void SetVisible(bool visible) { GetObject().SetActive(visible); }
    void SetUserID(const std::optional<std::string>& id);
    void SetButton(ButtonID id, Action onCallback);
    void OnProfile();
    float PopupTime() const { return popupTime_; }

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void Awake() override;
    void Update() override;

private:
    void ShowUserId();

    std::shared_ptr<IClipboard> clipboard_;
    std::optional<std::string> rawUserId_;
    float popupTime_ = 0.0f;
};

class GeneralSettingsUI final : public Platform::Cloneable<GeneralSettingsUI, UserSettingsUI> {
public:
    using Cloneable::Cloneable;

    Platform::Handle<GameSettingsUI> _gameSettings;

    void SetSlider(GameSettingsUI::SliderID id, float value, std::function<void(float)> onCallback);
    void SetTextAnimation(bool value, std::function<void(bool)> onCallback);

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
};

}  // namespace Taleweave::Player::UI
