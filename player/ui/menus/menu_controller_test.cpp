// The menu controller driven as the app flow drives it, against the real screens, with
// recording fakes of the modal host, analytics and the link opener, a manual clock and a
// seeded random source.

#include "player/ui/menus/menu_controller.h"

#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "player/ui/menus/testing/menu_fixture.h"

namespace Taleweave::Player::UI {
namespace {

using B = MainMenuUI::ButtonID;
using Platform::Object;

// Gives each test a fresh controller over the fixture's menu and checks what comes out: the
// screens' state, the modals opened, the metrics logged and the links opened. A test acts either
// through the controller's public calls and fields or by clicking a button through Press. Slow
// work waits for the test to finish it: a modal stays until it is answered, a banner picture until
// pending_ is called, and waits and times until driver_ is stepped or clock_ is advanced. Many
// checks therefore come in pairs, one before the answer and one after it. Counts and recorded
// lists build up within one test unless it clears them, so later expectations include earlier
// steps.
class ControllerTest : public Testing::MenuFixture {
protected:
    // The base set-up runs first because the controller is made once the menu root exists. The
    // services are moved into the controller, so anything a test wants to look at later has to be
    // kept in the fixture, as analytics_ and links_ are.
    void SetUp() override {
        MenuFixture::SetUp();
        MenuServices services;
        services.analytics = analytics_;
        services.links = links_;
        // A fixed seed makes the weighted banner picks the same on every run, so the share
        // measured over 400 draws cannot pass one time and fail the next.
        services.random = std::make_shared<Platform::SeededRandom>(7);
        services.clock = clock_;
        // Counts how often a cache is asked for, which lets the banner test show that one cache
        // serves all later loads. The loader it returns answers nothing by itself: it notes the
        // name and keeps the callback, so the test decides when a picture arrives and whether
        // there is one.
        services.makeBannerCache = [this]() -> PictureLoader {
            ++cachesMade_;
            return [this](const std::string& name, std::function<void(std::shared_ptr<Platform::Texture>)> onLoaded) {
                loads_.push_back(name);
                // Only one request is held. A second load before the first is answered would
                // replace its callback, so tests answer each one before asking for the next.
                pending_ = std::move(onLoaded);
            };
        };
        controller_ = std::make_unique<MenuController>(std::move(services));
        controller_->LocalSettings = std::make_shared<LocalUserSettings>();
    }
    // Reads the button object's own active flag, so a test can check the layout without opening
    // the menu first. The button must exist under the content object, since the found child is
    // used directly.
    bool Shown(B id) const { return menu_->_mainMenu->_content->FindChild(MainMenuUI::ButtonName(id))->ActiveSelf(); }
    bool Badge(B id) const {
        return menu_->_mainMenu->_content->FindChild(MainMenuUI::ButtonName(id) + "/Badge")->ActiveSelf();
    }
    // Opens the main menu again before each click, because an earlier press may have led to
    // another screen, and steps once before clicking. A false result means the click did not go
    // through; callers then print the driver's last error.
    bool Press(B id) {
        menu_->ShowMainMenu();
        driver_.Step();
        return driver_.Click("MenuCanvas/Menu/Screens/MainMenu/Content/" + MainMenuUI::ButtonName(id));
    }

    std::shared_ptr<Testing::FakeAnalytics> analytics_ = std::make_shared<Testing::FakeAnalytics>();
    std::shared_ptr<Platform::RecordingLinkOpener> links_ = std::make_shared<Platform::RecordingLinkOpener>();
    std::unique_ptr<MenuController> controller_;
    int cachesMade_ = 0;
    std::vector<std::string> loads_;
    std::function<void(std::shared_ptr<Platform::Texture>)> pending_;
};

// Covers which buttons are shown as the app feeds in data, starting from a controller that has
// been given none.
TEST_F(ControllerTest, MainMenuLayoutFollowsSeasonsMinigamesAndLinks) {
    for (B id : {B::Restart, B::Settings, B::Profile, B::Shop, B::MoreStories})
        EXPECT_TRUE(Shown(id)) << static_cast<int>(id);
    for (B id : {B::Seasons, B::Minigame, B::Facebook, B::Twitter, B::Instagram, B::VKGroup}) {
        EXPECT_FALSE(Shown(id)) << static_cast<int>(id);
    }
    std::vector<std::string> taps;
    // Two seasons put the Seasons button in place of Profile, and going back to one season
    // reverses it. The UI code reported after pressing Settings changes too, from "gns" to "gs".
    controller_->SetSeasons(std::vector<SeasonInfo>{{"a", "A", nullptr, nullptr}, {"b", "B", nullptr, nullptr}});
    EXPECT_TRUE(Shown(B::Seasons));
    EXPECT_FALSE(Shown(B::Profile));
    ASSERT_TRUE(Press(B::Settings)) << driver_.LastError();
    EXPECT_EQ(UiCode(), "gns");
    controller_->SetSeasons(std::vector<SeasonInfo>{{"a", "A", nullptr, nullptr}});
    EXPECT_FALSE(Shown(B::Seasons));
    EXPECT_TRUE(Shown(B::Profile));
    ASSERT_TRUE(Press(B::Settings)) << driver_.LastError();
    EXPECT_EQ(UiCode(), "gs");

    int minigames = 0;
    // Two new minigames light the badge. The first press runs the action and clears the badge; the
    // second still runs the action, so the count reaches 2 with the badge off.
    controller_->SetMinigames(2, [&] { ++minigames; });
    EXPECT_TRUE(Shown(B::Minigame));
    EXPECT_TRUE(Badge(B::Minigame));
    ASSERT_TRUE(Press(B::Minigame)) << driver_.LastError();
    EXPECT_EQ(minigames, 1);
    EXPECT_FALSE(Badge(B::Minigame));
    ASSERT_TRUE(Press(B::Minigame)) << driver_.LastError();
    EXPECT_EQ(minigames, 2);

    SocialUrls urls;
    // Facebook gets only a web address and Twitter only an app address. Facebook appears and
    // Twitter stays hidden, so an app address alone is not enough to show a button.
    urls.facebookUrl = "https://social.example/page";
    urls.twitterAppUrl = "twitter://user?id=1";
    controller_->SetSocialUrls(urls);
    EXPECT_TRUE(Shown(B::Facebook));
    EXPECT_FALSE(Shown(B::Twitter));
    EXPECT_FALSE(Shown(B::Instagram));
    // The click is logged even when there is no link to open, so the metric counts presses and not
    // opened pages.
    ASSERT_TRUE(Press(B::MoreStories)) << driver_.LastError();
    EXPECT_EQ(analytics_->events.back(), "click:gl_url");
    EXPECT_TRUE(links_->opened.empty());  // no More Stories link
}

TEST_F(ControllerTest, SettingsSliderStoresTheValueAndReportsOncePerChange) {
    std::vector<float> volumes;
    // Records the volume on every report, whichever setting changed. That is why switching the
    // text animation off later adds a second entry although the volume stays at 0.4.
    controller_->OnSettingsChanged = [&](LocalUserSettings& s) { volumes.push_back(s.mainVolume); };
    ASSERT_TRUE(Press(B::Settings)) << driver_.LastError();
    EXPECT_TRUE(volumes.empty());  // showing the stored values reports nothing
    auto* slider =
        menu_->_gameSettings->_content->FindChild("RowVolume/SliderMainVolume")->GetComponent<Platform::UI::Slider>();
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    slider->SetValue(0.4f);
    EXPECT_FLOAT_EQ(controller_->LocalSettings->mainVolume, 0.4f);
    EXPECT_EQ(volumes, std::vector<float>{0.4f});
    menu_->_gameSettings->_textAnimation->SetIsOn(false);
    EXPECT_FALSE(controller_->LocalSettings->typingEffect);
    EXPECT_EQ(volumes.size(), 2u);
}

TEST_F(ControllerTest, MenuClosedReportsWhoClosedItAndDefaultsLogNotImplemented) {
    std::vector<bool> closes;
    // The flag tells who closed the menu: false for the controller's own HideMenu, true for the
    // close button. A menu that is already closed reports nothing, so the list holds exactly one
    // entry for each real close.
    controller_->SetOnMenuClosed([&](bool byUser) { closes.push_back(byUser); });
    menu_->ShowMainMenu();
    controller_->HideMenu();
    EXPECT_EQ(closes, std::vector<bool>{false});
    controller_->HideMenu();  // closed already: nothing
    EXPECT_EQ(closes.size(), 1u);
    menu_->ShowMainMenu();
    menu_->OnCloseBtn();
    EXPECT_EQ(closes, (std::vector<bool>{false, true}));

    // Restart: cancelling does nothing, confirming runs the default, which logs.
    ASSERT_TRUE(Press(B::Restart)) << driver_.LastError();
    ASSERT_EQ(modal_->Top().kind, "confirm");
    EXPECT_EQ(modal_->Top().caption, "BUTTON_RESTART_GAME");
    modal_->AnswerBool(false);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "Not implemented"), 0u);
    ASSERT_TRUE(Press(B::Restart)) << driver_.LastError();
    modal_->AnswerBool(true);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "Not implemented"), 1u);
    int restarts = 0;
    // Set after the controller was built and after the default has already run, which shows that
    // the callback is looked up when the reader confirms. Replacing it at any time is therefore
    // enough.
    controller_->OnRestart = [&] { ++restarts; };
    ASSERT_TRUE(Press(B::Restart)) << driver_.LastError();
    modal_->AnswerBool(true);
    EXPECT_EQ(restarts, 1);

    // Name input from the profile can be closed; the app's own cannot.
    std::vector<std::optional<std::string>> names;
    controller_->OnNameEntered = [&](std::optional<std::string> n) { names.push_back(n); };
    controller_->UserName = "Ann";
    controller_->EditUserName(false);
    EXPECT_EQ(modal_->Top().kind, "input");
    EXPECT_EQ(modal_->Top().number, 10);
    EXPECT_FALSE(modal_->Top().allowClose);
    modal_->AnswerString(std::string("Bob"));
    ASSERT_TRUE(Press(B::Profile)) << driver_.LastError();
    ASSERT_TRUE(driver_.Click("MenuCanvas/Menu/Screens/UserSettings/Content/BtnChangeName")) << driver_.LastError();
    EXPECT_TRUE(modal_->Top().allowClose);
    // Closing the input without an answer still reports, with no value instead of a name. The
    // app's callback has to handle nullopt as "not changed", apart from a name that was typed.
    modal_->CloseTopmost();
    EXPECT_EQ(names, (std::vector<std::optional<std::string>>{std::string("Bob"), std::nullopt}));
}

// The reader holds 3 rubies, 0 tickets and 10 points throughout, and each check below is measured
// against those balances.
TEST_F(ControllerTest, PriceChecksReportTheFirstShortageOnly) {
    UserStatus status;
    status.rubies = 3;
    status.tickets = 0;
    status.points = 10;
    controller_->UpdateUserStatus(status, nullptr);
    EXPECT_TRUE(controller_->CheckRequiredAssets(0, 0, 0, std::nullopt));
    EXPECT_TRUE(modal_->open.empty());
    // Both prices are too high here, 5 rubies against 3 and 1 ticket against 0, yet only the ruby
    // modal opens. Rubies are checked before tickets, and the first shortage ends the check.
    EXPECT_FALSE(controller_->CheckRequiredAssets(5, 1, 0, std::string("NOT_ENOUGH_RUBY_TO_CHOICE")));
    ASSERT_EQ(modal_->open.size(), 1u);
    EXPECT_EQ(modal_->Top().kind, "ruby");
    EXPECT_EQ(modal_->Top().text, "NOT_ENOUGH_RUBY_TO_CHOICE");
    // Accepting the shortage modal leads on to the shop. The check itself has already returned
    // false by then, so the caller cannot wait for a purchase in that call.
    modal_->AnswerBool(true);
    EXPECT_TRUE(menu_->_shop->IsVisible());
    EXPECT_EQ(UiCode(), "sh");
    EXPECT_FALSE(controller_->CheckRequiredAssets(0, 1, 0, std::nullopt));
    EXPECT_EQ(modal_->Top().kind, "ticket");
    EXPECT_EQ(modal_->Top().text, "<default>");
    modal_->AnswerBool(false);
    // A price equal to the balance is met: 10 points of 10 pass, while 11 of 10 fail and bring up
    // the points message.
    EXPECT_TRUE(controller_->CheckRequiredAssets(0, 0, 10, std::nullopt));
    EXPECT_FALSE(controller_->CheckRequiredAssets(0, 0, 11, std::nullopt));
    EXPECT_EQ(modal_->Top().text, "MS_NOT_ENOUGH_POINT");
}

TEST_F(ControllerTest, BonusesAndBalances) {
    int done = 0;
    controller_->ShowLoginBonus(1, 0, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "Login bonus: tickets bonus not implemented"), 1u);
    // With a modal to show, the callback waits for OK: done stays at 1 while the modal is open and
    // becomes 2 once it is answered.
    controller_->ShowLoginBonus(0, 3, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(modal_->Top().kind, "login");
    modal_->AnswerOK();
    EXPECT_EQ(done, 2);
    controller_->ShowEpisodeBonus(0, 2, [&] { ++done; });
    EXPECT_EQ(modal_->Top().kind, "episode");
    modal_->AnswerOK();

    UserStatus status;
    status.rubies = 7;
    status.tickets = 2;
    status.points = 5;
    // Statuses carry absolute times, while the counters show seconds left. With the manual clock
    // standing still, a time 3725 seconds ahead reads as exactly 3725, and one 5 seconds in the
    // past reads as zero or less.
    status.freeTicketTime = controller_->UnixNow() + 3725;
    status.videoAdTime = controller_->UnixNow() - 5;
    int statusDone = 0;
    controller_->UpdateUserStatus(status, [&] { ++statusDone; });
    EXPECT_EQ(statusDone, 1);  // the first status: at once
    EXPECT_EQ(menu_->_shopHeader->_ruby->GetText(), "7");
    EXPECT_EQ(menu_->_shopHeader->_ticket->GetText(), "2");
    EXPECT_EQ(menu_->_shopHeader->_counter->Timer(), 3725);
    EXPECT_LE(menu_->_videoBtn->_counter->Timer(), 0);
    // The gain is worked out against the previous status: 20 - 5 = 15 points. The message holds
    // back onDone until OK is pressed, so statusDone is still 1 while it is open.
    status.points = 20;
    controller_->UpdateUserStatus(status, [&] { ++statusDone; });
    EXPECT_EQ(statusDone, 1);
    EXPECT_EQ(modal_->Top().text, "You got 15 points");
    modal_->AnswerOK();
    EXPECT_EQ(statusDone, 2);
    status.points = 21;  // one point more: the language's form for one
    controller_->UpdateUserStatus(status, [&] { ++statusDone; });
    EXPECT_EQ(modal_->Top().text, "You got 1 point");
    modal_->AnswerOK();
    EXPECT_EQ(statusDone, 3);
    // A fall from 21 to 3 points shows no message, so onDone runs at once.
    status.points = 3;
    controller_->UpdateUserStatus(status, [&] { ++statusDone; });
    EXPECT_EQ(statusDone, 4);
    // With no status at all onDone is not called, and the count stays at 4. A caller must not rely
    // on it to continue in that case.
    controller_->UpdateUserStatus(std::nullopt, [&] { ++statusDone; });
    EXPECT_EQ(statusDone, 4);
}

TEST_F(ControllerTest, ShopReloadsMissingProducts) {
    int retries = 0;
    // Stands for a reload that fails: it reports no products, registers itself again for the next
    // attempt, and calls next to hand control back. It needs the named std::function type because
    // the lambda refers to itself by reference.
    std::function<void(Action)> failing = [&](Action next) {
        ++retries;
        controller_->SetShopProducts(std::nullopt, failing);
        next();
    };
    controller_->SetShopProducts(std::nullopt, failing);
    ASSERT_TRUE(Press(B::Shop)) << driver_.LastError();
    // One press makes one attempt. The products are still missing when next runs, but that ends in
    // the error message and not in another reload.
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(menu_->_shop->IsVisible());
    EXPECT_EQ(modal_->Top().text, "Network error");
    modal_->AnswerOK();
    // The products are set before next is called, since next goes on to open the shop and must
    // find them there.
    controller_->SetShopProducts(std::nullopt, [&](Action next) {
        ++retries;
        controller_->SetShopProducts(
            std::vector<ProductInfo>{{ShopTab::Rubies, CurrencyKind::Ruby, "$1", 10, false, nullptr}}, nullptr);
        next();
    });
    ASSERT_TRUE(Press(B::Shop)) << driver_.LastError();
    EXPECT_EQ(retries, 2);
    EXPECT_TRUE(menu_->_shop->IsVisible());
    driver_.Step(2);
    EXPECT_EQ(menu_->_shop->Tiles().size(), 1u);
}

TEST_F(ControllerTest, ReviewTimingTable) {
    auto& settings = *controller_->LocalSettings;
    int saves = 0;
    controller_->OnSettingsChanged = [&](LocalUserSettings&) { ++saves; };
    std::vector<int> answers;
    // Gives the callback one entry per call, so the answers at the end can be matched to the rows.
    const auto ask = [&] { controller_->ShowReview([&](int32_t s) { answers.push_back(s); }); };
    struct Row {
        double advance;  // seconds since the previous call
        bool asked;
        int stars;  // the reader's answer when asked
    };
    // The limits are tested to the second. 604,800 is 7 x 86,400, one week, and asks; 604,799 does
    // not. 63 days are 5,443,200 seconds, so the row that asks again after five stars uses one
    // second more.
    const Row rows[] = {
        {0, true, 3},          // new settings: asked
        {60, false, 0},        // within a minute
        {604'800, true, 5},    // a week later: asked, five stars
        {604'800, false, 0},   // five stars: not asked again...
        {5'443'201, true, 0},  // ...until a gap of more than 63 days
        {604'799, false, 0},   // calls more often than weekly never ask
        {604'799, false, 0},
    };
    int row = 0;
    for (const Row& r : rows) {
        clock_->Advance(r.advance);
        // The length of the history is compared so that a review opened by an earlier row is not
        // taken for a new one.
        const size_t before = modal_->history.size();
        ask();
        const bool asked = modal_->history.size() > before && modal_->Top().kind == "review";
        EXPECT_EQ(asked, r.asked) << "row " << row;
        // The time is stored on every call, asked or not, so each gap runs from the previous call
        // and not from the last prompt. The two final rows add up to almost two weeks, yet neither
        // asks.
        EXPECT_EQ(settings.lastAskedForReviewTime, controller_->UnixNow()) << "row " << row;
        if (asked) {
            modal_->AnswerInt(r.stars);
            // One to four stars are followed by a message, which has to be answered before the
            // next row. Five stars and an answer of 0 bring no such message.
            if (r.stars >= 1 && r.stars <= 4) {
                EXPECT_EQ(modal_->Top().kind, "message");
                modal_->AnswerOK();
            }
        }
        ++row;
    }
    // There is one answer for each of the seven calls. A 0 stands both for a call that did not ask
    // and for a prompt answered with 0, and neither reaches analytics.
    EXPECT_EQ(answers, (std::vector<int>{3, 0, 5, 0, 0, 0, 0}));
    EXPECT_EQ(analytics_->reviews, (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(saves, 8);  // every call, and the five-star flag
}

TEST_F(ControllerTest, HouseBannersAreChosenByWeightAndFollowed) {
    std::vector<bool> answers;
    const auto answer = [&](bool v) { answers.push_back(v); };
    // No banners, none for the placement, or the counters shown outside the shop: false at once.
    controller_->ShowAd(AdPlacement::Menu, answer);
    // The numbers 3, 1 and -5 are the weights, and the list after each holds the placements a
    // banner may be used for. None of them allows Launch, so that request is refused.
    controller_->AdBanners =
        std::vector<AdBanner>{{"https://a.example", "a.png", "pkg.a", 3, {AdPlacement::Menu}},
                              {"https://b.example", "b.png", "pkg.b", 1, {AdPlacement::Menu, AdPlacement::Back}},
                              {"https://c.example", "c.png", "pkg.c", -5, {AdPlacement::Menu}}};
    controller_->ShowAd(AdPlacement::Launch, answer);
    menu_->ShowRubyCounter(true);
    controller_->ShowAd(AdPlacement::Menu, answer);
    menu_->ShowRubyCounter(false);
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(loads_.empty());
    EXPECT_TRUE(analytics_->events.empty());

    // Weights 3 and 1 (the negative one never counts): about three to one.
    std::map<std::string, int> picks;
    for (int i = 0; i < 400; ++i) {
        controller_->ShowAd(AdPlacement::Menu, nullptr);
        ASSERT_TRUE(pending_);
        picks[loads_.back()]++;
        // The callback is moved out and pending_ is emptied before the call, so the check at the
        // top of the next round can only pass on a new request.
        auto done = std::move(pending_);
        pending_ = nullptr;
        done(nullptr);  // no picture: answered false
    }
    EXPECT_EQ(cachesMade_, 1);
    EXPECT_EQ(picks.count("c.png"), 0u);
    // The expected share is 3 / (3 + 1) = 0.75. The tolerance of 0.07 accepts from 272 to 328
    // picks of a.png out of 400.
    EXPECT_NEAR(picks["a.png"] / 400.0, 0.75, 0.07);

    // A banner followed: "disp" then "jump", the link opened, true; closed: "disp" only.
    controller_->AdBanners = std::vector<AdBanner>{{"https://b.example", "b.png", "pkg.b", 1, {AdPlacement::Back}}};
    answers.clear();
    analytics_->events.clear();
    controller_->ShowAd(AdPlacement::Back, answer);
    // The loading HUD covers the time until the picture arrives, and it must be gone before the
    // banner modal is shown.
    EXPECT_TRUE(LoadingUI::HUDVisible());
    pending_(std::make_shared<Testing::CpuTexture>(8, 8));
    EXPECT_FALSE(LoadingUI::HUDVisible());
    ASSERT_EQ(modal_->Top().kind, "ad");
    modal_->AnswerBool(true);
    EXPECT_EQ(analytics_->events, (std::vector<std::string>{"ad:pkg.b;disp;back", "ad:pkg.b;jump;back"}));
    EXPECT_EQ(links_->opened, std::vector<std::string>{"https://b.example"});
    controller_->ShowAd(AdPlacement::Back, answer);
    pending_(std::make_shared<Testing::CpuTexture>(8, 8));
    modal_->CloseTopmost();
    // The first showing logged two events and this one adds only its "disp", which makes three.
    // The number of opened links stays at 1.
    EXPECT_EQ(analytics_->events.size(), 3u);
    EXPECT_EQ(links_->opened.size(), 1u);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST_F(ControllerTest, SocialButtonsOpenTheAppThenTheWebPageUnlessPaused) {
    SocialUrls urls;
    urls.facebookUrl = "https://social.example/page";
    urls.facebookAppUrl = "market://details?id=social";
    urls.instagramUrl = "https://photos.example/page";
    controller_->SetSocialUrls(urls);
    ASSERT_TRUE(Press(B::Facebook)) << driver_.LastError();
    EXPECT_EQ(analytics_->events.back(), "click:fb");
    EXPECT_EQ(links_->opened, std::vector<std::string>{"market://details?id=social"});
    ASSERT_TRUE(Press(B::Facebook)) << driver_.LastError();  // within the wait: ignored
    EXPECT_EQ(links_->opened.size(), 1u);
    // Forty steps of 1/30 second make about 1.33 seconds, enough to pass the default OpenAppWait
    // of 1 second, after which the web page is opened.
    driver_.Step(40, 1.0f / 30.0f);
    EXPECT_EQ(links_->opened.back(), "https://social.example/page");
    EXPECT_FALSE(controller_->OpenAppRunning());
    // The app took the reader away: no web page.
    links_->opened.clear();
    ASSERT_TRUE(Press(B::Facebook)) << driver_.LastError();
    // Set only after the app link has been opened, as when another app comes to the front. The
    // flag still stops the web page, so it is read when the wait ends and not when the button is
    // pressed.
    controller_->IsPaused = true;
    driver_.Step(40, 1.0f / 30.0f);
    EXPECT_EQ(links_->opened, std::vector<std::string>{"market://details?id=social"});
    controller_->IsPaused = false;
    // No app link: the web page at once; the Instagram button reports "newsvk".
    links_->opened.clear();
    ASSERT_TRUE(Press(B::Instagram)) << driver_.LastError();
    EXPECT_EQ(analytics_->events.back(), "click:newsvk");
    EXPECT_EQ(links_->opened, std::vector<std::string>{"https://photos.example/page"});
    // A disallowed link is refused by the opener.
    controller_->OpenUrl("file:///etc/passwd");
    EXPECT_EQ(links_->refused, std::vector<std::string>{"file:///etc/passwd"});
    // With no wait the web page follows the app link at once.
    controller_->OpenAppWait = 0;
    links_->opened.clear();
    controller_->OpenApp("market://x", "https://y.example");
    EXPECT_EQ(links_->opened, (std::vector<std::string>{"market://x", "https://y.example"}));
}

}  // namespace
}  // namespace Taleweave::Player::UI
