#pragma once
// MenuUI: the root of the menu layer. It shows one screen at a time (main menu, season
// selection, shop, game, user or general settings), decides where the back key and the close
// buttons lead, handles the back key once per frame (the topmost modal first), records the open
// screen in the crash-report metadata ("ui") and forwards data to the screens and the shop
// header. MainMenuUI: the main menu's buttons found by name, each bound or hidden, with a badge.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "player/ui/menus/countdown_label.h"
#include "player/ui/menus/menu_types.h"
#include "player/ui/menus/season_selection.h"
#include "player/ui/menus/settings_screens.h"
#include "player/ui/menus/shop.h"

namespace Taleweave::Player::UI {

class MainMenuUI final : public Platform::Cloneable<MainMenuUI> {
public:
    enum class ButtonID : int {
        Restart = 0,
        Seasons = 1,
        Shop = 2,
        Profile = 3,
        Settings = 4,
        Minigame = 5,
        MoreStories = 6,
        Facebook = 7,
        Twitter = 8,
        Instagram = 9,
        VKGroup = 10,
    };
    static std::string ButtonName(ButtonID id);

    Platform::Handle<Platform::Object> _content;

    void SetButton(ButtonID id, Action onCallback, bool badge);
    void SetVisible(bool visible) { GetObject().SetActive(visible); }
    bool IsVisible() const { return GetObject().ActiveSelf(); }

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override { map.Remap(_content); }
    void Awake() override;
};

class MenuUI final : public Platform::Cloneable<MenuUI> {
public:
    Platform::Handle<Platform::Object> _menuRoot;
    Platform::Handle<MainMenuUI> _mainMenu;
    Platform::Handle<ShopUI> _shop;
    Platform::Handle<GameSettingsUI> _gameSettings;
    Platform::Handle<UserSettingsUI> _userSettings;
    Platform::Handle<GeneralSettingsUI> _generalSettings;
    Platform::Handle<SeasonSelectionUI> _seasonSelection;
    std::shared_ptr<IMenuModalHost> _modal;  // bound by the app to the menu's modal host
    Platform::Handle<Platform::Object> _fade;
    Platform::Handle<Platform::Object> _buttons;
    Platform::Handle<ShopHeaderUI> _shopHeader;
    Platform::Handle<VideoAdsBtnUI> _videoBtn;
    Action OnOpen;
    Action OnClose;

    // The running story's menu root made last (null once it is destroyed).
    static MenuUI* Instance();

    void ShowMainMenu();
    void ShowSeasons(bool closable);
    void ShowGameSettings();
    void ShowUserSettings();
    void ShowGeneralSettings();
    void ShowShop(ShopTab tab);
    void Hide() { HideScreens(false); }
    bool IsOpen() const;
    void SetLayerVisible(bool visible) { GetObject().SetActive(visible); }
    void ShowButtons(bool visible);

    void SetRubies(int32_t count);
    void SetTickets(int32_t count);
    void SetFreeTicketTimer(int32_t seconds);
    void ShowRubyCounter(bool shown);
    void ShowTicketCounter(bool shown);
    bool RubyCounterShown() const { return rubyCounterShown_; }
    bool TicketCounterShown() const { return ticketCounterShown_; }
    void EnableVideoButton(Action onPressed);
    void SetVideoTimer(int32_t seconds);

    void SetSeasons(const std::optional<std::vector<SeasonInfo>>& seasons);
    void SetCurrentSeason(const std::optional<std::string>& id);
    void SetShopProducts(std::optional<std::vector<ProductInfo>> products, Action onEarnPoints);
    void SetPoints(int32_t points);
    void SetMainMenuButton(MainMenuUI::ButtonID id, Action onCallback, bool badge);
    void SetSettingsButton(UserSettingsUI::ButtonID id, Action onCallback);
    void SetUserID(const std::optional<std::string>& id);
    void SetSettingsSlider(GameSettingsUI::SliderID id, float value, std::function<void(float)> onCallback);
    void SetSettingsTextAnimation(bool value, std::function<void(bool)> onCallback);

    // Handlers of the scene's buttons.
    void OnCloseBtn();
    void OnCloseAllBtn();
    void OnHomeBtn() { ShowMainMenu(); }
    void OnShopRuby() { ShowShop(ShopTab::Rubies); }
    void OnShopTicket() { ShowShop(ShopTab::Tickets); }

    bool ReturnToMainMenu() const { return returnToMainMenu_; }

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void Awake() override;
    void Update() override;

private:
    void HideScreens(bool opening);
    void UpdateHeaderVisible();

    bool returnToMainMenu_ = false;
    bool rubyCounterShown_ = false;
    bool ticketCounterShown_ = false;
};

}  // namespace Taleweave::Player::UI
