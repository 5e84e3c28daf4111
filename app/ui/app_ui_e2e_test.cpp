// The app's whole interface end to end, headless on GL with the real fonts: the flow's
// interfaces open the screens and modals, the reader answers by clicks on the documented
// paths, and the drawn main menu is checked by colour.

#include <gtest/gtest.h>

#include <map>

#include "app/ui/app_ui.h"
#include "platform/core/input.h"
#include "platform/render/testing/render_test_support.h"
#include "platform/services/ads_service.h"
#include "platform/services/placeholder_ad_network.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/font_chain.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/screen_check.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_script_target.h"
#include "platform/ui/ui_test_driver.h"
#include "player/engine/modules/content/content.h"
#include "player/engine/story_context.h"
#include "player/ui/i18n_string.h"
#include "player/ui/interface_services.h"
#include "player/ui/menus/countdown_label.h"

namespace Taleweave::App::UI {
namespace {

namespace PUI = Player::UI;
using Platform::Testing::PixelNear;
using Platform::Testing::Rgba;

constexpr int kWidth = 360;
constexpr int kHeight = 640;

// The menu's analytics events as they are sent.
class RecordingAnalytics final : public PUI::IAppAnalytics {
public:
    void LogMetric(const std::string& key, const std::vector<std::string>&) override { metrics.push_back(key); }
    void LogReview(int32_t star) override { reviews.push_back(star); }
    std::vector<std::string> metrics;
    std::vector<int32_t> reviews;
};

class AppUIEndToEndTest : public Platform::Testing::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        auto fonts = Platform::UI::FontChain::Default();
        ASSERT_TRUE(fonts && fonts->HasCharacter(U'\u3042')) << "the UI fonts are missing";
        clock_ = std::make_shared<Platform::ManualClock>(int64_t{1'800'000'000} * 1000);
        world_ = std::make_unique<Platform::World>(logSink_);
        driver_ = std::make_unique<Platform::UI::UiTestDriver>(*world_, kWidth, kHeight);
        driver_->SetTarget(Target(kWidth, kHeight));
        AppUIOptions options;
        options.links = links_;
        options.analytics = analytics_;
        options.clock = clock_;
        options.font = fonts;
        options.appVersion = "2.0.1";
        ui_ = std::make_unique<AppUI>(*world_, options);
        ui_->Texts().SetI18N(TextMap{{"BUTTON_OK", "OK"},
                                     {"MENU_TITLE", "Menu"},
                                     {"LOADING", "Loading"},
                                     {"SETTING_NAME", "Your name"},
                                     {"SEASONS_TITLE", "Seasons"},
                                     {"BUTTON_CONTINUE", "Next chapter"}});
        driver_->Step(2);
    }
    void TearDown() override {
        ui_.reset();
        driver_.reset();
        world_.reset();
        RenderTest::TearDown();
    }

    // Clicks the object of a short name (or full path).
    ::testing::AssertionResult Press(std::string_view name) {
        const std::string path = ui_->PathOf(name);
        if (path.empty()) return ::testing::AssertionFailure() << "no object for " << name;
        if (!driver_->Click(path)) return ::testing::AssertionFailure() << driver_->LastError();
        return ::testing::AssertionSuccess();
    }
    std::string TextAt(const std::string& path) const {
        Platform::Object* object = driver_->Find(path);
        auto* text = object != nullptr ? object->GetComponent<Platform::UI::Text>() : nullptr;
        return text != nullptr ? text->GetText() : "<none>";
    }
    bool Active(const std::string& path) const {
        Platform::Object* object = driver_->Find(path);
        return object != nullptr && object->ActiveInHierarchy();
    }
    // The screen pixel of an object's centre moved by (dx, dy), as image coordinates.
    std::pair<int, int> PixelOf(const std::string& path, float dx = 0.0f) const {
        const std::optional<Platform::Vector2> c = driver_->ScreenCenter(path);
        EXPECT_TRUE(c.has_value()) << path;
        if (!c) return {0, 0};
        return {static_cast<int>(c->x + dx), kHeight - 1 - static_cast<int>(c->y)};
    }

    // First, so that each test runs in a story context of its own that outlives the world.
    Player::UI::InterfaceServices::Scope story_;
    std::shared_ptr<Platform::RecordingLinkOpener> links_ = std::make_shared<Platform::RecordingLinkOpener>();
    std::shared_ptr<RecordingAnalytics> analytics_ = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<Platform::ManualClock> clock_;
    std::unique_ptr<Platform::World> world_;
    std::unique_ptr<Platform::UI::UiTestDriver> driver_;
    std::unique_ptr<AppUI> ui_;
};

TEST_F(AppUIEndToEndTest, LoadingMessagesAndTheLanguageList) {
    // The loading screen is up from the first frame, with the version.
    EXPECT_TRUE(Active("LoadingCanvas/Loading/Screen"));
    EXPECT_EQ(TextAt("LoadingCanvas/Loading/Screen/Version"), "2.0.1");
    // The app's name, shown before any language's texts are there.
    EXPECT_EQ(TextAt("LoadingCanvas/Loading/Screen/Title"), "Taleweave");

    // A message over it: OK by path runs the action once and takes the modal down.
    int runs = 0;
    ui_->Loading().ShowMessage(std::string("Network"), "Could not connect.", [&] { ++runs; });
    driver_->Step(2);
    EXPECT_EQ(TextAt("ModalCanvas/LoadingModals/ModalMessage/Message"), "Could not connect.");
    EXPECT_EQ(TextAt("ModalCanvas/LoadingModals/ModalMessage/Caption"), "Network");
    ASSERT_TRUE(Press("loading/ok"));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(ui_->HasOpenModals());
    EXPECT_FALSE(Press("loading/ok"));  // gone with its modal
    driver_->Step(2);
    EXPECT_EQ(runs, 1);

    // The language list: the dropdown opens, the reader clicks the second language, then OK.
    std::vector<std::optional<std::string>> chosen;
    ui_->Loading().ShowList("Choose a language", {"English", "日本語", "Français"},
                            [&](std::optional<std::string> language) { chosen.push_back(language); });
    driver_->Step(2);
    ASSERT_TRUE(Press("loading/list"));
    driver_->Step();
    EXPECT_EQ(ui_->PathOf("loading/list/item/1"), "ModalCanvas/Dropdown List/Item 1: 日本語");
    ASSERT_TRUE(Press("loading/list/item/1"));
    driver_->Step();
    ASSERT_TRUE(Press("loading/list/ok"));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], "日本語");
    EXPECT_FALSE(ui_->HasOpenModals());
}

TEST_F(AppUIEndToEndTest, FixedMenuLabelsShowTheirTextsInTheReadersLanguage) {
    ui_->Texts().SetI18N(
        TextMap{{"SHOP_TAB_RUBIES", "Rubies"}, {"VIDEO_READY", "Free ticket"}, {"SETTINGS_LANGUAGE", "Language"}});
    const auto textOf = [&](std::string_view path) -> std::string {
        Platform::Object* object = ui_->Find(path);
        if (object == nullptr) return "no object " + std::string(path);
        const auto text = Platform::UI::UiScriptTarget::TextOf(*object);
        return text.value_or("no text");
    };
    EXPECT_EQ(textOf("MenuCanvas/Menu/Screens/Shop/Tabs/TabRubies"), "Rubies");
    EXPECT_EQ(textOf("MenuCanvas/Menu/Buttons/VideoBtn/On"), "Free ticket");
    EXPECT_EQ(textOf("MenuCanvas/Menu/Screens/UserSettings/Content/BtnLanguage"), "Language");
}

// The settings' language list opens on the reader's language, not on the first one.
TEST_F(AppUIEndToEndTest, TheLanguageListOfTheSettingsOpensOnTheReadersLanguage) {
    ui_->Loading().ShowLoadingScreen(false);
    IMenuPresenter& menu = ui_->Menu();
    std::vector<std::optional<std::string>> chosen;
    MenuCallbacks callbacks;
    callbacks.onLanguageChanged = [&](std::optional<std::string> language) { chosen.push_back(language); };
    menu.SetCallbacks(callbacks);
    LocalUserSettings settings;
    settings.language = "日本語";
    menu.SetSettings(settings, {"English", "日本語"});
    menu.ShowMainMenu();
    driver_->Step(2);
    ASSERT_TRUE(Press("menu/main/BtnProfile"));
    driver_->Step(2);
    ASSERT_TRUE(Press("MenuCanvas/Menu/Screens/UserSettings/Content/BtnLanguage"));
    driver_->Step(2);
    auto* list = ui_->Find("menu/list")->GetComponent<Platform::UI::Dropdown>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Value(), 1);
    EXPECT_EQ(TextAt("ModalCanvas/MenuModals/ModalList/Dropdown/Label"), "日本語");
    ASSERT_TRUE(Press("menu/list/ok"));
    EXPECT_EQ(chosen, std::vector<std::optional<std::string>>{"日本語"});
}

TEST_F(AppUIEndToEndTest, DownloadSizeProgressAndIndicator) {
    ILoadingUI& loading = ui_->Loading();
    loading.ShowLoadingScreen(true);
    EXPECT_FALSE(Active("LoadingCanvas/Loading/Screen/DataSize"));
    loading.SetDataSize(1536, 3072);
    loading.SetProgress(0.25f);
    driver_->Step();
    EXPECT_EQ(TextAt("LoadingCanvas/Loading/Screen/DataSize"), "1.5MB / 3MB");
    auto* bar = driver_->Find("LoadingCanvas/Loading/Screen/Progress")->GetComponent<Platform::UI::Slider>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->GetObject().ActiveInHierarchy());
    EXPECT_FLOAT_EQ(bar->Value(), 0.25f);
    loading.SetDataSize(2560, 10240);
    EXPECT_EQ(TextAt("LoadingCanvas/Loading/Screen/DataSize"), "2.5MB / 10MB");

    // The indicator shows only while the loading screen is down; the commerce flows' one is
    // the same indicator.
    loading.ShowIndicator(true);
    EXPECT_FALSE(Active("LoadingCanvas/Loading/HUD"));
    loading.ShowLoadingScreen(false);
    EXPECT_FALSE(Active("LoadingCanvas/Loading/Screen"));
    EXPECT_TRUE(Active("LoadingCanvas/Loading/HUD"));
    ui_->Indicator().Hide();
    EXPECT_FALSE(Active("LoadingCanvas/Loading/HUD"));
    ui_->Indicator().Show();
    EXPECT_TRUE(Active("LoadingCanvas/Loading/HUD"));
    // Shown again, the screen starts without the size and the bar.
    loading.ShowLoadingScreen(true);
    EXPECT_FALSE(Active("LoadingCanvas/Loading/Screen/DataSize"));
    EXPECT_FALSE(Active("LoadingCanvas/Loading/Screen/Progress"));
}

TEST_F(AppUIEndToEndTest, SeasonsAndTheNameInputThroughThePresenter) {
    ui_->Loading().ShowLoadingScreen(false);
    IMenuPresenter& menu = ui_->Menu();
    std::vector<std::string> selected;
    std::vector<std::optional<std::string>> names;
    MenuCallbacks callbacks;
    callbacks.onNameEntered = [&](std::optional<std::string> name) { names.push_back(name); };
    menu.SetCallbacks(callbacks);

    // The first season with its picture (red), the second one current.
    std::vector<SeasonItem> seasons;
    for (const char* id : {"ep1", "ep2"}) {
        seasons.push_back({id, std::string("Season ") + id, nullptr, [&selected, id] { selected.push_back(id); }});
    }
    seasons[0].image = MakeTexture(Platform::Testing::SolidImage(60, 30, {220, 20, 20, 255}));
    menu.SetSeasons(seasons);
    menu.SetCurrentEpisode(std::string("ep2"));
    menu.ShowSeasonSelection(true);
    driver_->Step(2);
    EXPECT_EQ(ui_->PathOf("menu/seasons/1"), "MenuCanvas/Menu/Screens/Seasons/Content/Season 1");
    EXPECT_EQ(ui_->PathOf("menu/seasons/2"), "");
    EXPECT_EQ(TextAt(ui_->PathOf("menu/seasons/1") + "/TitleRect/Title"),
              "Season\xC2\xA0"
              "ep2");  // no-break space
    EXPECT_TRUE(ui_->Find("menu/seasons/1")->GetComponent<PUI::SeasonItemUI>()->Selected());
    EXPECT_FALSE(ui_->Find("menu/seasons/0")->GetComponent<PUI::SeasonItemUI>()->Selected());
    const Platform::PixelImage shot = driver_->Screenshot();
    const auto [px, py] = PixelOf(ui_->PathOf("menu/seasons/0"));
    EXPECT_TRUE(PixelNear(shot, px, py - 30, {220, 20, 20, 255}, 4));
    // A tap on the current season does nothing; one on another runs its action.
    ASSERT_TRUE(Press("menu/seasons/1"));
    EXPECT_TRUE(selected.empty());
    ASSERT_TRUE(Press("menu/seasons/0"));
    EXPECT_EQ(selected, std::vector<std::string>{"ep1"});

    // The name modal, prefilled with the player's name; the typed name reaches the flow.
    menu.HideMenuNotUser();
    menu.SetPlayerName("Mira");
    menu.ShowNameInput(false);
    driver_->Step(2);
    EXPECT_EQ(TextAt("ModalCanvas/MenuModals/ModalInput/Message"), "Your name");
    EXPECT_FALSE(Active("ModalCanvas/MenuModals/ModalInput/BtnClose"));
    auto* field = ui_->Find("menu/name")->GetComponent<Platform::UI::InputField>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetText(), "Mira");
    ASSERT_TRUE(Press("menu/name"));
    field->SetCaretPosition(4);
    for (int i = 0; i < 4; ++i) driver_->PressKey(Platform::Key::kBackspace);
    driver_->Type("Juna");
    EXPECT_EQ(field->GetText(), "Juna");
    ASSERT_TRUE(Press("menu/name/ok"));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "Juna");
    EXPECT_FALSE(ui_->HasOpenModals());
}

TEST_F(AppUIEndToEndTest, MenuModalsThroughThePresenterAndTheCommerceMenu) {
    ui_->Loading().ShowLoadingScreen(false);
    IMenuPresenter& menu = ui_->Menu();
    int restarts = 0;
    MenuCallbacks callbacks;
    callbacks.onRestartGame = [&] { ++restarts; };
    menu.SetCallbacks(callbacks);
    UserStatus status;
    status.userId = "reader-7";
    status.rubies = 5;
    status.tickets = 1;
    status.points = 10;
    menu.UpdateStatus(status, nullptr);

    // A gain of points is told before `done` runs.
    int done = 0;
    status.points = 25;
    menu.UpdateStatus(status, [&] { ++done; });
    driver_->Step(2);
    EXPECT_EQ(done, 0);
    ASSERT_TRUE(Press("menu/ok"));
    EXPECT_EQ(done, 1);

    // Too few rubies: the shortage modal, whose button opens the shop.
    EXPECT_FALSE(menu.CheckRequiredAssets(10, 0, 0, std::nullopt));
    driver_->Step(2);
    ASSERT_TRUE(Press("menu/noruby/ok"));
    driver_->Step();
    EXPECT_TRUE(ui_->MenuRoot()->_shop->IsVisible());
    EXPECT_TRUE(ui_->Shop().CheckRequiredAssets(5, 1, 25));
    EXPECT_FALSE(ui_->HasOpenModals());
    menu.HideMenuNotUser();

    // The episode bonus in rubies, then the commerce flows' question answered No.
    int bonus = 0;
    menu.ShowEpisodeBonus(0, 3, [&] { ++bonus; });
    driver_->Step(2);
    ASSERT_TRUE(Press("menu/prize/ok"));
    EXPECT_EQ(bonus, 1);
    std::vector<std::string> answers;
    ui_->Shop().ShowConfirm(
        "Trade 10 rubies?", [&] { answers.push_back("yes"); }, [&] { answers.push_back("no"); });
    driver_->Step(2);
    EXPECT_EQ(TextAt("ModalCanvas/MenuModals/ModalConfirm/Message"), "Trade 10 rubies?");
    ASSERT_TRUE(Press("menu/no"));
    EXPECT_EQ(answers, std::vector<std::string>{"no"});

    // No banners known: an ad closes at once, unshown.
    std::vector<bool> ads;
    menu.ShowAd("launch", [&](bool shown) { ads.push_back(shown); });
    EXPECT_EQ(ads, std::vector<bool>{false});
    int adsClosed = 0;
    ui_->Shop().ShowAd("slot", [&] { ++adsClosed; });
    EXPECT_EQ(adsClosed, 1);

    // The main menu's restart, confirmed, reaches the flow.
    menu.ShowMainMenu();
    driver_->Step(2);
    ASSERT_TRUE(Press("menu/main/BtnRestart"));
    driver_->Step(2);
    ASSERT_TRUE(Press("menu/yes"));
    EXPECT_EQ(restarts, 1);

    // Links go through the platform's opener and its allow-list.
    EXPECT_TRUE(ui_->Urls().Open("https://stories.example/more"));
    EXPECT_FALSE(ui_->Urls().Open("file:///etc/passwd"));
    EXPECT_EQ(links_->opened, std::vector<std::string>{"https://stories.example/more"});
}

// The store's rating prompt the flow asks for at an episode's end, through its presenter: at
// most once in 7 days, and after five stars again only once more than 63 days lay between two
// asks; a lower rating is thanked, five stars open the store page, each rating (a closing is
// none) is sent as a review event, and the prompt's state reaches the flow's settings.
TEST_F(AppUIEndToEndTest, TheReviewPromptThroughThePresenterKeepsItsRules) {
    ui_->Loading().ShowLoadingScreen(false);
    ui_->Texts().SetI18N(TextMap{{"BUTTON_OK", "OK"}, {"REVIEW_THANK_YOU_MESSAGE", "Thank you!"}});
    IMenuPresenter& menu = ui_->Menu();
    LocalUserSettings settings;  // never asked before
    int saves = 0;
    MenuCallbacks callbacks;
    callbacks.onSettingsChanged = [&] { ++saves; };
    menu.SetCallbacks(callbacks);
    menu.SetSettings(settings, {"English"});
    ServerClient::SocialLinks links;
    links.storeUrl = "https://store.example/apps/taleweave";
    menu.SetSocialUrls(links);
    const std::string review = "ModalCanvas/MenuModals/ModalReview";

    constexpr int64_t kDay = 86'400;
    struct Ask {
        int64_t after;      // seconds since the ask before
        int press;          // the star pressed (from 0), -1: "Later"; unused when not asked
        bool asked;         // the star modal shows
        int32_t score;      // what the flow hears
        bool thanked;       // the thank-you message shows first
        bool perfectAfter;  // the five-star mark in the flow's settings afterwards
    };
    const Ask asks[] = {
        {0, 2, true, 3, true, false},                // the first ask ever: three stars
        {60, 0, false, 0, false, false},             // a minute later: not asked, yet counted
        {7 * kDay, 4, true, 5, false, true},         // a week after that call: five stars
        {8 * kDay, 0, false, 0, false, true},        // five stars given: not after 8 days
        {63 * kDay, 0, false, 0, false, true},       // nor after exactly 63 days
        {63 * kDay + 1, -1, true, 0, false, false},  // more than 63 days: asked, "Later"
        {6 * kDay, 0, false, 0, false, false},       // 6 days on: too soon again
    };
    int row = 0;
    for (const Ask& ask : asks) {
        SCOPED_TRACE("ask " + std::to_string(row++));
        clock_->Advance(static_cast<double>(ask.after));
        const int savesBefore = saves;
        std::vector<int32_t> scores;
        menu.ShowReview([&](int32_t score) { scores.push_back(score); });
        driver_->Step(2);
        EXPECT_EQ(settings.lastAskedForReviewTime, static_cast<int32_t>(clock_->UtcNowSeconds()))
            << "every call counts";
        EXPECT_GT(saves, savesBefore);
        ASSERT_EQ(Active(review), ask.asked);
        if (ask.asked) {
            EXPECT_TRUE(scores.empty());
            if (ask.press >= 0) {
                ASSERT_TRUE(Press(review + "/Stars/Star" + std::to_string(ask.press)));
            }
            ASSERT_TRUE(Press(review + (ask.press >= 0 ? "/BtnSubmit" : "/BtnCancel")));
            driver_->Step(2);
            EXPECT_FALSE(Active(review));
        }
        if (ask.thanked) {
            EXPECT_TRUE(scores.empty()) << "told only once the message is closed";
            EXPECT_EQ(TextAt("ModalCanvas/MenuModals/ModalMessage/Message"), "Thank you!");
            ASSERT_TRUE(Press("menu/ok"));
        }
        EXPECT_EQ(scores, std::vector<int32_t>{ask.score});
        EXPECT_EQ(settings.userReviewedAsPerfect, ask.perfectAfter);
        EXPECT_FALSE(ui_->HasOpenModals());
    }
    EXPECT_EQ(analytics_->reviews, (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(links_->opened, std::vector<std::string>{"https://store.example/apps/taleweave"});
}

TEST_F(AppUIEndToEndTest, ChapterEndThroughTheGameViewAdapter) {
    ui_->Loading().ShowLoadingScreen(false);
    ASSERT_TRUE(ui_->Game());
    EXPECT_EQ(Player::Content::View(), ui_->Game());
    std::vector<std::string> heard;
    ui_->Game()->ShowChapterEndModal(
        false, [&] { heard.push_back("restart"); }, [&] { heard.push_back("continue"); },
        [&] { heard.push_back("dramaList"); });
    driver_->Step(2);
    // Not free: the ticket face of the restart button.
    EXPECT_EQ(ui_->PathOf("game/restart"), "GameUI/GameModals/ModalChapterEnd/BtnRestartTicket");
    EXPECT_EQ(TextAt("GameUI/GameModals/ModalChapterEnd/BtnContinue/Text"), "Next chapter");
    EXPECT_EQ(ui_->PathOf("game/dramalist"), "GameUI/GameModals/ModalChapterEnd/BtnDramaList");
    // The in-game modal covers the game screen and lies under the menu: the home button stays
    // in reach, and the main menu it opens comes over the modal.
    ui_->Menu().ShowMenuButtons(true);
    driver_->Step();
    EXPECT_FALSE(Press("game/backlog"));
    ASSERT_TRUE(Press("menu/home"));
    driver_->Step(2);
    EXPECT_FALSE(Press("game/continue"));
    ASSERT_TRUE(Press("MenuCanvas/Menu/Screens/MainMenu/BtnClose"));
    driver_->Step(2);
    ASSERT_TRUE(Press("game/continue"));
    EXPECT_EQ(heard, std::vector<std::string>{"continue"});
    // The end modal stays until the story side takes it down.
    EXPECT_TRUE(ui_->HasOpenModals());
    ui_->Game()->HideModals();
    EXPECT_FALSE(ui_->HasOpenModals());

    // A popup of the story through the same host.
    int closed = 0;
    ui_->Game()->ShowPopup("Note", "A letter lies on the desk.", [&] { ++closed; });
    driver_->Step(2);
    ASSERT_TRUE(Press("game/ok"));
    EXPECT_EQ(closed, 1);

    // Gone with its owner: the story module has no view, the world none of its canvases.
    ui_.reset();
    EXPECT_EQ(Player::Content::View(), nullptr);
    for (const char* canvas : {"GameUI", "MenuCanvas", "LoadingCanvas", "ModalCanvas", "AdCanvas"}) {
        EXPECT_EQ(driver_->Find(canvas), nullptr) << canvas;
    }
    driver_->Step(2);
}

// Only the topmost modal shows across the layers: a menu modal over the episode's end (the
// rating prompt, its thank-you) hides the end modal, which comes back once it has closed.
TEST_F(AppUIEndToEndTest, AMenuModalOverAnInGameModalHidesItUntilItCloses) {
    constexpr const char* kGameEnd = "GameUI/GameModals/ModalGameEnd";
    ui_->Loading().ShowLoadingScreen(false);
    ui_->Game()->ShowGameEndModal([] {}, [] {}, [] {}, [] {});
    driver_->Step(2);
    ASSERT_TRUE(Active(kGameEnd));
    bool closed = false;
    ui_->Menu().ShowMessage(std::nullopt, "Thank you", [&] { closed = true; });
    driver_->Step(2);
    EXPECT_FALSE(Active(kGameEnd));
    EXPECT_TRUE(Active("ModalCanvas/MenuModals/ModalMessage"));
    ASSERT_TRUE(Press("menu/ok"));
    driver_->Step(2);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Active(kGameEnd));
    ASSERT_TRUE(Press("GameUI/GameModals/ModalGameEnd/BtnSelectSeason"));
    // Taken down by the story side, it stays down when no modal covers it.
    ui_->Game()->HideModals();
    driver_->Step(2);
    EXPECT_FALSE(Active(kGameEnd));
    EXPECT_FALSE(ui_->HasOpenModals());
}

// The end modals stand their buttons in one column: the last episode's end, which has no season
// button, leaves no gap and is shorter by that button. The house ad's panel holds its picture,
// whatever its shape, above its OK button. The backlog's rows fill its width and its close
// button stays clear of the list.
TEST_F(AppUIEndToEndTest, ModalsAndTheBacklogFitWhatTheyShow) {
    ui_->Loading().ShowLoadingScreen(false);
    const auto rectOf = [&](const std::string& path) {
        Platform::Object* object = driver_->Find(path);
        std::optional<Platform::Rect> rect;
        if (object != nullptr && object->ActiveInHierarchy()) rect = Platform::UI::ScreenRectOf(*world_, *object);
        EXPECT_TRUE(rect.has_value()) << path;
        return rect.value_or(Platform::Rect{});
    };
    const auto top = [](const Platform::Rect& r) { return r.y + r.height; };
    const auto inside = [](const Platform::Rect& outer, const Platform::Rect& inner) {
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
               inner.x + inner.width <= outer.x + outer.width + 0.5f &&
               inner.y + inner.height <= outer.y + outer.height + 0.5f;
    };
    const std::string end = "GameUI/GameModals/ModalGameEnd";
    float withSeasons = 0.0f;
    for (const bool seasons : {true, false}) {
        SCOPED_TRACE(seasons ? "with seasons" : "the last episode");
        ui_->Game()->ShowGameEndModal([] {}, [] {}, seasons ? std::function<void()>([] {}) : nullptr, [] {});
        driver_->Step(2);
        EXPECT_EQ(Active(end + "/BtnSelectSeason"), seasons);
        const auto episode = rectOf(end + "/BtnRestartEpisode");
        const auto more = rectOf(end + "/BtnDramaList");
        const float gap = episode.y - top(more);
        if (seasons) {
            const auto season = rectOf(end + "/BtnSelectSeason");
            EXPECT_NEAR(episode.y - top(season), season.y - top(more), 0.5f);
            withSeasons = rectOf(end).height;
        } else {
            EXPECT_GT(gap, 0.0f);
            EXPECT_LT(gap, episode.height / 2.0f) << "a gap where the season button was";
            EXPECT_NEAR(withSeasons - rectOf(end).height, episode.height + gap, 1.0f);
        }
        EXPECT_TRUE(inside(rectOf(end), more));
        ui_->Game()->HideModals();
        driver_->Step(2);
    }

    const std::string ad = "ModalCanvas/MenuModals/ModalAd";
    for (const auto& [width, height] : {std::pair{400, 200}, std::pair{300, 300}, std::pair{200, 300}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        ui_->MenuModals()->ShowAd(MakeTexture(Platform::Testing::SolidImage(width, height, {40, 60, 200, 255})),
                                  [](bool) {});
        driver_->Step(2);
        const auto panel = rectOf(ad);
        const auto picture = rectOf(ad + "/Image");
        const auto ok = rectOf(ad + "/BtnOK");
        EXPECT_NEAR(picture.height / picture.width, static_cast<float>(height) / static_cast<float>(width), 0.01f);
        EXPECT_TRUE(inside(panel, picture));
        EXPECT_GT(picture.y, top(ok)) << "the picture runs under the OK button";
        EXPECT_TRUE(inside(panel, ok));
        ASSERT_TRUE(Press(ad + "/BtnOK"));
        driver_->Step(2);
    }

    // A long English line: its rows fill most of the list's width, none wider than a row.
    ui_->Texts().SetI18N(TextMap{{"BUTTON_CLOSE", "Close"}});
    ui_->Backlog()->SetVisible(true);
    ui_->Backlog()->SetText(
        "Mira: The lanterns are lit at last, and the whole square hums with music while the dancers gather "
        "by the fountain and the knight keeps watch at the gate.\n");
    driver_->Step(3);
    const auto list = rectOf("GameUI/Backlog/ScrollView");
    const auto close = rectOf("GameUI/Backlog/BtnClose");
    EXPECT_GT(close.y, top(list)) << "the close button lies over the list";
    EXPECT_LE(close.x + close.width, list.x + list.width + 0.5f);
    const auto& rows = ui_->Backlog()->_scrollView->Lines();
    ASSERT_TRUE(rows.has_value());
    ASSERT_GE(rows->size(), 2u);
    float widest = 0.0f;
    for (Platform::UI::Text* label :
         driver_->Find("GameUI/Backlog/ScrollView")->GetComponentsInChildren<Platform::UI::Text>(false)) {
        if (label->GetText().empty()) continue;
        widest = std::max(widest, label->PreferredWidth());
        EXPECT_LE(label->PreferredWidth(), Platform::UI::RectTransform::Of(label->GetObject()).GetRect().width + 0.5f)
            << label->GetText();
    }
    EXPECT_GT(widest, 0.75f * list.width * 540.0f / kWidth) << "rows wrap at a fraction of the list's width";
    EXPECT_EQ(Platform::UI::CheckScreen(*world_, kWidth, kHeight), std::vector<std::string>{});
}

// The desktop's placeholder adverts on the interface's ad screen, through the ads service as
// the app shows them: over everything, labelled in the reader's language, counting down; its
// close button cuts a video short (no reward), a video seen to the end rewards.
TEST_F(AppUIEndToEndTest, APlaceholderAdvertCoversEverythingCountsDownAndCloses) {
    ui_->Texts().SetI18N(TextMap{{"AD_PLACEHOLDER_VIDEO_TITLE", "Rewarded video"},
                                 {"AD_PLACEHOLDER_SUBTITLE", "Desktop placeholder"},
                                 {"AD_PLACEHOLDER_SECONDS_LEFT", "{0} s left"},
                                 {"BUTTON_CLOSE", "Close"}});
    ui_->Loading().ShowLoadingScreen(false);
    ui_->Menu().ShowMainMenu();
    Platform::ManualFrameTasks tasks;
    Platform::AdsConfig config;
    config.videoNetworkGameId = "desktop";
    Platform::AdNetworks networks;
    networks.video = std::make_shared<Platform::PlaceholderVideoAdNetwork>(tasks, ui_->AdScreen(), 3.0);
    auto ads = Platform::AdsService::Create("reader-1", config, networks, tasks, {});
    tasks.EndFrame();
    const std::string root = AdPlaceholderScreen::kRootPath;
    std::vector<std::string> results;
    const auto show = [&] {
        ads->Show(
            Platform::AdSource::VideoNetwork, [&] { results.push_back("reward"); }, [&] { results.push_back("none"); });
        driver_->Step(2);
    };

    show();
    ASSERT_TRUE(Active(root));
    EXPECT_EQ(TextAt(root + "/Panel/Title"), "Rewarded video");
    EXPECT_EQ(TextAt(root + "/Panel/Subtitle"), "Desktop placeholder");
    EXPECT_EQ(TextAt(root + "/Panel/Screen/SecondsLeft"), "3 s left");
    EXPECT_EQ(TextAt(root + "/Panel/BtnClose/Text"), "Close");
    EXPECT_FALSE(Press("menu/main/BtnShop")) << "the menu below takes no press";
    tasks.Advance(1.0);
    driver_->Step();
    EXPECT_EQ(TextAt(root + "/Panel/Screen/SecondsLeft"), "2 s left");
    ASSERT_TRUE(Press("ad/close"));
    EXPECT_FALSE(Active(root));
    tasks.EndFrame();
    tasks.EndFrame();
    EXPECT_EQ(results, std::vector<std::string>{"none"});

    show();
    ASSERT_TRUE(Active(root));
    tasks.Advance(3.0);
    tasks.EndFrame();
    driver_->Step();
    EXPECT_FALSE(Active(root));
    EXPECT_EQ(results, (std::vector<std::string>{"none", "reward"}));

    // The back key is the placeholder's, as a full-screen advert's: it closes it as its close
    // button does, and the menu below does not see it.
    show();
    ASSERT_TRUE(Active(root));
    driver_->PressKey(Platform::Key::kBack);
    EXPECT_FALSE(Active(root));
    tasks.EndFrame();
    tasks.EndFrame();
    EXPECT_EQ(results, (std::vector<std::string>{"none", "reward", "none"}));
    EXPECT_TRUE(Active(ui_->PathOf("menu/main/BtnShop"))) << "the main menu stays open";
    driver_->PressKey(Platform::Key::kBack);  // with no placeholder up the menu takes it
    EXPECT_FALSE(Active(ui_->PathOf("menu/main/BtnShop")));
    ui_->Menu().ShowMainMenu();
    driver_->Step(2);
    EXPECT_TRUE(Press("menu/main/BtnShop"));
}

TEST_F(AppUIEndToEndTest, MainMenuDrawnOverTheGameAndUnderTheLoadingScreen) {
    const std::string shop = "MenuCanvas/Menu/Screens/MainMenu/Content/BtnShop";
    const Rgba background{237, 230, 219, 255};  // the menu screens' backdrop
    const Rgba button{242, 242, 242, 255};
    const Rgba loading{51, 46, 56, 255};

    // While the loading screen is up it covers the menu.
    ui_->Menu().ShowMainMenu();
    driver_->Step(2);
    Platform::PixelImage shot = driver_->Screenshot();
    const auto [bx, by] = PixelOf(shop, -100.0f);
    EXPECT_TRUE(PixelNear(shot, bx, by, loading, 3));

    ui_->Loading().ShowLoadingScreen(false);
    driver_->Step(2);
    shot = driver_->Screenshot();
    ASSERT_EQ(shot.width, kWidth);
    EXPECT_TRUE(PixelNear(shot, 6, kHeight / 2, background, 3));
    EXPECT_TRUE(PixelNear(shot, bx, by, button, 3));
    EXPECT_TRUE(PixelNear(shot, kWidth - 6, kHeight - 6, background, 3));

    // The same frame drawn as the app draws it: a tick, then Draw, into a target of its own.
    auto target = Target(kWidth, kHeight);
    ui_->SetRenderTarget(target);
    world_->Tick(1.0f / 60.0f);
    ui_->Draw(kWidth, kHeight);
    const Platform::PixelImage drawn = Device().ReadPixels(target.get());
    EXPECT_TRUE(PixelNear(drawn, 6, kHeight / 2, background, 3));
    EXPECT_TRUE(PixelNear(drawn, bx, by, button, 3));

    // The shop button opens the shop by path.
    ASSERT_TRUE(Press("menu/main/BtnShop"));
    EXPECT_TRUE(ui_->MenuRoot()->_shop->IsVisible());
}

// Against a table with none of the keys the app named (the fixture's), the main menu and the
// settings show the app's own texts; the screen check's rule names each shown text that holds
// a key as written, and no ordinary text.
TEST_F(AppUIEndToEndTest, NoTextKeyShowsAgainstATableWithoutTheAppsKeys) {
    ui_->Texts().SetI18N(TextMap{{"BUTTON_OK", "OK"}, {"SETTING_NAME", "Your name"}});
    ui_->Loading().ShowLoadingScreen(false);
    ui_->Menu().ShowMainMenu();
    driver_->Step(2);
    EXPECT_EQ(ui_->ShownTextKeys(), std::vector<std::string>{});
    ui_->MenuRoot()->ShowGeneralSettings();
    ui_->MenuRoot()->SetUserID("100001");
    driver_->Step(2);
    EXPECT_EQ(ui_->ShownTextKeys(), std::vector<std::string>{});
    EXPECT_EQ(TextAt("MenuCanvas/Menu/Screens/GeneralSettings/UserID/Text"), "UserID: 100001");

    Platform::Object& probe = Platform::UI::Build::MakeCanvas(*world_, "Probe").GetObject();
    const std::pair<const char*, const char*> labels[] = {
        {"Key", "INGAME_BACKLOG"},
        {"Inside", "100 SHOP_RUBIES_FORMAT"},
        {"Id", "UserID: 100001"},
        {"Counted", "Replay chapter (1 ticket)"},
        {"Tag", "<color=#00000000>REST</color>"},
        {"Lower", "ruby_100"},
        {"Edges", "_A B_ OK"},
        {"Hidden", "MENU_TITLE"},
    };
    for (const auto& [name, text] : labels) Platform::UI::Build::Label(probe, name, text);
    probe.FindChild("Hidden")->SetActive(false);
    driver_->Step();
    EXPECT_EQ(ui_->ShownTextKeys(), (std::vector<std::string>{"Probe/Key shows the text key INGAME_BACKLOG",
                                                              "Probe/Inside shows the text key SHOP_RUBIES_FORMAT"}));
}

}  // namespace
}  // namespace Taleweave::App::UI
