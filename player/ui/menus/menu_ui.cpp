/*
 * Switches the menu layer from screen to screen and passes the app's data on to the screens. A
 * Show method names the screen for crash reports, lets HideScreens clear the menu root, makes its
 * own screen visible and then sets returnToMainMenu_, which OnCloseBtn reads to choose between the
 * main menu and closing. The two counter flags are the other state kept here; HideScreens puts
 * them back on the shop header at each screen change. The setters hold no copy of what they
 * forward.
 */
#include "player/ui/menus/menu_ui.h"

#include "platform/core/world.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"
#include "player/ui/crash_report_metadata.h"
#include "player/ui/i18n_string.h"
#include "player/ui/interface_services.h"
#include "player/ui/menus/screen_support.h"

namespace Taleweave::Player::UI {

using Platform::Object;

namespace {
// Indexed by the value of MainMenuUI::ButtonID, so the order must match that enum: Shop is 2 and
// picks "Shop", for the control BtnShop. A new button needs an entry here and a higher count in
// ButtonName.
constexpr const char* kButtonNames[] = {"Restart",     "Seasons",  "Shop",    "Profile",   "Settings", "Minigame",
                                        "MoreStories", "Facebook", "Twitter", "Instagram", "VKGroup"};
// The slot belongs to the current InterfaceServices, so Instance answers for whichever services
// are current at the call.
Platform::Handle<MenuUI>& InstanceSlot() { return InterfaceServices::Current().menu; }
}  // namespace

std::string MainMenuUI::ButtonName(ButtonID id) { return ControlName("Btn", kButtonNames, 11, static_cast<int>(id)); }

void MainMenuUI::Awake() {
    Object* content = _content.Get();
    if (content == nullptr) return;
    for (Object* child : content->Children()) {
        Platform::UI::Text* label = FirstActiveText(*child);
        // An underscore marks the label's text as a translation key, such as MENU_SHOP. A label
        // without one keeps the text it has.
        if (label != nullptr && label->GetText().find('_') != std::string::npos) I18NString::Register(label);
    }
}

void MainMenuUI::SetButton(ButtonID id, Action onCallback, bool badge) {
    // Read before the move below, after which onCallback no longer tells whether an action was
    // given. Without an action the badge is left untouched.
    const bool bound = static_cast<bool>(onCallback);
    Object* child = SetNamedButton(GetObject(), _content.Get(), ButtonName(id), std::move(onCallback));
    if (child == nullptr || !bound) return;
    if (Object* b = DirectChild(child, "Badge")) b->SetActive(badge);
}

MenuUI* MenuUI::Instance() { return InstanceSlot().Get(); }

// A new handle field must be added to this list, or it will not pass through the map. _modal is a
// shared pointer bound by the app and takes no part.
void MenuUI::RemapReferences(const Platform::ReferenceMap& map) {
    map.Remap(_menuRoot);
    map.Remap(_mainMenu);
    map.Remap(_shop);
    map.Remap(_gameSettings);
    map.Remap(_userSettings);
    map.Remap(_generalSettings);
    map.Remap(_seasonSelection);
    map.Remap(_fade);
    map.Remap(_buttons);
    map.Remap(_shopHeader);
    map.Remap(_videoBtn);
}

void MenuUI::Awake() { InstanceSlot() = Platform::Handle<MenuUI>(this); }

void MenuUI::Update() {
    auto* events = Platform::UI::EventSystem::Current(GetWorld());
    if (events == nullptr || !events->BackPressed()) return;
    // One press does one thing: the return after closing a modal keeps the same press from also
    // closing the screen beneath it.
    if (_modal && _modal->HasOpenModals()) {
        _modal->CloseTopmost();
        return;
    }
    OnCloseBtn();
}

// With opening true this clears the way for the next screen and runs OnOpen, also when one screen
// merely replaces another. With false it closes the layer, and OnClose runs only if IsOpen held.
void MenuUI::HideScreens(bool opening) {
    if (opening) {
        // The action is copied before the call, so a callback that assigns a new OnOpen does not
        // replace the function being run.
        const Action open = OnOpen;
        if (open) open();
    } else {
        CrashReportMetadata::SetUI("");
        // Must be asked before the children are switched off below, because IsOpen reads the
        // visibility of the screens.
        if (IsOpen()) {
            const Action close = OnClose;
            if (close) close();
        }
    }
    if (Object* root = _menuRoot.Get()) {
        for (Object* child : root->Children()) child->SetActive(false);
    }
    // Comes after the loop, which would otherwise switch the fade off again if it lies under the
    // menu root.
    if (Object* fade = _fade.Get()) fade->SetActive(opening);
    if (auto* header = _shopHeader.Get()) {
        header->SetRubiesVisible(rubyCounterShown_);
        header->SetTicketsVisible(ticketCounterShown_);
    }
}

// The settings screens are not tested by name, since their Show methods set returnToMainMenu_,
// which answers first.
bool MenuUI::IsOpen() const {
    if (returnToMainMenu_) return true;
    if (auto* shop = _shop.Get(); shop != nullptr && shop->IsVisible()) return true;
    if (auto* main = _mainMenu.Get(); main != nullptr && main->IsVisible()) return true;
    // A season selection without its close button does not count as open when it stands on its
    // own: the reader has to choose, so the back key leaves it in place.
    if (auto* seasons = _seasonSelection.Get();
        seasons != nullptr && seasons->IsVisible() && seasons->IsCloseButtonVisible()) {
        return true;
    }
    return false;
}

void MenuUI::ShowMainMenu() {
    CrashReportMetadata::SetUI("mm");
    HideScreens(true);
    if (auto* m = _mainMenu.Get()) m->SetVisible(true);
    returnToMainMenu_ = false;
    // The main menu shows both balances, wherever it was opened from: each counter takes the
    // reader to its tab of the shop. The next screen change sets them back to the flags.
    if (auto* header = _shopHeader.Get()) {
        header->SetVisible(true);
        header->SetRubiesVisible(true);
        header->SetTicketsVisible(true);
    }
}

void MenuUI::ShowSeasons(bool closable) {
    CrashReportMetadata::SetUI("ss");
    // Read before HideScreens, which switches the main menu off and would make this false.
    const bool fromMain = _mainMenu.Get() != nullptr && _mainMenu->IsVisible();
    HideScreens(true);
    if (auto* s = _seasonSelection.Get()) s->SetVisible(true);
    returnToMainMenu_ = fromMain;
    if (auto* s = _seasonSelection.Get()) {
        s->SetBackButtonVisible(fromMain);
        s->SetCloseButtonVisible(closable);
    }
}

void MenuUI::ShowGameSettings() {
    CrashReportMetadata::SetUI("gs");
    HideScreens(true);
    if (auto* s = _gameSettings.Get()) s->SetVisible(true);
    // Settings lead back to the main menu wherever they were opened from, unlike the seasons and
    // the shop, which go by fromMain.
    returnToMainMenu_ = true;
}

void MenuUI::ShowUserSettings() {
    CrashReportMetadata::SetUI("us");
    HideScreens(true);
    if (auto* s = _userSettings.Get()) s->SetVisible(true);
    returnToMainMenu_ = true;
}

void MenuUI::ShowGeneralSettings() {
    CrashReportMetadata::SetUI("gns");
    HideScreens(true);
    if (auto* s = _generalSettings.Get()) s->SetVisible(true);
    returnToMainMenu_ = true;
}

void MenuUI::ShowShop(ShopTab tab) {
    CrashReportMetadata::SetUI("sh");
    auto* shop = _shop.Get();
    // An open shop only changes its tab and keeps returnToMainMenu_. Going on would find the main
    // menu hidden and lose the way back: main menu, shop, then a tap for the tickets tab still
    // returns to the main menu.
    if (shop != nullptr && shop->IsVisible()) {
        shop->SelectTab(tab);
        return;
    }
    const bool fromMain = _mainMenu.Get() != nullptr && _mainMenu->IsVisible();
    HideScreens(true);
    if (auto* header = _shopHeader.Get()) header->SetVisible(true);
    if (shop != nullptr) {
        shop->SetVisible(true);
        shop->SelectTab(tab);
    }
    returnToMainMenu_ = fromMain;
}

void MenuUI::ShowButtons(bool visible) {
    if (Object* b = _buttons.Get()) b->SetActive(visible);
}

// If the header is missing the count is dropped, not kept for later. The same holds for the other
// setters that forward to a screen.
void MenuUI::SetRubies(int32_t count) {
    if (auto* h = _shopHeader.Get()) h->SetRubies(count);
}
void MenuUI::SetTickets(int32_t count) {
    if (auto* h = _shopHeader.Get()) h->SetTickets(count);
}
void MenuUI::SetFreeTicketTimer(int32_t seconds) {
    if (auto* h = _shopHeader.Get()) h->SetFreeTicketTimer(seconds);
}

void MenuUI::UpdateHeaderVisible() {
    auto* header = _shopHeader.Get();
    if (header == nullptr) return;
    const bool shopVisible = _shop.Get() != nullptr && _shop->IsVisible();
    header->SetVisible(shopVisible || rubyCounterShown_ || ticketCounterShown_);
}

void MenuUI::ShowRubyCounter(bool shown) {
    // The flag is stored first because UpdateHeaderVisible reads it. Turning the rubies off still
    // leaves the header up while the shop is visible or the ticket counter is on.
    rubyCounterShown_ = shown;
    UpdateHeaderVisible();
    if (auto* h = _shopHeader.Get()) h->SetRubiesVisible(shown);
}

void MenuUI::ShowTicketCounter(bool shown) {
    ticketCounterShown_ = shown;
    UpdateHeaderVisible();
    if (auto* h = _shopHeader.Get()) h->SetTicketsVisible(shown);
}

void MenuUI::EnableVideoButton(Action onPressed) {
    if (auto* v = _videoBtn.Get()) {
        v->SetShown(true);
        v->_onClick = std::move(onPressed);
    }
}

void MenuUI::SetVideoTimer(int32_t seconds) {
    if (auto* v = _videoBtn.Get()) v->SetTimer(seconds);
}

void MenuUI::SetSeasons(const std::optional<std::vector<SeasonInfo>>& seasons) {
    if (auto* s = _seasonSelection.Get()) s->SetSeasons(seasons);
}
void MenuUI::SetCurrentSeason(const std::optional<std::string>& id) {
    if (auto* s = _seasonSelection.Get()) s->SetCurrentSeason(id);
}
void MenuUI::SetShopProducts(std::optional<std::vector<ProductInfo>> products, Action onEarnPoints) {
    if (auto* s = _shop.Get()) {
        s->SetProducts(std::move(products));
        s->SetEarnPointsAction(std::move(onEarnPoints));
    }
}
void MenuUI::SetPoints(int32_t points) {
    if (auto* s = _shop.Get()) s->SetPoints(points);
}
void MenuUI::SetMainMenuButton(MainMenuUI::ButtonID id, Action onCallback, bool badge) {
    if (auto* m = _mainMenu.Get()) m->SetButton(id, std::move(onCallback), badge);
}
void MenuUI::SetSettingsButton(UserSettingsUI::ButtonID id, Action onCallback) {
    // Both screens carry these buttons, so the callback is copied to each; moving it into the
    // first would leave the second with an empty one. The slider and text animation setters below
    // do likewise.
    if (auto* u = _userSettings.Get()) u->SetButton(id, onCallback);
    if (auto* g = _generalSettings.Get()) g->SetButton(id, onCallback);
}
void MenuUI::SetUserID(const std::optional<std::string>& id) {
    if (auto* u = _userSettings.Get()) u->SetUserID(id);
    if (auto* g = _generalSettings.Get()) g->SetUserID(id);
}
void MenuUI::SetSettingsSlider(GameSettingsUI::SliderID id, float value, std::function<void(float)> onCallback) {
    if (auto* s = _gameSettings.Get()) s->SetSlider(id, value, onCallback);
    if (auto* g = _generalSettings.Get()) g->SetSlider(id, value, onCallback);
}
void MenuUI::SetSettingsTextAnimation(bool value, std::function<void(bool)> onCallback) {
    if (auto* s = _gameSettings.Get()) s->SetTextAnimation(value, onCallback);
    if (auto* g = _generalSettings.Get()) g->SetTextAnimation(value, onCallback);
}

void MenuUI::OnCloseBtn() {
    // Tested before IsOpen, which is also true while this flag is set and would close the layer in
    // place of going back.
    if (returnToMainMenu_) {
        ShowMainMenu();
    } else if (IsOpen()) {
        HideScreens(false);
    }
}

void MenuUI::OnCloseAllBtn() {
    if (IsOpen()) HideScreens(false);
}

}  // namespace Taleweave::Player::UI
