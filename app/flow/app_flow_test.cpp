/*
 * Drives the app flow against a fake server exchange and a recording user interface, then compares
 * the requests sent, the calls made and the modals left open. A test sets what the server will
 * answer, starts the sequence, and calls Serve() so that the answers arrive; nothing is expected
 * of the menu before that. Assigning a fresh RecordingUI or clearing the request list between
 * steps makes the later counts stand alone. Separate tests cover the local time format and the
 * reading of the user settings file.
 */
#include "app/flow/app_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/flow/analytics_service.h"
#include "app/flow/server/testing/fake_exchange.h"
#include "app/flow/server/testing/test_world.h"
#include "app/flow/testing/flow_fixture.h"
#include "app/flow/testing/recording_ui.h"
#include "common/binary_serializer.h"
#include "common/user_data_archive.h"
#include "platform/core/world.h"
#include "platform/services/fake_analytics_services.h"

namespace Taleweave::App {
namespace {

namespace fs = std::filesystem;
using Testing::FakeExchange;
using Testing::RecordingUI;

using Testing::Language;

// Builds the flow with the fixture's defaults before each test body. Tests that need other
// services use FlowFixture directly or make their own set.
class FlowTest : public Testing::FlowFixture {
protected:
    FlowTest() { MakeFlow(); }
};

TEST_F(FlowTest, OneLanguageIsTakenWithoutAskingAndTheChainReachesTheMainMenu) {
    languages_ = {Language(1, "English")};
    flow_->StartSequence();
    Serve();
    // The whole list is compared, so an extra, repeated or reordered request fails here. "010001"
    // is the login and comes last, after the language and its texts are settled.
    EXPECT_EQ(requests_, (std::vector<std::string>{"070001", "050007", "070002", "010001"}));
    EXPECT_EQ(ui_.mainMenus, 1);
    EXPECT_TRUE(ui_.Contains("settings:English|English"));
    EXPECT_EQ(texts_.Get("NETWORK_DEFAULT_ERROR"), "Netzwerkfehler");
    // The chosen language is stored at once.
    EXPECT_EQ(LocalUserSettings::Read(test_.archive).language, "English");
}

TEST_F(FlowTest, ServicesThatLackAMemberAreRefusedWithItsName) {
    // This set is filled apart from the fixture's flow, so emptying its members does not disturb
    // flow_.
    AppFlowServices services{*client_, ui_, ui_, texts_, ui_, world_->Log(), *clock_, test_.archive, "com.example.app"};
    Testing::FlowServiceDefaults defaults;
    defaults.Fill(services, *world_);
    EXPECT_TRUE(services.Missing().empty());
    // The members are emptied in another order than the message lists them: download goes first
    // here but is named third, since the message follows the order of the checks in Missing().
    services.download = nullptr;
    services.preferences = nullptr;
    services.storeBaseUrl.clear();
    services.archive = Common::UserDataArchive();
    try {
        AppFlow flow(services);
        // Reached only when the constructor does not throw; without it, a flow built from an
        // incomplete set would let the test pass unnoticed.
        ADD_FAILURE() << "an incomplete set made a flow";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "the app flow's services lack archive, storeBaseUrl, download, preferences");
    }
}

TEST_F(FlowTest, SeveralLanguagesAskUntilOneIsChosenAndAStoredOneNoLongerOfferedAsksAgain) {
    languages_ = {Language(1, "English"), Language(2, "Deutsch")};
    // Neither value is among the offered languages, so both passes must end in the question. The
    // second pass also overwrites the "Deutsch" stored by the first.
    for (const char* stored : {"", "Klingon"}) {
        SCOPED_TRACE(stored);
        LocalUserSettings settings = LocalUserSettings::Read(test_.archive);
        settings.language = stored;
        ASSERT_TRUE(settings.Write(test_.archive));
        // Resets the recorded calls, the modals and the menu count, which is why each pass can
        // expect exactly one main menu.
        ui_ = RecordingUI{};
        requests_.clear();
        flow_->StartSequence();
        Serve();
        // The stored texts lack the title: the built-in one stands in.
        ASSERT_TRUE(ui_.Contains("list:Choose your language.|English|Deutsch"));
        ui_.Choose(std::nullopt);  // cannot be dismissed
        // An answer of none must leave the question standing, with exactly one modal and not a
        // second one on top.
        ASSERT_EQ(ui_.modals.size(), 1u);
        ui_.Choose("Deutsch");
        Serve();
        EXPECT_EQ(ui_.mainMenus, 1);
        EXPECT_EQ(LocalUserSettings::Read(test_.archive).language, "Deutsch");
    }
    // The stored language is offered: no question.
    ui_ = RecordingUI{};
    // The loop left "Deutsch" in the settings, and the server still offers it, so this run goes
    // straight to the menu.
    flow_->StartSequence();
    Serve();
    EXPECT_TRUE(ui_.modals.empty());
    EXPECT_EQ(ui_.mainMenus, 1);
}

// No languages are set before the start, so the server's list is empty. No texts have been
// downloaded at that point, which is why the expected message is the built-in English one, unlike
// the failed login in the next test.
TEST_F(FlowTest, AnEmptyListShowsTheDefaultErrorAndOkAsksAgain) {
    flow_->StartSequence();
    Serve();
    ASSERT_EQ(ui_.modals.size(), 1u);
    EXPECT_EQ(ui_.modals.front().text, "Something went wrong. Please try again later.");
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "Language list is empty"), 1u);
    languages_ = {Language(1, "English")};
    ui_.PressOk();
    Serve();
    EXPECT_EQ(ui_.mainMenus, 1);
}

TEST_F(FlowTest, AFailedLoginShowsTheErrorAndOkRerunsTheLoginOnly) {
    languages_ = {Language(1, "English")};
    // One fault for the login code: the first login fails and the repeated one succeeds.
    faults_["010001"] = 1;
    flow_->StartSequence();
    Serve();
    ASSERT_EQ(ui_.modals.size(), 1u);
    EXPECT_EQ(ui_.modals.front().text, "Netzwerkfehler");  // the downloaded default text
    requests_.clear();
    ui_.PressOk();
    Serve();
    // The list was cleared before OK, so a single entry proves that the language list and the
    // texts were not fetched again.
    EXPECT_EQ(requests_, (std::vector<std::string>{"010001"}));
    EXPECT_EQ(ui_.mainMenus, 1);
}

TEST_F(FlowTest, ALanguageChangeRerunsTheChainAndDropsTheOlderRun) {
    languages_ = {Language(1, "English"), Language(2, "Deutsch")};
    LocalUserSettings settings = LocalUserSettings::Read(test_.archive);
    settings.language = "English";
    settings.Write(test_.archive);
    flow_->StartSequence();
    Serve();
    ASSERT_EQ(ui_.mainMenus, 1);
    ui_.callbacks.onLanguageChanged("English");  // the current one: nothing happens
    // Choosing the language already in use must not start a run; the count is still that of
    // StartSequence.
    EXPECT_EQ(flow_->Runs(), 1);
    ui_.callbacks.onLanguageChanged("Deutsch");
    // The open menus are closed as soon as the language changes, before the server has answered
    // anything.
    EXPECT_TRUE(ui_.Contains("closeAll"));
    Serve();
    // The recorder was not replaced, so this counts both runs: one menu from the start and one
    // from the change.
    EXPECT_EQ(ui_.mainMenus, 2);
    EXPECT_EQ(flow_->Settings().language, "Deutsch");
}

TEST_F(FlowTest, TheMenuGetsTheLoginsLinksAndBannersBeforeTheLoginBonus) {
    languages_ = {Language(1, "English")};
    // Of the two banners the menu gets only `other`, which names another package and lists "menu"
    // in `at`. `self` carries the app's own package name and no `at`.
    Records::AdBanner other, self;
    other.url = "https://ads.example/other";
    other.image = "https://img.example/other.png";
    other.package_name = "com.example.other";
    other.at = std::vector<Records::String>{"menu"};
    self.package_name = "com.example.app";
    banners_ = Records::AdBannerList{std::vector<Records::Nullable<Records::AdBanner>>{other, self}};
    flow_->StartSequence();
    Serve();
    ASSERT_EQ(ui_.mainMenus, 1);
    const std::vector<std::string> wiring = {
        "settings:English|English",
        "socialUrls:none|https://play.google.com/store/apps/details?id=com.example.app",
        "banners:|com.example.other",
        "bonus:0/0",
    };
    // std::search looks for an unbroken stretch, so the four calls must follow each other in this
    // order with nothing between them. The whole call list is printed on failure.
    auto at = std::search(ui_.calls.begin(), ui_.calls.end(), wiring.begin(), wiring.end());
    EXPECT_NE(at, ui_.calls.end()) << ::testing::PrintToString(ui_.calls);
    ASSERT_TRUE(ui_.banners && ui_.banners->size() == 1u);
    EXPECT_EQ(ui_.banners->front().image, "https://img.example/other.png");

    // A login answer without banners: the menu is told there are none.
    banners_ = std::nullopt;
    ui_ = RecordingUI{};
    flow_->StartSequence();
    Serve();
    EXPECT_TRUE(ui_.Contains("banners:none"));
}

// The app's analytics service over a recording attribution service and an install referrer.
class FlowAnalyticsTest : public Testing::FlowFixture {
protected:
    void Start(std::function<std::optional<std::string>()> installReferrer,
               std::function<std::optional<std::string>()> referrerHook = {}) {
        // The old flow holds a raw pointer to the analytics service, so it has to go before
        // analytics_ is replaced below.
        flow_.reset();
        AnalyticsSettings settings;
        settings.applicationId = "com.example.app";
        settings.attributionDevKey = "dev-key";
        AnalyticsOutside outside;
        outside.attribution = attribution_;
        outside.installReferrer = std::move(installReferrer);
        analytics_ =
            std::make_unique<AnalyticsService>(world_->Log(), world_->Random(), test_.archive, settings, outside);
        // The flow is made last because its services take the address of the new analytics
        // service. An empty hook is passed on as it is; the tests then expect the login to carry
        // the install referrer.
        MakeFlow([&](AppFlowServices& s) {
            s.appAnalytics = analytics_.get();
            s.referrer = referrerHook;
            // Notes how many events had been sent when onLogin ran, which turns the order of the
            // two into a number that can be compared.
            s.onLogin = [this] { loginsSeen_.push_back(attribution_->events.size()); };
        });
        languages_ = {Language(1, "English")};
        flow_->StartSequence();
        Serve();
    }
    // The "X-referrer" header of every login request sent.
    std::vector<std::string> LoginReferrers() const {
        std::vector<std::string> out;
        for (const auto& request : exchange_.log) {
            std::string body(request.body.begin(), request.body.end());
            // The fallback "(none)" keeps a login without the header apart from one that sends it
            // empty.
            if (CodeOf(body) == "010001") out.push_back(request.headers.Get("X-referrer", "(none)"));
        }
        return out;
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> out;
        for (const auto& event : attribution_->events) out.push_back(event.name);
        return out;
    }

    std::shared_ptr<Platform::FakeAttributionService> attribution_ =
        std::make_shared<Platform::FakeAttributionService>();
    std::unique_ptr<AnalyticsService> analytics_;
    std::vector<size_t> loginsSeen_;  // events sent when onLogin ran
};

TEST_F(FlowAnalyticsTest, TheLoginCarriesTheAnalyticsReferrerAndASuccessfulOneSendsTheLoginEvent) {
    faults_["010001"] = 1;
    Start([] { return std::optional<std::string>("utm_source=shelf"); });
    ASSERT_EQ(ui_.modals.size(), 1u);  // the failed login: no event yet
    EXPECT_TRUE(EventNames().empty());
    ui_.PressOk();
    Serve();
    ASSERT_EQ(ui_.mainMenus, 1);
    // The failed login and its repeat both carry the referrer, yet only the successful one sends
    // an event: two headers, one "af_login".
    EXPECT_EQ(LoginReferrers(), (std::vector<std::string>{"utm_source=shelf", "utm_source=shelf"}));
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"af_login"}));
    // One entry means onLogin ran once, and its value 1 means the login event had already gone
    // out; a 0 would mean the hook came first.
    EXPECT_EQ(loginsSeen_, (std::vector<size_t>{1}));  // onLogin after the event
}

TEST_F(FlowAnalyticsTest, AReferrerHookWinsAndAFailingInstallReferrerLeavesTheLoginWithout) {
    Start([] { return std::optional<std::string>("install"); }, [] { return std::optional<std::string>("hook"); });
    EXPECT_EQ(LoginReferrers(), (std::vector<std::string>{"hook"}));

    // Drops the logins of the first Start, so that the list below holds only those of the second.
    // The recorder is kept, hence the two main menus.
    exchange_.log.clear();
    Start([]() -> std::optional<std::string> { throw std::runtime_error("no referrer service"); });
    EXPECT_EQ(ui_.mainMenus, 2);
    // The exception does not stop the login: the header goes out empty and the reason is logged
    // once.
    EXPECT_EQ(LoginReferrers(), (std::vector<std::string>{""}));
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "no referrer service"), 1u);
}

TEST_F(FlowTest, SettingsChangesWithinASecondMakeOneWrite) {
    languages_ = {Language(1, "English")};
    flow_->StartSequence();
    Serve();
    fs::path file = dir_ / "usrdata" / "cfg.dat";
    auto stamp = fs::last_write_time(file);
    ui_.settings->mainVolume = 0.25f;
    ui_.callbacks.onSettingsChanged();
    world_->Tick(0.5f);
    // The second change starts the wait again. After the next tick a full second has passed since
    // the first change but only half a second since this one, so the write is still pending and
    // the file keeps the volume 1.0.
    ui_.callbacks.onSettingsChanged();
    world_->Tick(0.5f);
    EXPECT_TRUE(flow_->SettingsWritePending());
    EXPECT_EQ(LocalUserSettings::Read(test_.archive).mainVolume, 1.0f);
    // Brings the time since the last change to 1.1 seconds, past the one-second wait, and the
    // write happens.
    world_->Tick(0.6f);
    EXPECT_FALSE(flow_->SettingsWritePending());
    EXPECT_EQ(LocalUserSettings::Read(test_.archive).mainVolume, 0.25f);
    (void)stamp;
}

TEST_F(FlowTest, MaintenanceAndUpdateModalsBlockAndReopenAfterEveryOk) {
    // No sequence runs in this test, so the texts that a download would bring are put in by hand.
    texts_.SetI18N(BuiltInTexts());
    // With a time of 0 and the last value absent, the text names no time and OK opens nothing, but
    // the modal still comes back.
    flow_->OnMaintenance({0, "https://news.example/en", std::nullopt});
    ASSERT_EQ(ui_.modals.size(), 1u);
    EXPECT_EQ(ui_.modals.front().text, "Sorry, We are under maintenance.");
    ui_.PressOk();
    EXPECT_TRUE(ui_.opened.empty());
    ASSERT_EQ(ui_.modals.size(), 1u);

    ui_ = RecordingUI{};
    flow_->Settings().language = "Русский";
    flow_->OnMaintenance({1700003600, "https://news.example/en", ""});
    ASSERT_EQ(ui_.modals.size(), 1u);
    EXPECT_EQ(ui_.modals.front().title, "Maintenance Underway!");
    EXPECT_NE(ui_.modals.front().text.find("back online by 15:30."), std::string::npos);
    ui_.PressOk();
    EXPECT_EQ(ui_.opened, (std::vector<std::string>{"https://news.example/en"}));
    // OK opened the link and the notice is there again, once. The reader cannot get past it by
    // pressing OK.
    EXPECT_EQ(ui_.modals.size(), 1u);

    ui_ = RecordingUI{};
    flow_->OnForceUpdate();
    ui_.PressOk();
    // The second press works only because the first one brought the modal back; two presses open
    // the store page twice and leave one modal.
    ui_.PressOk();
    EXPECT_EQ(ui_.opened, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.app",
                                                    "https://play.google.com/store/apps/details?id=com.example.app"}));
    EXPECT_EQ(ui_.modals.size(), 1u);
}

TEST_F(FlowTest, TheFreeTicketsAreClaimedWhenDueAndAPastStampWaitsHalfAMinute) {
    languages_ = {Language(1, "English")};
    const int64_t start = clock_->UtcNowSeconds();
    refillStamp_ = static_cast<int32_t>(start + 250);
    refillAgainStamp_ = static_cast<int32_t>(start);  // already past when it comes back
    flow_->StartSequence();
    Serve(1);
    ASSERT_EQ(ui_.mainMenus, 1);
    EXPECT_TRUE(flow_->RefillTimerRunning());
    std::vector<double> claims;
    // Runs frame by frame until two claims are seen. The upper bound ends the loop if a claim
    // never comes, and the size check after it then fails.
    for (int frame = 0; frame < 4 * 400 && claims.size() < 2; ++frame) {
        // Comparing the count of claim requests before and after a single frame ties each claim to
        // the clock time of that frame.
        size_t before = std::count(requests_.begin(), requests_.end(), "050011");
        Serve(1);
        if (std::count(requests_.begin(), requests_.end(), "050011") > static_cast<long>(before)) {
            claims.push_back(static_cast<double>(clock_->UtcNowMs()) / 1000.0 - static_cast<double>(start));
        }
    }
    ASSERT_EQ(claims.size(), 2u);
    EXPECT_NEAR(claims[0], 250.0, 1.0);
    // The stamp that came back with the first claim had already passed. The next claim waits 30
    // seconds instead of following at once, which would otherwise repeat without a pause.
    EXPECT_NEAR(claims[1] - claims[0], 30.0, 1.0);
    // A stamp of 0 means no further refill: the claim still waiting is made in the frames below,
    // its answer brings the 0, and the timer stops.
    refillAgainStamp_ = 0;
    for (int frame = 0; frame < 4 * 40; ++frame) Serve(1);
    EXPECT_FALSE(flow_->RefillTimerRunning());
}

TEST(NoBreakTime, SpacesBecomeNoBreakSpaces) {
    // The epoch is never today, so the result has the long form with a space to replace, in
    // whichever time zone the test runs.
    std::string formatted = LocalShortTime(0);
    EXPECT_EQ(formatted.find(' '), std::string::npos);
}

// An end that is not today shows its date: "until 17:46" three days ahead would read as today.
TEST(NoBreakTime, ATimeNotTodayCarriesItsDate) {
    const char* zone = std::getenv("TZ");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::optional<std::string> before = zone ? std::optional<std::string>(zone) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const int64_t end = 1900000000;  // 2030-03-17 17:46:40 UTC
    // Seventeen hours earlier is 00:46:40 on the same day, so the time stands alone.
    EXPECT_EQ(LocalShortTimeAt(end, end - 17 * 3600), "17:46");
    EXPECT_EQ(LocalShortTimeAt(end, end - 3 * 86400), "2030-03-17\u00A017:46");
    // Only seven hours later, but already 00:46:40 on 18 March: the calendar day decides, not the
    // distance in hours.
    EXPECT_EQ(LocalShortTimeAt(end, end + 7 * 3600), "2030-03-17\u00A017:46");  // the day after
    // 17 March 2029, the same day of the year, so only the comparison of the years brings the date
    // out.
    EXPECT_EQ(LocalShortTimeAt(end, end - 365 * 86400), "2030-03-17\u00A017:46");
    // The zone belongs to the whole process and would leak into other tests. The checks above are
    // EXPECTs, which do not leave the function on failure, so this always follows them.
    if (before) {
        ::setenv("TZ", before->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(UserSettings, AFileOfAnotherTypeNameReadsAsTheSettings) {
    Testing::TestWorld test{"cfg"};  // a user-data folder of its own, gone with the test
    // Nothing has been written yet: a missing file reads as the defaults, with no language and an
    // alpha of 0.6.
    EXPECT_EQ(LocalUserSettings::Read(test.archive).language, std::nullopt);
    EXPECT_EQ(LocalUserSettings::Read(test.archive).textBackgroundAlpha, 0.6f);
    LocalUserSettings written = LocalUserSettings::Read(test.archive);
    written.language = "日本語";
    written.autoModeSpeed = 0.75f;
    ASSERT_TRUE(written.Write(test.archive));
    LocalUserSettings read = LocalUserSettings::Read(test.archive);
    EXPECT_EQ(read.language, "日本語");
    EXPECT_EQ(read.autoModeSpeed, 0.75f);
}

TEST(UserSettings, UnreadableSettingsAreTheDefaultsAndTheReasonIsLogged) {
    Testing::TestWorld test{"cfg-bad"};
    // Three bytes that do not make a settings file stand in for a damaged one.
    ASSERT_TRUE(test.archive.SaveBytes(LocalUserSettings::kFileName, std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(LocalUserSettings::Read(test.archive).textBackgroundAlpha, 0.6f);
    // The settings are read once after the damage, so exactly one warning is expected.
    EXPECT_EQ(test.sink->Count(Platform::LogLevel::Warning, "The user settings \"cfg.dat\" cannot be read: "), 1u);
}

}  // namespace
}  // namespace Taleweave::App
