// The server with no --content: it serves the demo drama the build made, each file with its
// MD5, and the manifest with every asset's hash filled in; and the one language of the demo,
// whose table, fetched as the app fetches it, holds every text the app looks up.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/flow/app_flow.h"
#include "app/flow/play_controller.h"
#include "app/flow/server/http_exchange.h"
#include "app/flow/server/request_sender.h"
#include "app/flow/server/server_client.h"
#include "app/ui/app_texts.h"
#include "assets/delivery/web_resource_provider.h"
#include "common/common_services.h"
#include "common/digest.h"
#include "common/user_data_archive.h"
#include "platform/core/clock.h"
#include "platform/core/context.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/net/http_client.h"
#include "player/ui/i18n_string.h"
#include "records/apis/server_endpoints.h"
#include "tools/testserver/catalog.h"
#include "tools/testserver/content_area.h"
#include "tools/testserver/server_options.h"
#include "tools/testserver/test_folders.h"
#include "tools/testserver/test_server.h"

namespace Taleweave::Tools {
namespace {

TEST(DemoDramaServed, WithoutContentTheServerServesTheDemoDrama) {
    auto parsed = ParseCommandLine({"--port", "0"});
    ASSERT_TRUE(parsed) << parsed.error();
    const CommandLine& line = *parsed;
    std::string error;
    const std::filesystem::path folder = DefaultContentDir();
    ASSERT_EQ(line.server.contentDir, folder);
    TestServer server(line.server);
    ASSERT_TRUE(server.Start(&error)) << error;
    httplib::Client client("127.0.0.1", server.Port());
    const std::string content(Records::kContentPath);

    const auto drama = client.Get(content + "drama.bin");
    ASSERT_TRUE(drama);
    ASSERT_EQ(drama->status, 200);
    const auto expected = Common::Md5HexOfFile(folder / "drama.bin");
    ASSERT_TRUE(expected);
    EXPECT_EQ(Common::Md5Hex(drama->body), *expected);
    EXPECT_EQ(drama->get_header_value("x-amz-meta-customhash"), *expected);

    const auto manifest = client.Get(content + std::string(ContentArea::kManifestName));
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest->status, 200);
    EXPECT_NE(manifest->body.find("data=\"drama.bin\""), std::string::npos);
    const std::regex asset("<asset hash=\"([0-9a-f]{32})\" path=\"([^\"]+)\"/>");
    std::set<std::string> paths;
    for (auto it = std::sregex_iterator(manifest->body.begin(), manifest->body.end(), asset);
         it != std::sregex_iterator(); ++it) {
        const std::string path = (*it)[2];
        paths.insert(path);
        EXPECT_EQ(Common::Md5HexOfFile(folder / path).value_or("missing"), (*it)[1].str()) << path;
    }
    EXPECT_TRUE(paths.contains("drama.bin"));
    EXPECT_TRUE(paths.contains("ep2/ch2/commands.bin"));
    EXPECT_EQ(manifest->body.find("<asset path="), std::string::npos) << "an asset without its hash";
    for (const std::string& logged : server.Log().Lines()) {
        EXPECT_EQ(logged.find("lacks"), std::string::npos) << logged;
        EXPECT_EQ(logged.find("missing"), std::string::npos) << logged;
    }
    EXPECT_EQ(server.Log().CountOf("ERROR"), 0u);
    server.Stop();
}

// The keys the app's screens and flow look up in the language table, with the number of
// arguments the code formats into each ("{0}", "{1}", ...). The flow's built-in texts and the
// download's out-of-space message are added from the code itself.
constexpr const char* kDemoPackage = "com.taleweave.demo";

const std::map<std::string, int> kLookedUpTexts = {
    // start-up, errors, maintenance
    {"NETWORK_DEFAULT_ERROR", 0},
    {"CDN_ERROR", 0},
    {"CHOOSE_LANGUAGE", 0},
    {"MAINTENANCE_TITLE", 0},
    {"MAINTENANCE_MESSAGE", 0},
    {"MAINTENANCE_MESSAGE2", 1},
    {"FORCE_UPDATE_MESSAGE", 0},
    {"DEFAULT_MALE_NAME", 0},
    {"DEFAULT_FEMALE_NAME", 0},
    // modal buttons
    {"BUTTON_OK", 0},
    {"BUTTON_CANCEL", 0},
    {"BUTTON_YES", 0},
    {"BUTTON_NO", 0},
    {"BUTTON_CLOSE", 0},
    {"BUTTON_SUBMIT", 0},
    {"BUTTON_LATER", 0},
    {"BUTTON_SHOP", 0},
    {"BUTTON_GET_TICKET", 0},
    {"BUTTON_CONTINUE", 0},
    {"BUTTON_RESTART", 0},
    {"BUTTON_RESTART_TICKET", 0},
    {"BUTTON_RESTART_CHAPTER", 0},
    {"BUTTON_RESTART_EPISODE", 0},
    {"BUTTON_SELECT_SEASON", 0},
    {"BUTTON_DRAMA_LIST", 0},
    // main menu, seasons, settings
    {"MENU_TITLE", 0},
    {"MENU_RESTART", 0},
    {"MENU_SEASONS", 0},
    {"MENU_SHOP", 0},
    {"MENU_PROFILE", 0},
    {"MENU_SETTINGS", 0},
    {"MENU_MINIGAME", 0},
    {"MENU_MORE_STORIES", 0},
    {"MENU_FACEBOOK", 0},
    {"MENU_TWITTER", 0},
    {"MENU_INSTAGRAM", 0},
    {"MENU_VK", 0},
    {"SEASONS_TITLE", 0},
    {"VIDEO_READY", 0},
    {"BUTTON_RESTART_GAME", 0},
    {"EPISODE_DATA_RESET", 0},
    {"SETTING_NAME", 0},
    {"SETTINGS_TITLE", 0},
    {"SETTINGS_USER_TITLE", 0},
    {"SETTINGS_GAME_TITLE", 0},
    {"SETTINGS_VOLUME", 0},
    {"SETTINGS_TEXT_BACKGROUND", 0},
    {"SETTINGS_AUTO_SPEED", 0},
    {"SETTINGS_TEXT_ANIMATION", 0},
    {"SETTINGS_CHANGE_NAME", 0},
    {"SETTINGS_LANGUAGE", 0},
    {"SETTINGS_ID_COPIED", 0},
    {"SETTINGS_USER_ID", 1},
    // shop and prices
    {"SHOP_TITLE", 0},
    {"SHOP_TAB_RUBIES", 0},
    {"SHOP_TAB_TICKETS", 0},
    {"SHOP_TAB_EXCHANGE", 0},
    {"SHOP_RUBIES_FORMAT", 1},
    {"SHOP_TICKETS_FORMAT", 1},
    {"SHOP_RUBIES_FORMAT_ONE", 0},
    {"SHOP_TICKETS_FORMAT_ONE", 0},
    {"SHOP_POINTS_FORMAT", 1},
    {"SHOP_POINTS_FORMAT_ONE", 0},
    {"SHOP_EARN_POINTS", 0},
    {"SHOP_HOT_DEAL", 0},
    {"PURCHASE_COMPLETE", 0},
    {"PURCHASE_FAILED", 0},
    {"EXCHANGE_COMPLETE", 0},
    {"EXCHANGE_FAILED", 0},
    {"MS_NOT_ENOUGH_RUBY", 0},
    {"MS_NOT_ENOUGH_POINT", 0},
    {"GET_TICKET_NOW", 0},
    {"NOT_ENOUGH_RUBY_TO_CHOICE", 0},
    {"POINT_GET_COMPLETE", 1},
    {"POINT_GET_COMPLETE_ONE", 0},
    // bonuses, videos, reminders
    {"LOGIN_BONUS_TITLE", 0},
    {"LOGIN_BONUS_RUBY_MESSAGE", 0},
    {"LOGIN_BONUS_RUBIES_MESSAGE", 1},
    {"CHAPTER_COMPLETE_BONUS_TITLE", 0},
    {"CHAPTER_COMPLETE_BONUS_RUBY_MESSAGE", 0},
    {"CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE", 1},
    {"GET_ADBONUS_POINT", 1},
    {"GET_ADBONUS_POINT_ONE", 0},
    {"GET_ADBONUS_MULTIPLE_POINT", 1},
    {"NO_AD_ERROR", 0},
    {"NO_AD_ERROR_2", 0},
    {"TICKET_REFILL_TITLE", 0},
    {"TICKET_REFILL_MESSAGE", 0},
    {"REMIND_USER_IN_A_WEEK_TITLE", 0},
    {"REMIND_USER_IN_A_WEEK", 0},
    // in the story: the text box, the chapter and episode ends, restarts, the review
    {"INGAME_AUTO", 0},
    {"INGAME_AUTO_ON", 0},
    {"INGAME_HIDE", 0},
    {"INGAME_BACKLOG", 0},
    {"CHAPTER_END_MESSAGE", 0},
    {"GAME_END_MESSAGE", 0},
    {"RESTART_EPISODE", 0},
    {"RESTART_CHAPTER", 0},
    {"RESTART_CONFIRM_MESSAGE", 0},
    {"RESTART_FINAL_CHAPTER", 0},
    {"RESTART_FROM_FIRST", 0},
    {"REVIEW_TITLE", 0},
    {"REVIEW_MESSAGE", 0},
    {"REVIEW_THANK_YOU_MESSAGE", 0},
    // the desktop's placeholder adverts
    {"AD_PLACEHOLDER_SUBTITLE", 0},
    {"AD_PLACEHOLDER_VIDEO_TITLE", 0},
    {"AD_PLACEHOLDER_VIDEO_NOTE", 0},
    {"AD_PLACEHOLDER_OFFER_WALL_TITLE", 0},
    {"AD_PLACEHOLDER_OFFER_WALL_NOTE", 0},
    {"AD_PLACEHOLDER_OFFER_VIDEO_TITLE", 0},
    {"AD_PLACEHOLDER_OFFER_VIDEO_NOTE", 0},
    {"AD_PLACEHOLDER_INTERSTITIAL_TITLE", 0},
    {"AD_PLACEHOLDER_INTERSTITIAL_NOTE", 0},
    {"AD_PLACEHOLDER_SECONDS_LEFT", 1},
    // the mini-game
    {"BUTTON_BACK", 0},
    {"JACKPOT_TITLE", 0},
    {"JACKPOT_POINTS_CAPTION", 0},
    {"JACKPOT_AVAILABLE", 0},
    {"JACKPOT_UNAVAILABLE", 0},
    {"JACKPOT_LOSE", 0},
    {"JACKPOT_MUTE", 0},
    {"JACKPOT_UNMUTE", 0},
    {"JACKPOT_WIN_POINTS", 1},
    {"JACKPOT_WIN_POINTS_ONE", 0},
};

// The app's server client against the server with no --content: the language list, the
// language of that title (the first when empty) and its texts, then the first login's bonus,
// as the start of the app asks for them.
struct DemoTexts {
    std::vector<std::string> languages;
    std::optional<App::TextMap> texts;
    std::optional<App::BonusInfo> bonus;
    std::optional<std::string> failure;
};

// `options`: more of the server's command line.
DemoTexts FetchDemoTexts(const std::string& title = {}, std::vector<std::string> options = {}) {
    DemoTexts out;
    options.insert(options.begin(), {"--port", "0"});
    auto line = ParseCommandLine(options);
    if (!line) {
        out.failure = line.error();
        return out;
    }
    std::string error;
    TestServer server(line->server);
    if (!server.Start(&error)) {
        out.failure = error;
        return out;
    }
    const auto data = Testing::FreshDir("demo_texts");
    Common::CommonServices::Scope context;  // what the run wires ends with it
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::WorldOptions worldOptions;
    worldOptions.logSink = sink;
    worldOptions.clock = std::make_shared<Platform::ManualClock>();
    Platform::World world(worldOptions);
    {
        Platform::HttpClient http;
        App::HttpClientExchange exchange(http);
        App::RequestSender::Settings settings;
        settings.transport.package = kDemoPackage;
        settings.transport.host = Records::EndpointUrl(server.BaseUrl(), Records::kApiPath);
        settings.transport.oauthHost = Records::EndpointUrl(server.BaseUrl(), Records::kTokenPath);
        settings.transport.clientId = std::string(Records::kOAuthClientId);
        settings.transport.clientSecret = "dev-secret";
        settings.transport.uuid = "uuid-texts";
        settings.transport.guid = "guid-texts";
        settings.version = "0.1.0";
        App::RequestSender sender(std::move(settings), exchange, nullptr, world.Log());
        App::ServerClient client(kDemoPackage, sender, App::DeviceValues{}, Common::UserDataArchive(data), world.Log());
        const auto failed = [&](std::string message) { out.failure = std::move(message); };
        const auto pump = [&](const std::function<bool()>& done) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!done() && !out.failure) {
                if (std::chrono::steady_clock::now() > deadline) {
                    out.failure = "no answer";
                    return false;
                }
                http.Poll(std::chrono::milliseconds(2));
                world.Tick(0.05f);
            }
            return !out.failure;
        };
        bool listed = false;
        client.DownloadLanguageList(
            [&](std::vector<std::string> list) {
                out.languages = std::move(list);
                listed = true;
            },
            failed);
        bool chosen = false;
        if (pump([&] { return listed; }) && !out.languages.empty()) {
            client.SetLanguage(
                title.empty() ? out.languages.front() : title, [&] { chosen = true; }, failed);
            if (pump([&] { return chosen; })) {
                client.DownloadI18N([&](const App::TextMap& texts) { out.texts = texts; }, failed);
                if (pump([&] { return out.texts.has_value(); })) {
                    client.Login(
                        std::nullopt, kDemoPackage, std::nullopt,
                        [&](const App::LoginResult& login) { out.bonus = login.bonus; }, failed);
                    pump([&] { return out.bonus.has_value(); });
                }
            }
        }
    }
    server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return out;
}

// The first login grants what the app shows of a login bonus: rubies, and no tickets, whose
// bonus the app has no view for (it logs an error for one, which a normal start must not).
TEST(DemoDramaServed, ItsFirstLoginGrantsRubiesAndNoTickets) {
    const DemoTexts demo = FetchDemoTexts();
    ASSERT_FALSE(demo.failure) << *demo.failure;
    ASSERT_TRUE(demo.bonus);
    EXPECT_GT(demo.bonus->loginBonusRubies, 0);
    EXPECT_EQ(demo.bonus->loginBonusTickets, 0);
}

// Every key the app looks up, with the number of arguments formatted into it.
std::map<std::string, int> KeysTheAppLooksUp() {
    std::map<std::string, int> keys = kLookedUpTexts;
    for (const auto& [key, text] : App::BuiltInTexts()) keys.emplace(key, 0);
    keys.emplace(std::string(App::WebResourceProvider::kOutOfSpaceMessage), 0);
    return keys;
}

// A text the app shows for `key`: not empty, not the key, with a "{i}" for each argument and
// none past them (it would show as written).
void ExpectShowableText(const std::string& key, const std::string& text, int arguments) {
    const std::regex item(R"(\{(\d+)[^{}]*\})");
    EXPECT_FALSE(text.empty()) << key;
    EXPECT_NE(text, key);
    for (int i = 0; i < arguments; ++i) {
        EXPECT_NE(text.find("{" + std::to_string(i) + "}"), std::string::npos)
            << key << ": " << text << ": no {" << i << "}";
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it) {
        EXPECT_LT(std::stoi((*it)[1].str()), arguments) << key << ": " << text;
    }
}

bool IsProtocolKey(std::string_view key) {
    return std::find(kProtocolTextKeys.begin(), kProtocolTextKeys.end(), key) != kProtocolTextKeys.end();
}

TEST(DemoDramaServed, EachOfItsLanguagesHoldsEveryTextTheAppLooksUp) {
    const DemoTexts demo = FetchDemoTexts();
    ASSERT_FALSE(demo.failure) << *demo.failure;
    // Two languages: the app's first start asks the reader which.
    ASSERT_EQ(demo.languages, (std::vector<std::string>{"English", "日本語"}));

    const std::map<std::string, int> keys = KeysTheAppLooksUp();
    for (const std::string& language : demo.languages) {
        SCOPED_TRACE(language);
        const DemoTexts fetched = FetchDemoTexts(language);
        ASSERT_FALSE(fetched.failure) << *fetched.failure;
        ASSERT_TRUE(fetched.texts);
        const App::TextMap& texts = *fetched.texts;
        for (const auto& [key, arguments] : keys) {
            SCOPED_TRACE(key);
            const auto found = texts.find(key);
            if (found == texts.end()) {
                ADD_FAILURE() << "no text";
                continue;
            }
            ExpectShowableText(key, found->second, arguments);
        }
    }
}

// Against a server that sends only the keys the protocol names, the app's own texts of each of
// its languages hold every other key it looks up (a form for one of a protocol key's count is
// the server's to give or not); and they hold none of the protocol's keys, which show as the
// key when a server leaves them out.
TEST(DemoDramaServed, WithTheProtocolsTextsAloneTheAppsOwnTextsHoldEveryOtherKey) {
    const std::map<std::string, int> keys = KeysTheAppLooksUp();
    for (const auto& [title, language] :
         {std::pair{std::string("English"), App::UI::AppLanguage::English},
          std::pair{std::string(App::PlayController::kJapanese), App::UI::AppLanguage::Japanese}}) {
        SCOPED_TRACE(title);
        const DemoTexts fetched = FetchDemoTexts(title, {"--protocol-texts"});
        ASSERT_FALSE(fetched.failure) << *fetched.failure;
        ASSERT_TRUE(fetched.texts);
        const App::TextMap& served = *fetched.texts;
        for (const auto& [key, text] : served) EXPECT_TRUE(IsProtocolKey(key)) << key;
        EXPECT_TRUE(served.contains("MS_NOT_ENOUGH_RUBY"));
        const std::map<std::string, std::string>& own = App::UI::AppTexts(language);
        for (const auto& [key, text] : own) EXPECT_FALSE(IsProtocolKey(key)) << key;
        for (const auto& [key, arguments] : keys) {
            const auto fromServer = served.find(key);
            const auto fromApp = own.find(key);
            if (fromServer != served.end()) {
                ExpectShowableText(key, fromServer->second, arguments);
            } else if (fromApp != own.end()) {
                ExpectShowableText(key, fromApp->second, arguments);
            } else {
                const std::string_view one = Player::UI::I18NString::kOneSuffix;
                const bool optionalForm = key.ends_with(one) && IsProtocolKey(key.substr(0, key.size() - one.size()));
                EXPECT_TRUE(optionalForm) << key << ": no text";
            }
        }
    }
}

}  // namespace
}  // namespace Taleweave::Tools
