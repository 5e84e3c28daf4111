/*
 * Checks the banners and social links that a ServerClient gives after server answers made up by
 * the tests. The fixture builds the client over a FakeExchange, and its helpers start a request
 * and then answer it by hand, so the client's state grows step by step within a test. Tests that
 * log in choose a language first, and the drama list link also needs the texts loaded. The results
 * are read through Banners and Links, which expect the client to call back before its getter
 * returns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/server/server_client.h"
#include "app/flow/server/testing/fake_exchange.h"
#include "app/flow/server/testing/test_world.h"

namespace Taleweave::App {
namespace {

using Testing::FakeExchange;
using Placement = ServerClient::AdPlacement;

Records::AdBanner Banner(std::string package, std::optional<std::vector<std::string>> at) {
    Records::AdBanner b;
    b.url = "https://ads.example/" + package;
    b.image = "https://img.example/" + package + ".png";
    // Moved only here, after both addresses have been built from it.
    b.package_name = std::move(package);
    b.weight = 3;
    if (at) {
        b.at = std::vector<Records::String>(at->begin(), at->end());
    } else {
        // No word list at all, which the client must keep apart from an empty one.
        b.at = std::nullopt;
    }
    return b;
}

Records::AdBannerList BannerList(std::vector<Records::AdBanner> banners) {
    Records::AdBannerList list;
    // Makes the list present even when no banners are passed in.
    list.dramas.emplace();
    for (auto& b : banners) list.dramas->push_back(std::move(b));
    return list;
}

// A client reading in `language` out of a list of two ("Deutsch" id 3, "Russkij" id 6).
class LinksTest : public ::testing::Test {
protected:
    // The sender is built over the exchange first, because the client is given the sender by
    // reference.
    LinksTest() {
        RequestSender::Settings settings;
        settings.transport = {"pkg", "http://127.0.0.1:1/api", "http://127.0.0.1:1/oauth/token", "2", "s", "u", "g", 0};
        sender_ = std::make_unique<RequestSender>(settings, exchange_, nullptr, test_.world->Log());
        client_ =
            std::make_unique<ServerClient>("com.tw.self", *sender_, DeviceValues{}, test_.archive, test_.world->Log());
        ServerClient::SocialPages pages;
        // The two sets differ in every field, so a link taken from the wrong one shows up in the
        // comparisons.
        pages.heroGender2 = {"https://fb.example/m", "fb://page/11",         "https://ig.example/m",
                             "instagram://m",        "https://tw.example/m", "twitter://m"};
        // The Instagram and Twitter app links are filled here too, so a test that finds them none
        // proves that the gender held them back, not a missing setting.
        pages.otherGender = {"https://fb.example/f", "fb://page/22",         "https://ig.example/f",
                             "instagram://f",        "https://tw.example/f", "twitter://f"};
        pages.vkCommunityUrl = "https://vk.example/club";
        client_->SetSocialPages(pages);
    }
    // The client goes first, while the sender it was given and the exchange still exist.
    ~LinksTest() override { client_.reset(); }

    // Does nothing unless a token request is first in the queue, so it can be called without
    // knowing whether the client needs a token.
    void AnswerToken() {
        if (!exchange_.pending.empty() && exchange_.pending.front().request.url.ends_with("/oauth/token")) {
            exchange_.Answer(FakeExchange::Token());
        }
    }
    // Takes two answers, the list and then the choice. The title has to be one of the two in the
    // list.
    void ChooseLanguage(const std::string& title) {
        client_->DownloadLanguageList([](std::vector<std::string>) {}, nullptr);
        AnswerToken();
        Records::LanguageListResponse list;
        // The ids matter to the tests: 3 is expected back as "lang=3", and 6 brings the VK links.
        Records::LanguageInfo de{3, "Deutsch", "1", "de"}, ru{6, "Russkij", "1", "ru"};
        list.languages = std::vector<Records::Nullable<Records::LanguageInfo>>{de, ru};
        exchange_.Answer(FakeExchange::Record(list));
        bool set = false;
        client_->SetLanguage(
            title, [&] { set = true; }, nullptr);
        exchange_.Answer(FakeExchange::Record(Records::SetLanguageResponse{}));
        // A failed ASSERT in a helper leaves the helper only; the test that called it runs on.
        ASSERT_TRUE(set);
    }
    void LoadTexts() {
        Records::I18nResponse r;
        Records::I18nTextSet set;
        // The id of "Deutsch", so this helper belongs after ChooseLanguage("Deutsch").
        set.language_id = 3;
        set.version = "1";
        // Both addresses already have a query, so the pairs that the client appends with '&'
        // continue it.
        set.i18n = std::vector<Records::Nullable<Records::I18nEntry>>{
            Records::I18nEntry{"APP_LIST_MALE_URL", "https://list.example/m?x=1"},
            Records::I18nEntry{"APP_LIST_FEMALE_URL", "https://list.example/f?x=1"}};
        r.text_set = set;
        bool loaded = false;
        client_->DownloadI18N([&](const TextMap&) { loaded = true; }, nullptr);
        exchange_.Answer(FakeExchange::Record(r));
        ASSERT_TRUE(loaded);
    }
    // A login of a drama with that hero gender; `userId` none leaves the status out.
    void Login(int32_t gender, std::optional<std::string> userId,
               Records::Nullable<Records::AdBannerList> banners = std::nullopt) {
        bool loggedIn = false;
        client_->Login(
            std::nullopt, "com.tw.self", std::nullopt, [&](const LoginResult&) { loggedIn = true; }, nullptr);
        Records::LoginResponse answer;
        answer.drama = Records::DramaInfo{};
        answer.drama->sex = static_cast<Records::DramaSex>(gender);
        answer.drama->manifest_list = std::vector<Records::Nullable<Records::ManifestInfo>>{Records::ManifestInfo{}};
        if (userId) {
            answer.user_status = Records::UserStatus{};
            answer.user_status->identifier = *userId;
        }
        // None stands for an answer without banners, which must clear those of an earlier login.
        answer.ad_banners = std::move(banners);
        exchange_.Answer(FakeExchange::Record(answer));
        ASSERT_TRUE(loggedIn);
    }
    std::optional<std::vector<ServerClient::AdBanner>> Banners() {
        std::optional<std::vector<ServerClient::AdBanner>> out;
        bool answered = false;
        client_->GetAdBanners([&](std::optional<std::vector<ServerClient::AdBanner>> b) {
            answered = true;
            out = std::move(b);
        });
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(answered);  // before GetAdBanners returned
        return out;
    }
    ServerClient::SocialLinks Links() {
        std::optional<ServerClient::SocialLinks> out;
        client_->GetSocialUrls([&](ServerClient::SocialLinks l) { out = std::move(l); });
        EXPECT_TRUE(out.has_value());
        // Falls back to empty links, so a callback that never came is a failed check and not a
        // read of an empty optional.
        return out.value_or(ServerClient::SocialLinks{});
    }

    // Members are destroyed in reverse order, so the world and the exchange outlast the sender and
    // the client built on them.
    Testing::TestWorld test_{"links"};
    FakeExchange exchange_;
    std::unique_ptr<RequestSender> sender_;
    std::unique_ptr<ServerClient> client_;
};

// Feeds KeepBanners directly, without a login, so the filtering is tested on its own.
TEST_F(LinksTest, BannersLeaveOutThisAppAndOtherPlacements) {
    EXPECT_FALSE(Banners().has_value());  // no login answer yet

    struct Case {
        const char* what;
        std::vector<Records::AdBanner> list;
        std::vector<std::string> packages;  // of the answer, in order
        // The inner optional tells a banner without a word list from one whose list came out
        // empty.
        std::vector<std::optional<std::vector<Placement>>> placements;
    };
    const std::vector<Case> cases = {
        {"only this app", {Banner("com.tw.self", {{"menu"}}), Banner("com.tw.self", {{"slot"}})}, {}, {}},
        {"unknown placements dropped",
         {Banner("com.tw.other", {{"menu", "foo", "slot"}})},
         {"com.tw.other"},
         {std::vector<Placement>{Placement::Menu, Placement::Slot}}},
        {"every word, server order, self left out",
         {Banner("com.tw.b", {{"launch", "start", "back"}}), Banner("com.tw.self", {{"menu"}}),
          Banner("com.tw.a", std::nullopt)},
         {"com.tw.b", "com.tw.a"},
         {std::vector<Placement>{Placement::Launch, Placement::Start, Placement::Back}, std::nullopt}},
    };
    // All cases share one client, so each also checks that the banners of the case before are
    // gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client_->KeepBanners(BannerList(c.list));
        auto banners = Banners();
        ASSERT_TRUE(banners.has_value());  // an all-self list is an empty list, not none
        // Stops the test on a wrong size, since the loop below indexes the expected lists by the
        // answer's positions.
        ASSERT_EQ(banners->size(), c.packages.size());
        for (size_t i = 0; i < banners->size(); ++i) {
            EXPECT_EQ((*banners)[i].packageName, c.packages[i]);
            EXPECT_EQ((*banners)[i].placements, c.placements[i]);
            EXPECT_EQ((*banners)[i].url, "https://ads.example/" + c.packages[i]);
            EXPECT_EQ((*banners)[i].weight, 3);
        }
    }
    client_->KeepBanners(std::nullopt);  // a later answer without banners
    EXPECT_FALSE(Banners().has_value());
}

// Takes the banners through whole login answers, so it also covers the call from the login to
// KeepBanners.
TEST_F(LinksTest, EachLoginAnswerReplacesTheBanners) {
    ChooseLanguage("Deutsch");
    Login(1, "u1", BannerList({Banner("com.tw.a", {{"menu"}}), Banner("com.tw.self", {{"slot"}})}));
    auto banners = Banners();
    ASSERT_TRUE(banners.has_value());
    ASSERT_EQ(banners->size(), 1u);
    EXPECT_EQ((*banners)[0].packageName, "com.tw.a");
    EXPECT_EQ((*banners)[0].image, "https://img.example/com.tw.a.png");
    EXPECT_EQ((*banners)[0].placements, (std::vector<Placement>{Placement::Menu}));

    Login(1, "u1");  // the next answer carries none
    EXPECT_FALSE(Banners().has_value());
}

// Moves through three states of one client: logged in without texts, with texts but no user id,
// and logged in again with the other gender and a user id.
TEST_F(LinksTest, SocialLinksFollowTheHeroGenderTheTextsTheUserAndTheLanguage) {
    ChooseLanguage("Deutsch");
    Login(1, std::nullopt);
    ServerClient::SocialLinks before = Links();  // texts not loaded yet
    EXPECT_FALSE(before.dramaListUrl.has_value());
    // The first login has gender 1, so the pages come from the set for other genders.
    EXPECT_EQ(before.facebookUrl, "https://fb.example/f");
    EXPECT_EQ(before.facebookAppUrl, "fb://page/22");
    EXPECT_EQ(before.instagramUrl, "https://ig.example/f");
    EXPECT_EQ(before.twitterUrl, "https://tw.example/f");
    EXPECT_FALSE(before.instagramAppUrl.has_value());
    EXPECT_FALSE(before.twitterAppUrl.has_value());
    EXPECT_EQ(before.communityUrl, before.facebookUrl);
    EXPECT_FALSE(before.vkUrl.has_value());
    EXPECT_EQ(before.storeUrl, "https://play.google.com/store/apps/details?id=com.tw.self");

    LoadTexts();
    EXPECT_EQ(Links().dramaListUrl, "https://list.example/f?x=1&appname=com.tw.self&lang=3");  // no user id

    // The id has a space and an '&' to test the escaping: it must come out as "id%207%26x", or the
    // "&x" would start a pair of its own. The texts are not loaded again, so the male address
    // comes from those already kept.
    Login(2, "id 7&x");
    ServerClient::SocialLinks male = Links();
    EXPECT_EQ(male.dramaListUrl, "https://list.example/m?x=1&appname=com.tw.self&userid=id%207%26x&lang=3");
    EXPECT_EQ(male.facebookUrl, "https://fb.example/m");
    EXPECT_EQ(male.instagramAppUrl, "instagram://m");
    EXPECT_EQ(male.twitterAppUrl, "twitter://m");
}

// The texts are never loaded here, which is why the drama list link is none although the user and
// the language are known.
TEST_F(LinksTest, ReadersOfLanguageSixGetTheVkCommunity) {
    ChooseLanguage("Russkij");
    Login(1, "u1");
    ServerClient::SocialLinks links = Links();
    EXPECT_EQ(links.vkUrl, "https://vk.example/club");
    EXPECT_EQ(links.communityUrl, links.vkUrl);
    EXPECT_FALSE(links.dramaListUrl.has_value());
}

}  // namespace
}  // namespace Taleweave::App
