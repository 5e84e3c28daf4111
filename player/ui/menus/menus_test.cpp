// The menu screens, the loading layer and their helpers, driven headless.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/render/shader.h"
#include "platform/ui/ui_builder.h"
#include "player/engine/story_context.h"
#include "player/ui/interface_services.h"
#include "player/ui/menus/menu_text.h"
#include "player/ui/menus/rounded_corners.h"
#include "player/ui/menus/testing/menu_fixture.h"

namespace Taleweave::Player::UI {
namespace {

using Platform::Object;
using Testing::MenuFixture;

TEST(MenuText, DataSizesRoundTiesToEvenInTheInvariantCulture) {
    struct Case {
        int32_t d, t;
        const char* text;
    };
    const Case cases[] = {{1536, 10240, "1.5MB / 10MB"},   {0, 512, "0MB / 0.5MB"},
                          {1152, 1408, "1.12MB / 1.38MB"}, {256, 1, "0.25MB / 0MB"},
                          {10, 1034, "0.01MB / 1.01MB"},   {1048576, 2097152, "1024MB / 2048MB"}};
    for (const Case& c : cases) EXPECT_EQ(FormatDataSize(c.d, c.t), c.text) << c.d << " " << c.t;
}

TEST(MenuText, CountdownsAndCompositeFormats) {
    EXPECT_EQ(FormatCountdown(3), "00:00:03");
    EXPECT_EQ(FormatCountdown(3725), "01:02:05");
    EXPECT_EQ(FormatCountdown(90000), "01:00:00");
    EXPECT_EQ(FormatCountdown(-2), "00:00:00");
    EXPECT_EQ(FormatComposite("{0} rubies", {"5"}), "5 rubies");
    // Malformed items from a server table stay as they are instead of failing.
    EXPECT_EQ(FormatComposite("{1} {0} {x} {0:D2} {{0}} {", {"a"}), "{1} a {x} {0:D2} {0} {");
    EXPECT_EQ(ToNoBreakSpaces("a b"),
              "a\xC2\xA0"
              "b");
}

class ScreensTest : public MenuFixture {};

TEST_F(ScreensTest, CountdownFollowsTheClockAndRunsItsActionOnce) {
    CountdownLabelUI& counter = *menu_->_shopHeader->_counter;
    menu_->_shopHeader->SetVisible(true);
    driver_.Step();
    int expired = 0;
    counter._onExpired = [&] { ++expired; };
    counter.SetTimer(3);
    Platform::UI::Text& text = *counter._text;
    EXPECT_TRUE(text.GetObject().ActiveSelf());
    EXPECT_EQ(text.GetText(), "00:00:03");
    Advance(0.5, 2);
    EXPECT_EQ(text.GetText(), "00:00:02");
    Advance(0.5, 4);
    EXPECT_EQ(text.GetText(), "00:00:00");
    EXPECT_EQ(expired, 0);
    Advance(0.5, 3);
    EXPECT_FALSE(text.GetObject().ActiveSelf());
    EXPECT_EQ(expired, 1);
    counter.SetTimer(3725);
    EXPECT_EQ(text.GetText(), "01:02:05");
    counter.SetTimer(90000);
    EXPECT_EQ(text.GetText(), "01:00:00");
    // Hidden for ten seconds of a one-minute countdown: it resumes from the clock.
    counter.SetTimer(60);
    menu_->_shopHeader->SetVisible(false);
    clock_->Advance(10);
    menu_->_shopHeader->SetVisible(true);
    EXPECT_EQ(text.GetText(), "00:00:50");

    // A countdown is made with its clock, or not at all.
    Object& bare = world_.CreateObject("bare");
    EXPECT_THAT([&] { bare.AddComponent<CountdownLabelUI>(nullptr); },
                ::testing::ThrowsMessage<std::invalid_argument>(::testing::HasSubstr("clock")));
    EXPECT_EQ(bare.GetComponent<CountdownLabelUI>(), nullptr);
}

TEST_F(ScreensTest, VideoButtonAcceptsPressesOnlyWhenItsTimeIsUp) {
    VideoAdsBtnUI& video = *menu_->_videoBtn;
    int presses = 0;
    // Before any time is known presses are ignored.
    menu_->EnableVideoButton([&] { ++presses; });
    video.OnPressed();
    EXPECT_EQ(presses, 0);
    video.SetTimer(0);
    EXPECT_TRUE(video._on->ActiveSelf());
    EXPECT_FALSE(video._off->ActiveSelf());
    video.OnPressed();
    EXPECT_EQ(presses, 1);
    video.SetTimer(60);
    EXPECT_FALSE(video._on->ActiveSelf());
    EXPECT_TRUE(video._off->ActiveSelf());
    video.OnPressed();
    EXPECT_EQ(presses, 1);
    // Hidden across the end: no routine ran to the end, yet the press reads the clock.
    video.SetShown(false);
    clock_->Advance(61);
    video.SetShown(true);
    driver_.Step();
    EXPECT_FALSE(video._on->ActiveSelf());
    video.OnPressed();
    EXPECT_EQ(presses, 2);
}

std::vector<SeasonInfo> Seasons(int n, std::vector<std::string>* taps) {
    std::vector<SeasonInfo> list;
    for (int i = 0; i < n; ++i) {
        const std::string id = "ep" + std::to_string(i + 1);
        list.push_back(
            {id, i == 1 ? "" : "Season " + std::to_string(i + 1), nullptr, [taps, id] { taps->push_back(id); }});
    }
    return list;
}

TEST_F(ScreensTest, SeasonTilesSitInTheContainerOrTheScrollViewAndKeepTheMark) {
    SeasonSelectionUI& seasons = *menu_->_seasonSelection;
    std::vector<std::string> taps;
    seasons.SetCurrentSeason(std::string("ep2"));  // before any list
    seasons.SetSeasons(Seasons(3, &taps));
    ASSERT_EQ(seasons.Tiles().size(), 3u);
    EXPECT_EQ(seasons._content->ChildCount(), 3u);
    EXPECT_FALSE(seasons._scroll->GetObject().ActiveSelf());
    EXPECT_FALSE(seasons.Tiles()[0]->Selected());
    EXPECT_TRUE(seasons.Tiles()[1]->Selected());
    EXPECT_FALSE(seasons.Tiles()[1]->_titleRect->ActiveSelf());  // empty title: no title area
    EXPECT_EQ(seasons.Tiles()[0]->_title->GetText(),
              "Season\xC2\xA0"
              "1");
    // The marked tile does nothing; another runs its callback once and does not move the mark.
    seasons.Tiles()[1]->OnClick();
    seasons.Tiles()[2]->OnClick();
    EXPECT_EQ(taps, std::vector<std::string>{"ep3"});
    EXPECT_TRUE(seasons.Tiles()[1]->Selected());

    menu_->ShowSeasons(true);
    seasons.SetSeasons(Seasons(4, &taps));
    EXPECT_EQ(seasons._content->ChildCount(), 0u);
    EXPECT_EQ(seasons._scroll->Content()->GetObject().ChildCount(), 4u);
    EXPECT_TRUE(seasons._scroll->GetObject().ActiveSelf());
    EXPECT_TRUE(seasons.Tiles()[1]->Selected());
    seasons._scroll->SetVerticalNormalizedPosition(0.0f);
    seasons.SetSeasons(Seasons(5, &taps));
    driver_.Step();
    EXPECT_FLOAT_EQ(seasons._scroll->VerticalNormalizedPosition(), 1.0f);
    // The template lives on under the prototype root.
    ASSERT_TRUE(seasons._item);
    EXPECT_EQ(seasons._item->GetObject().Parent()->Name(), "prototype root");

    seasons.SetSeasons(std::nullopt);
    EXPECT_TRUE(seasons.Tiles().empty());
    EXPECT_EQ(seasons._scroll->Content()->GetObject().ChildCount(), 0u);
}

std::vector<ProductInfo> Products(std::vector<std::string>* taps) {
    const auto p = [taps](ShopTab tab, CurrencyKind kind, std::string price, int amount, bool hot) {
        return ProductInfo{tab, kind, price, amount, hot, [taps, price] { taps->push_back(price); }};
    };
    return {p(ShopTab::Rubies, CurrencyKind::Ruby, "A", 1, false),
            p(ShopTab::Rubies, CurrencyKind::Ruby, "B", 2, true),
            p(ShopTab::Rubies, CurrencyKind::Ruby, "C", 3, false),
            p(ShopTab::Rubies, CurrencyKind::Ruby, "D", 4, true),
            p(ShopTab::Rubies, CurrencyKind::Ruby, "E", 5, false),
            p(ShopTab::Tickets, CurrencyKind::Ticket, "T1", 1, false),
            p(ShopTab::Tickets, CurrencyKind::Ticket, "T2", 3, false),
            p(ShopTab::Exchange, CurrencyKind::Ruby, "10 pt", 1, false),
            p(ShopTab::Exchange, CurrencyKind::Ticket, "2 ruby", 1, false)};
}

TEST_F(ScreensTest, ShopBuildsTabsWithHotDealsIconsPanelsAndHeaderBoxes) {
    ShopUI& shop = *menu_->_shop;
    ShopHeaderUI& header = *menu_->_shopHeader;
    std::vector<std::string> taps;
    std::vector<std::shared_ptr<Platform::Sprite>> icons;
    for (int i = 0; i < 3; ++i) icons.push_back(Testing::TestSprite(i + 1));
    shop._rubyIcons = icons;
    shop._ticketIcons = {};  // an empty list shows no icon
    shop.SetProducts(Products(&taps));
    // Asked for the tickets tab before the shop ever started.
    menu_->ShowShop(ShopTab::Tickets);
    driver_.Step(2);
    EXPECT_EQ(shop.CurrentTab(), ShopTab::Tickets);
    EXPECT_TRUE(shop._ticketsTab->IsOn());
    EXPECT_FALSE(header._rubyRect->ActiveSelf());
    EXPECT_TRUE(header._ticketRect->ActiveSelf());
    ASSERT_EQ(shop.Tiles().size(), 2u);
    EXPECT_TRUE(shop._ticketHotDeal->GetObject().ActiveSelf());  // no hot flag: the first one
    EXPECT_EQ(shop._ticketHotDeal->_price->GetText(), "T1");
    EXPECT_EQ(shop.Tiles()[0]->_icon->GetSprite(), nullptr);
    // Amounts as the language counts them: one ticket, three tickets.
    EXPECT_EQ(shop.Tiles()[0]->_info->GetText(), "1 ticket");
    EXPECT_EQ(shop.Tiles()[1]->_info->GetText(), "3 tickets");
    EXPECT_EQ(shop._ticketHotDeal->_title->GetText(), "1 ticket");

    menu_->ShowShop(ShopTab::Rubies);
    const auto tiles = shop.Tiles();
    ASSERT_EQ(tiles.size(), 5u);
    const char* prices[] = {"A", "B", "C", "D", "E"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(tiles[i]->_price->GetText(), prices[i]);
        EXPECT_EQ(tiles[i]->_icon->GetSprite(), icons[std::min<size_t>(i, 2)]) << i;
    }
    EXPECT_EQ(tiles[0]->_info->GetText(), "1 ruby");
    EXPECT_EQ(tiles[3]->_info->GetText(), "4 rubies");
    EXPECT_TRUE(shop._rubyHotDeal->GetObject().ActiveSelf());
    EXPECT_FALSE(shop._ticketHotDeal->GetObject().ActiveSelf());
    EXPECT_EQ(shop._rubyHotDeal->_price->GetText(), "D");
    EXPECT_EQ(shop._rubyHotDeal->_title->GetText(), "4 rubies");
    EXPECT_FALSE(shop._earnPoints->GetObject().ActiveSelf());
    EXPECT_TRUE(header._rubyRect->ActiveSelf());
    EXPECT_FALSE(header._ticketRect->ActiveSelf());
    ASSERT_TRUE(driver_.Click("MenuCanvas/Menu/Screens/Shop/HotDealRuby")) << driver_.LastError();
    EXPECT_EQ(taps, std::vector<std::string>{"D"});

    menu_->ShowShop(ShopTab::Exchange);
    ASSERT_EQ(shop.Tiles().size(), 2u);
    EXPECT_EQ(shop.Tiles()[0]->GetObject().Name(), "RubyExchangeItem");
    EXPECT_EQ(shop.Tiles()[1]->GetObject().Name(), "TicketExchangeItem");
    EXPECT_TRUE(shop._earnPoints->GetObject().ActiveSelf());
    EXPECT_FALSE(shop._rubyHotDeal->GetObject().ActiveSelf());
    EXPECT_TRUE(header._rubyRect->ActiveSelf());
    EXPECT_TRUE(header._ticketRect->ActiveSelf());
    // New products rebuild the current tab, not the rubies tab.
    auto fewer = Products(&taps);
    fewer.pop_back();
    shop.SetProducts(fewer);
    EXPECT_EQ(shop.CurrentTab(), ShopTab::Exchange);
    EXPECT_EQ(shop.Tiles().size(), 1u);
}

TEST_F(ScreensTest, SettingsSlidersAndToggleBindToTheCallerOnly) {
    GameSettingsUI& game = *menu_->_gameSettings;
    std::vector<float> first;
    std::vector<float> second;
    menu_->ShowGameSettings();
    game.SetSlider(GameSettingsUI::SliderID::MainVolume, 0.3f, [&](float v) { first.push_back(v); });
    // A second binding: the first callback hears of the new value before it is replaced.
    game.SetSlider(GameSettingsUI::SliderID::MainVolume, 0.7f, [&](float v) { second.push_back(v); });
    EXPECT_EQ(first, std::vector<float>{0.7f});
    auto* slider = game._content->FindChild("RowVolume/SliderMainVolume")->GetComponent<Platform::UI::Slider>();
    slider->SetValue(0.2f);
    EXPECT_EQ(second, std::vector<float>{0.2f});
    int toggles = 0;
    game.SetTextAnimation(true, [&](bool) { ++toggles; });
    game.SetTextAnimation(false, [&](bool) { ++toggles; });
    EXPECT_EQ(toggles, 0);
    game._textAnimation->SetIsOn(true);
    EXPECT_EQ(toggles, 1);
    // The embedded panel reports nothing while its screen is hidden.
    GeneralSettingsUI& general = *menu_->_generalSettings;
    int generalToggles = 0;
    general.SetTextAnimation(false, [&](bool) { ++generalToggles; });
    general._gameSettings->_textAnimation->SetIsOn(true);
    EXPECT_EQ(generalToggles, 0);
}

TEST_F(ScreensTest, ProfileCopiesTheIdAndFadesTheNotice) {
    const std::shared_ptr<Testing::FakeClipboard>& clipboard = clipboard_;
    UserSettingsUI& user = *menu_->_userSettings;
    menu_->ShowUserSettings();
    user.SetUserID(std::nullopt);
    EXPECT_EQ(user._userID->GetText(), "UserID: ");
    user.SetUserID(std::string("u123"));
    EXPECT_EQ(user._userID->GetText(), "UserID: u123");
    // The words around the id are the language's.
    I18NString::SetI18N(std::map<std::string, std::string>{{"SETTINGS_USER_ID", "ユーザーID: {0}"}});
    user.SetUserID(std::string("u123"));
    EXPECT_EQ(user._userID->GetText(), "ユーザーID: u123");
    ASSERT_TRUE(driver_.Click("MenuCanvas/Menu/Screens/UserSettings/UserID")) << driver_.LastError();
    EXPECT_EQ(clipboard->texts, std::vector<std::string>{"u123"});
    EXPECT_TRUE(user._popup->ActiveSelf());
    driver_.Step(4, 0.25f);
    user.OnProfile();  // restarts at full time
    EXPECT_FLOAT_EQ(user.PopupTime(), 1.5f);
    driver_.Step(4, 0.25f);
    EXPECT_NEAR(user._popup->GetComponent<Platform::UI::Image>()->GetColor().a, 0.5f, 1e-4);
    driver_.Step(4, 0.25f);
    EXPECT_FALSE(user._popup->ActiveSelf());
    // A modal opened over the screen ends the notice at once, for good.
    user.OnProfile();
    driver_.Step(1, 0.25f);
    EXPECT_TRUE(user._popup->ActiveSelf());
    modal_->ShowMessage(std::nullopt, "Later", nullptr);
    driver_.Step(1, 0.25f);
    EXPECT_FALSE(user._popup->ActiveSelf());
    modal_->AnswerOK();
    driver_.Step(1, 0.25f);
    EXPECT_FALSE(user._popup->ActiveSelf());
    // Nothing copied, nothing said: a refused copy, no clipboard, no id.
    clipboard->refuse = true;
    user.OnProfile();
    EXPECT_FALSE(user._popup->ActiveSelf());
    // A screen made without a clipboard refuses it too.
    auto& unclipped = world_.CreateObject("no clipboard").AddComponent<UserSettingsUI>(nullptr);
    unclipped.SetUserID(std::string("u123"));
    unclipped.OnProfile();
    EXPECT_FLOAT_EQ(unclipped.PopupTime(), 0.0f);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "The user id could not be copied"), 2u);
    // A missing button is reported and nothing changes.
    user.SetButton(static_cast<UserSettingsUI::ButtonID>(7), [] {});
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "Button Btn7 not found"), 1u);
}

TEST_F(ScreensTest, MenuRootNavigationTable) {
    int opened = 0;
    int closed = 0;
    menu_->OnOpen = [&] { ++opened; };
    menu_->OnClose = [&] { ++closed; };
    struct Step {
        std::function<void()> open;
        const char* code;
        const char* action;  // "back", "closeAll", "home"
        const char* after;   // the screen visible afterwards, or "closed", or "same"
        int closes;          // OnClose calls
    };
    auto& main = *menu_->_mainMenu;
    auto& seasons = *menu_->_seasonSelection;
    const auto visibleScreen = [&]() -> std::string {
        for (Object* s : menu_->_menuRoot->Children()) {
            if (s->ActiveSelf()) return s->Name();
        }
        return "closed";
    };
    const std::vector<Step> steps = {
        {[&] { menu_->ShowMainMenu(); }, "mm", "back", "closed", 1},
        {[&] { menu_->ShowMainMenu(); }, "mm", "closeAll", "closed", 1},
        {[&] {
             menu_->ShowMainMenu();
             menu_->ShowSeasons(true);
         },
         "ss", "back", "MainMenu", 0},
        {[&] {
             menu_->ShowMainMenu();
             menu_->ShowSeasons(false);
         },
         "ss", "closeAll", "closed", 1},
        {[&] {
             menu_->Hide();
             menu_->ShowSeasons(true);
         },
         "ss", "back", "closed", 1},
        {[&] { menu_->ShowSeasons(false); }, "ss", "back", "Seasons", 0},
        {[&] { menu_->ShowSeasons(false); }, "ss", "closeAll", "Seasons", 0},
        {[&] {
             menu_->ShowMainMenu();
             menu_->ShowShop(ShopTab::Rubies);
         },
         "sh", "back", "MainMenu", 0},
        {[&] {
             menu_->ShowMainMenu();
             menu_->ShowShop(ShopTab::Rubies);
         },
         "sh", "closeAll", "closed", 1},
        {[&] {
             menu_->Hide();
             menu_->ShowSeasons(false);
             menu_->ShowShop(ShopTab::Tickets);
         },
         "sh", "back", "closed", 1},
        {[&] { menu_->ShowGameSettings(); }, "gs", "back", "MainMenu", 0},
        {[&] { menu_->ShowUserSettings(); }, "us", "closeAll", "closed", 1},
        {[&] { menu_->ShowGeneralSettings(); }, "gns", "home", "MainMenu", 0},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        // Start each row from a closed menu with the flag clear.
        menu_->ShowMainMenu();
        menu_->Hide();
        s.open();
        EXPECT_EQ(UiCode(), s.code) << "row " << i;
        closed = 0;
        const std::string action = s.action;
        if (action == "back") {
            driver_.PressKey(Platform::Key::kEscape);
        } else if (action == "closeAll") {
            menu_->OnCloseAllBtn();
        } else {
            menu_->OnHomeBtn();
        }
        EXPECT_EQ(visibleScreen(), s.after) << "row " << i;
        EXPECT_EQ(closed, s.closes) << "row " << i;
        if (std::string(s.after) == "closed") {
            EXPECT_EQ(UiCode(), "") << "row " << i;
        }
    }
    EXPECT_GT(opened, 0);
    (void)main;
    (void)seasons;

    // Seasons left for another screen no longer count as open once the menu is closed.
    menu_->ShowSeasons(true);
    menu_->ShowMainMenu();
    menu_->Hide();
    EXPECT_FALSE(menu_->IsOpen());
    closed = 0;
    driver_.PressKey(Platform::Key::kEscape);
    EXPECT_EQ(closed, 0);
    // Seasons without a close button while no menu is open do not count as open.
    menu_->ShowMainMenu();
    menu_->Hide();
    menu_->ShowSeasons(false);
    EXPECT_FALSE(menu_->IsOpen());
    // With the flag set and no screen visible, the back key opens the main menu.
    menu_->ShowGameSettings();
    menu_->Hide();
    EXPECT_TRUE(menu_->IsOpen());
    driver_.PressKey(Platform::Key::kEscape);
    EXPECT_TRUE(main.IsVisible());
    // Hide on a closed menu with the flag clear clears the code and reports nothing.
    menu_->Hide();
    closed = 0;
    menu_->Hide();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(UiCode(), "");
    // The back key with a modal open only cancels the modal.
    menu_->ShowMainMenu();
    bool answer = true;
    modal_->ShowConfirm(std::nullopt, "sure?", [&](bool ok) { answer = ok; });
    driver_.PressKey(Platform::Key::kEscape);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(main.IsVisible());
    // A hidden menu layer does not handle the back key.
    menu_->SetLayerVisible(false);
    driver_.PressKey(Platform::Key::kEscape);
    menu_->SetLayerVisible(true);
    EXPECT_TRUE(main.IsVisible());
}

TEST_F(ScreensTest, ShopWhileOpenOnlySwitchesTabAndHeaderCountersFollowTheFlags) {
    menu_->ShowMainMenu();
    menu_->ShowShop(ShopTab::Rubies);
    int opened = 0;
    menu_->OnOpen = [&] { ++opened; };
    reporter_->values.clear();
    menu_->ShowShop(ShopTab::Tickets);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(UiCode(), "sh");
    EXPECT_TRUE(menu_->ReturnToMainMenu());
    driver_.Step(2);
    EXPECT_EQ(menu_->_shop->CurrentTab(), ShopTab::Tickets);
    // The ruby counter switched off while the shop is open: the header stays.
    menu_->ShowRubyCounter(false);
    EXPECT_TRUE(menu_->_shopHeader->IsVisible());
    EXPECT_FALSE(menu_->_shopHeader->_rubyRect->ActiveSelf());
    menu_->Hide();
    menu_->ShowTicketCounter(true);
    EXPECT_TRUE(menu_->_shopHeader->IsVisible());
    EXPECT_TRUE(menu_->_shopHeader->_ticketRect->ActiveSelf());
}

// The main menu shows both balances wherever it was opened from, and each counter of the header
// (there, in the shop, or over the story) opens the shop on its own tab.
TEST_F(ScreensTest, TheHeadersCountersOpenTheShopOnTheirTabs) {
    constexpr const char* kRubyBox = "MenuCanvas/Menu/Header/RubyBox";
    constexpr const char* kTicketBox = "MenuCanvas/Menu/Header/TicketBox";
    ShopHeaderUI& header = *menu_->_shopHeader;
    ShopUI& shop = *menu_->_shop;
    menu_->ShowMainMenu();
    EXPECT_TRUE(header.IsVisible());
    EXPECT_TRUE(header._rubyRect->ActiveSelf());
    EXPECT_TRUE(header._ticketRect->ActiveSelf());
    driver_.Step();
    ASSERT_TRUE(driver_.Click(kTicketBox)) << driver_.LastError();
    driver_.Step(2);
    ASSERT_TRUE(shop.IsVisible());
    EXPECT_EQ(shop.CurrentTab(), ShopTab::Tickets);
    EXPECT_EQ(UiCode(), "sh");
    EXPECT_TRUE(menu_->ReturnToMainMenu());
    EXPECT_FALSE(header._rubyRect->ActiveSelf());
    // Back to the main menu, whose ruby counter leads to the rubies tab.
    menu_->OnCloseBtn();
    ASSERT_TRUE(menu_->_mainMenu->IsVisible());
    EXPECT_TRUE(header._rubyRect->ActiveSelf());
    driver_.Step();
    ASSERT_TRUE(driver_.Click(kRubyBox)) << driver_.LastError();
    driver_.Step(2);
    EXPECT_EQ(shop.CurrentTab(), ShopTab::Rubies);
    // Leaving the main menu sets the counters back to what the flow asked for.
    menu_->Hide();
    EXPECT_FALSE(header._rubyRect->ActiveSelf());
    EXPECT_FALSE(header._ticketRect->ActiveSelf());
    // A counter shown over the story (a priced choice) opens the shop, which then closes.
    menu_->ShowRubyCounter(true);
    driver_.Step();
    ASSERT_TRUE(driver_.Click(kRubyBox)) << driver_.LastError();
    driver_.Step(2);
    EXPECT_TRUE(shop.IsVisible());
    EXPECT_EQ(shop.CurrentTab(), ShopTab::Rubies);
    EXPECT_FALSE(menu_->ReturnToMainMenu());
    menu_->OnCloseBtn();
    EXPECT_FALSE(shop.IsVisible());
    EXPECT_FALSE(menu_->IsOpen());
}

TEST_F(ScreensTest, MainMenuButtonsBadgesAndMissingNames) {
    MainMenuUI& main = *menu_->_mainMenu;
    int a = 0;
    int b = 0;
    menu_->SetMainMenuButton(
        MainMenuUI::ButtonID::Minigame, [&] { ++a; }, true);
    menu_->SetMainMenuButton(
        MainMenuUI::ButtonID::Minigame, [&] { ++b; }, true);
    menu_->ShowMainMenu();
    driver_.Step();
    ASSERT_TRUE(driver_.Click("MenuCanvas/Menu/Screens/MainMenu/Content/BtnMinigame")) << driver_.LastError();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    Object* button = main._content->FindChild("BtnMinigame");
    EXPECT_TRUE(button->FindChild("Badge")->ActiveSelf());
    menu_->SetMainMenuButton(MainMenuUI::ButtonID::Minigame, nullptr, false);
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_TRUE(button->FindChild("Badge")->ActiveSelf());  // the badge keeps its state
    menu_->SetMainMenuButton(
        static_cast<MainMenuUI::ButtonID>(11), [] {}, false);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "Button Btn11 not found"), 1u);
}

TEST_F(ScreensTest, LoadingShowsTheHudOnlyWithoutTheScreen) {
    LoadingUI::SetVisible(false);  // recorded only: no instance has started yet
    LoadingUI& loading = Build::BuildLoading(world_, "2.3.4");
    auto modal = std::make_shared<Testing::FakeLoadingModalHost>();
    loading._modal = modal;
    driver_.Step(2);
    LoadingScreenUI& screen = *loading._loadingScreen;
    EXPECT_TRUE(screen.GetObject().ActiveSelf());  // up from the start whatever was asked
    EXPECT_EQ(screen._version->GetText(), "2.3.4");
    EXPECT_FALSE(screen._dataSize->GetObject().ActiveSelf());
    LoadingUI::SetHUDVisible(true);
    EXPECT_FALSE(loading._loadingHUD->ActiveSelf());
    LoadingUI::SetDataSize(1536, 10240);
    LoadingUI::SetProgress(0.15f);
    EXPECT_EQ(screen._dataSize->GetText(), "1.5MB / 10MB");
    EXPECT_FLOAT_EQ(screen._progressBar->Value(), 0.15f);
    LoadingUI::SetVisible(true);  // again: nothing is reset
    EXPECT_TRUE(screen._dataSize->GetObject().ActiveSelf());
    LoadingUI::SetVisible(false);
    EXPECT_TRUE(loading._loadingHUD->ActiveSelf());
    LoadingUI::SetVisible(true);
    EXPECT_FALSE(screen._dataSize->GetObject().ActiveSelf());
    EXPECT_FALSE(screen._progressBar->GetObject().ActiveSelf());
    LoadingUI::SetVersion(std::string());
    EXPECT_FALSE(screen._version->GetObject().ActiveSelf());
    LoadingUI::SetVersion(std::string("2.3.5"));
    EXPECT_TRUE(screen._version->GetObject().ActiveSelf());
    // A second loading layer does not take over.
    Build::BuildLoading(world_);
    EXPECT_EQ(LoadingUI::Instance(), &loading);
    LoadingUI::ShowList("Language?", {"en", "ja"}, [](std::optional<std::string>) {});
    ASSERT_EQ(modal->shown.size(), 1u);
    EXPECT_EQ(modal->shown[0].options.size(), 2u);
}

TEST_F(ScreensTest, RoundedCornersWriteOnlyWhenRadiusShaderOrTruncatedSizeChange) {
    auto& image = Platform::UI::Build::Panel(menu_->GetObject(), "Rounded", Platform::Color::White());
    auto& rect = Platform::UI::RectTransform::Of(image.GetObject());
    rect.Place({0.5f, 0.5f}, {0, 0}, {100, 100});
    auto& corners = image.GetObject().AddComponent<RoundedCorners>();
    corners._radius = 12;
    ASSERT_TRUE(corners.GetMaterial());
    EXPECT_EQ(image.GetMaterial(), corners.GetMaterial());
    driver_.Step();  // the first frame makes the material again (no shader seen yet)
    const int base = corners.RefreshCount();
    const auto material = corners.GetMaterial();
    driver_.Step(3);
    EXPECT_EQ(corners.RefreshCount(), base);
    corners._radius = 20;
    driver_.Step(2);
    EXPECT_EQ(corners.RefreshCount(), base + 1);
    EXPECT_FLOAT_EQ(material->GetFloat("_Radius"), 20.0f);
    rect.SetSizeDelta({100, 100.5f});
    driver_.Step();
    EXPECT_EQ(corners.RefreshCount(), base + 1);
    rect.SetSizeDelta({100, 101});
    driver_.Step();
    EXPECT_EQ(corners.RefreshCount(), base + 2);
    EXPECT_FLOAT_EQ(material->GetFloat("_Height"), 101.0f);
    corners._shader = Platform::Shader::Find("Taleweave/Sprite");
    driver_.Step();
    EXPECT_NE(corners.GetMaterial(), material);
    EXPECT_EQ(corners.GetMaterial()->GetShader(), corners._shader);
}

}  // namespace
}  // namespace Taleweave::Player::UI
