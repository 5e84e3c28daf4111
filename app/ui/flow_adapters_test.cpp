// The translations of the flow's UI adapters: ad placements, badge counts, balances, the
// language table, the settings the menu edits for the flow, the outside links and house
// banners, and the menu's analytics events.

#include "app/ui/flow_adapters.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/ui/ui_builder.h"
#include "player/engine/story_context.h"
#include "player/ui/i18n_string.h"
#include "player/ui/interface_services.h"
#include "player/ui/menus/menu_builders.h"
#include "player/ui/menus/menu_text.h"

namespace Taleweave::App::UI {
namespace {

namespace PUI = Player::UI;

// A link opener that opens nothing: it keeps each URL in call order and reports success, so a test
// can compare the exact list of links the menu asked for.
class RecordingLinks final : public Platform::ILinkOpener {
public:
    bool Open(std::string_view url) override {
        // The text is copied into the list's own string, because a string_view may point at
        // characters that are gone by the time the test looks.
        opened.emplace_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

TEST(FlowAdaptersTest, PlacementsBadgesAndBalances) {
    // A placement word has to match exactly, case included: "Launch" with a capital gives Other,
    // just as the empty word and the unknown "video" do.
    const std::pair<const char*, PUI::AdPlacement> placements[] = {
        {"launch", PUI::AdPlacement::Launch}, {"start", PUI::AdPlacement::PlayStart}, {"menu", PUI::AdPlacement::Menu},
        {"back", PUI::AdPlacement::Back},     {"slot", PUI::AdPlacement::Slot},       {"", PUI::AdPlacement::Other},
        {"Launch", PUI::AdPlacement::Other},  {"video", PUI::AdPlacement::Other},
    };
    for (const auto& [word, at] : placements) EXPECT_EQ(PlacementOf(word), at) << word;

    // The whole text must be a number to count as one: "4x" starts with a digit but counts 1, the
    // same as "new". A number too large for int32_t, such as 99999999999, stays at INT32_MAX
    // instead of wrapping round or falling back to 1.
    const std::pair<const char*, int32_t> badges[] = {
        {"", 0}, {"0", 0}, {"3", 3}, {"-2", 0}, {"new", 1}, {"4x", 1}, {"99999999999", INT32_MAX},
    };
    for (const auto& [badge, count] : badges) EXPECT_EQ(BadgeCount(badge), count) << badge;

    // Each field gets a different value, the two times being 100 apart, so a conversion that mixed
    // up two fields would fail below. The user id stays empty for the first conversion, which has
    // to give no id rather than an empty one.
    UserStatus status;
    status.points = 7;
    status.tickets = 2;
    status.rubies = 40;
    status.freeTicketTimeStamp = 1'800'000'100;
    status.videoBonusTimeStamp = 1'800'000'200;
    PUI::UserStatus menu = MenuStatusOf(status);
    EXPECT_EQ(menu.userId, std::nullopt);
    EXPECT_EQ(menu.points, 7);
    EXPECT_EQ(menu.tickets, 2);
    EXPECT_EQ(menu.rubies, 40);
    EXPECT_EQ(menu.freeTicketTime, 1'800'000'100);
    EXPECT_EQ(menu.videoAdTime, 1'800'000'200);
    status.userId = "reader-9";
    EXPECT_EQ(MenuStatusOf(status).userId, "reader-9");
}

TEST(FlowAdaptersTest, LanguageTableRefreshesRegisteredTexts) {
    Player::UI::InterfaceServices::Scope story;  // the table and the registrations are this test's
    Platform::World world;
    auto& canvas = Platform::UI::Build::MakeCanvas(world, "Canvas");
    auto& label = Platform::UI::Build::Label(canvas.GetObject(), "Label", "BUTTON_OK");
    // The label is made with a key and registered before a table exists. Nothing else in the test
    // touches its text, so the tables set below can reach it only through this registration.
    PUI::I18NString::Register(&label);

    LanguageTable table;
    EXPECT_FALSE(table.Has("BUTTON_OK"));
    EXPECT_EQ(table.Get("BUTTON_OK"), "BUTTON_OK");
    // The literal "one\\ntwo" holds a backslash and the letter n as two characters, the way a line
    // break is written in the table; Get is expected to return a real newline in their place.
    table.SetI18N(TextMap{{"BUTTON_OK", "OK"}, {"TWO_LINES", "one\\ntwo"}});
    EXPECT_TRUE(table.Has("BUTTON_OK"));
    EXPECT_FALSE(table.Has("MISSING"));
    EXPECT_EQ(table.Get("MISSING"), "MISSING");
    EXPECT_EQ(table.Get("TWO_LINES"), "one\ntwo");
    EXPECT_EQ(label.GetText(), "OK");
    // A second table replaces the first instead of being merged into it: the label changes from
    // "OK" to "D'accord" without registering again, and TWO_LINES, which only the first table had,
    // is gone.
    table.SetI18N(TextMap{{"BUTTON_OK", "D'accord"}});
    EXPECT_EQ(label.GetText(), "D'accord");
    EXPECT_FALSE(table.Has("TWO_LINES"));
}

// A table with none of the keys the app named: its own texts of the reader's language show
// (the id line and the shop's counted formats among them), the table's texts win where it has
// them, and a key it was to send shows as itself.
TEST(FlowAdaptersTest, LanguageTableFillsTheAppsOwnKeysInTheReadersLanguage) {
    Player::UI::InterfaceServices::Scope story;
    Platform::World world;
    PUI::MenuUI& menu = PUI::Build::BuildMenu(world);
    auto& canvas = Platform::UI::Build::MakeCanvas(world, "Canvas");
    auto& label = Platform::UI::Build::Label(canvas.GetObject(), "Label", "SETTINGS_TITLE");
    PUI::I18NString::Register(&label);

    LanguageTable table;
    // SETTINGS_TITLE is not among these two keys, so the label's "Settings" can come only from the
    // app's own English texts.
    table.SetI18N(TextMap{{"NETWORK_DEFAULT_ERROR", "Oops"}, {"MENU_SHOP", "Store"}});
    EXPECT_EQ(label.GetText(), "Settings");
    EXPECT_EQ(table.Get("MENU_SHOP"), "Store");
    EXPECT_TRUE(table.Has("SHOP_TITLE"));
    // The table lacks both SHOP_TITLE and this key, but only SHOP_TITLE is found among the app's
    // own texts. A key found in neither place makes Has false and Get return the key itself.
    EXPECT_FALSE(table.Has("MS_NOT_ENOUGH_RUBY"));
    EXPECT_EQ(table.Get("MS_NOT_ENOUGH_RUBY"), "MS_NOT_ENOUGH_RUBY");
    // Neither the menu nor FormatCount is handed `table`; they find these texts because SetI18N
    // installed them where the player's own code looks them up.
    menu.SetUserID("100001");
    EXPECT_EQ(menu._generalSettings->_userID->GetText(), "UserID: 100001");
    EXPECT_EQ(PUI::FormatCount("SHOP_RUBIES_FORMAT", 1), "1 ruby");

    // SetLanguage alone has to change the registered label and the count format; no second SetI18N
    // call follows it.
    table.SetLanguage(std::string(PlayController::kJapanese));
    EXPECT_EQ(label.GetText(), "設定");
    EXPECT_EQ(PUI::FormatCount("SHOP_RUBIES_FORMAT", 20), "ルビー20個");
    table.SetLanguage("English");
    EXPECT_EQ(label.GetText(), "Settings");

    // Each language has a text for every key the other has.
    const auto& english = AppTexts(AppLanguage::English);
    const auto& japanese = AppTexts(AppLanguage::Japanese);
    // Equal sizes together with every English key being found in the Japanese texts mean that the
    // two key sets are the same, so the loop needs to go one way only.
    ASSERT_EQ(english.size(), japanese.size());
    for (const auto& [key, text] : english) {
        EXPECT_FALSE(text.empty()) << key;
        EXPECT_TRUE(japanese.contains(key)) << key;
    }
}

TEST(FlowAdaptersTest, MenuSettingsEditsReachTheFlowsSettings) {
    Player::UI::InterfaceServices::Scope story;  // the menu's parts are this test's
    Platform::World world;
    PUI::MenuUI& menu = PUI::Build::BuildMenu(world);
    PUI::MenuController controller(PUI::MenuServices{});
    MenuPresenter presenter(controller, menu);
    int changes = 0;
    std::vector<std::optional<std::string>> languages;
    MenuCallbacks callbacks;
    callbacks.onSettingsChanged = [&] { ++changes; };
    callbacks.onLanguageChanged = [&](std::optional<std::string> language) { languages.push_back(language); };
    presenter.SetCallbacks(callbacks);

    LocalUserSettings settings;
    settings.language = "English";
    settings.mainVolume = 0.8f;
    settings.typingEffect = true;
    presenter.SetSettings(settings, {"English", "Deutsch"});
    ASSERT_TRUE(controller.LocalSettings);
    EXPECT_EQ(controller.LocalSettings->language, "English");
    EXPECT_FLOAT_EQ(controller.LocalSettings->mainVolume, 0.8f);
    EXPECT_EQ(controller.Languages, (std::vector<std::string>{"English", "Deutsch"}));

    // What the settings screen does with a slider and the review prompt's state.
    controller.LocalSettings->mainVolume = 0.25f;
    controller.LocalSettings->typingEffect = false;
    controller.LocalSettings->lastAskedForReviewTime = 1234;
    controller.LocalSettings->language = "Deutsch";
    // The copy is edited first and the handler called afterwards, the order the write-back relies
    // on: the handler carries the new values into `settings`, so 0.8 becomes 0.25, and then runs
    // onSettingsChanged once.
    controller.OnSettingsChanged(*controller.LocalSettings);
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(settings.mainVolume, 0.25f);
    EXPECT_FALSE(settings.typingEffect);
    EXPECT_EQ(settings.lastAskedForReviewTime, 1234);
    EXPECT_EQ(settings.language, "English");  // a language changes through its own callback

    controller.OnLanguageSelected(std::string("Deutsch"));
    ASSERT_EQ(languages.size(), 1u);
    EXPECT_EQ(languages[0], "Deutsch");

    // New callbacks replace the old ones.
    int later = 0;
    MenuCallbacks next;
    next.onSettingsChanged = [&] { ++later; };
    presenter.SetCallbacks(next);
    controller.OnSettingsChanged(*controller.LocalSettings);
    // `next` has no onLanguageChanged, so this choice must be dropped quietly; calling an empty
    // std::function would throw. The list keeps its single entry, which also shows that the
    // earlier callback is no longer reached.
    controller.OnLanguageSelected(std::string("English"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(languages.size(), 1u);
}

TEST(FlowAdaptersTest, LinksAndBannersReachTheMenuInItsOwnTypes) {
    Player::UI::InterfaceServices::Scope story;  // the menu's parts are this test's
    Platform::World world;
    PUI::MenuUI& menu = PUI::Build::BuildMenu(world);
    auto links = std::make_shared<RecordingLinks>();
    PUI::MenuServices services;
    // The services share the opener with the test, which keeps its own pointer to read `opened`
    // later.
    services.links = links;
    PUI::MenuController controller(services);
    MenuPresenter presenter(controller, menu);

    // The Instagram links and the Twitter app link are left unset. The menu's fields are plain
    // text, so a missing link has to arrive there as an empty string.
    ServerClient::SocialLinks social;
    social.dramaListUrl = "https://list.example/f?appname=a";
    social.communityUrl = "https://vk.example/club";
    social.facebookUrl = "https://fb.example/f";
    social.facebookAppUrl = "fb://page/22";
    social.twitterUrl = "https://tw.example/f";
    social.vkUrl = "https://vk.example/club";
    social.storeUrl = "https://store.example/details?id=a";
    PUI::SocialUrls urls = MenuSocialUrlsOf(social);
    EXPECT_EQ(urls.moreStoriesUrl, "https://list.example/f?appname=a");
    EXPECT_EQ(urls.communityUrl, "https://vk.example/club");
    EXPECT_EQ(urls.facebookUrl, "https://fb.example/f");
    EXPECT_EQ(urls.facebookAppUrl, "fb://page/22");
    EXPECT_EQ(urls.instagramUrl, "");  // none is no link
    EXPECT_EQ(urls.instagramAppUrl, "");
    EXPECT_EQ(urls.twitterUrl, "https://tw.example/f");
    EXPECT_EQ(urls.twitterAppUrl, "");
    EXPECT_EQ(urls.vkUrl, "https://vk.example/club");
    EXPECT_EQ(urls.storeUrl, "https://store.example/details?id=a");
    EXPECT_EQ(MenuSocialUrlsOf(ServerClient::SocialLinks{}).moreStoriesUrl, "");

    presenter.SetSocialUrls(social);
    controller.OpenMoreStories();
    EXPECT_EQ(links->opened, (std::vector<std::string>{"https://list.example/f?appname=a"}));

    using At = ServerClient::AdPlacement;
    // "com.b" comes before "com.a", so a conversion that sorted by package would fail the index
    // checks below.
    std::vector<ServerClient::AdBanner> banners = {
        {"https://ads.example/b", "https://img.example/b.png", "com.b", 4,
         std::vector<At>{At::Launch, At::Start, At::Menu, At::Back, At::Slot}},
        {"https://ads.example/a", "https://img.example/a.png", "com.a", 1, std::nullopt},
    };
    presenter.SetBanners(banners);
    // The optional is tested before its size is read, and a failure ends the test here, before the
    // lines below dereference it.
    ASSERT_TRUE(controller.AdBanners && controller.AdBanners->size() == 2u);
    // This reference points into the controller's list, so it may be used only until SetBanners is
    // called again.
    const PUI::AdBanner& b = (*controller.AdBanners)[0];
    EXPECT_EQ(b.url, "https://ads.example/b");
    EXPECT_EQ(b.imageUrl, "https://img.example/b.png");
    EXPECT_EQ(b.package, "com.b");
    EXPECT_EQ(b.weight, 4);
    // The server's Start becomes the menu's PlayStart; the other four keep their names and their
    // order.
    EXPECT_EQ(b.placements,
              (std::vector<PUI::AdPlacement>{PUI::AdPlacement::Launch, PUI::AdPlacement::PlayStart,
                                             PUI::AdPlacement::Menu, PUI::AdPlacement::Back, PUI::AdPlacement::Slot}));
    EXPECT_EQ((*controller.AdBanners)[1].package, "com.a");
    EXPECT_TRUE((*controller.AdBanners)[1].placements.empty());  // no placements: an empty list
    presenter.SetBanners(std::nullopt);
    EXPECT_FALSE(controller.AdBanners.has_value());
}

TEST(FlowAdaptersTest, TheMenusEventsBecomeAnalyticsRecords) {
    Player::UI::InterfaceServices::Scope story;  // the menu's parts are this test's
    Platform::World world;
    AnalyticsService service(world.Log(), world.Random(), Common::UserDataArchive());
    service.SetContext(2, 1, std::nullopt);
    // The adapter holds only a reference to the service, so the service is declared first and is
    // destroyed after it.
    MenuAnalytics analytics(service);
    // The values are joined in order with semicolons into one text, and the record carries the
    // context set above: episode 2, chapter 1.
    analytics.LogMetric("ad", {"com.example.other", "disp", "menu"});
    analytics.LogReview(5);
    ASSERT_EQ(service.Queue().size(), 2u);
    // Records are queued in the order they were logged, the metric at 0 and the review at 1. The
    // cast gives null for a record of another kind, hence the check before its fields are read.
    auto metric = std::dynamic_pointer_cast<Data::MetricsAnalyticsData>(service.Queue()[0]);
    ASSERT_TRUE(metric);
    EXPECT_EQ(metric->key, "ad");
    EXPECT_EQ(metric->value, "com.example.other;disp;menu");
    EXPECT_EQ(metric->episode_id, 2);
    EXPECT_EQ(metric->chapter_id, 1);
    auto review = std::dynamic_pointer_cast<Data::ReviewAnalyticsData>(service.Queue()[1]);
    ASSERT_TRUE(review);
    EXPECT_EQ(review->star, 5);
}

}  // namespace
}  // namespace Taleweave::App::UI
