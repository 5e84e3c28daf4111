#include "app/flow/server/server_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/flow/server/fake_exchange.h"
#include "app/flow/server/test_world.h"

namespace Taleweave::App {
namespace {

using Testing::FakeExchange;

TEST(ServerConstantsTest, KeysAreReadInTheInvariantFormAndBadTextKeepsTheDefault) {
    TextMap map{{"max_name_size", "12"}, {"app_open_timeout", "2.5"}, {"download_limit", "x"},
                {"required_free_space", "1,5"}, {"unknown_key", "7"}};
    ServerConstants c = ServerConstants::From(&map);
    EXPECT_EQ(c.maxNameSize, 12);
    EXPECT_EQ(c.openAppFallbackDelay, 2.5f);
    EXPECT_EQ(c.downloadLimit, 0);
    EXPECT_EQ(c.requiredFreeSpace, 1);
    EXPECT_EQ(c.requiredFreeBuffer, 1);
    EXPECT_EQ(ServerConstants::From(nullptr).maxNameSize, 10);
}

class ClientTest : public ::testing::Test {
protected:
    ClientTest() {
        RequestSender::Settings settings;
        settings.transport = {"pkg", "http://127.0.0.1:1/api", "http://127.0.0.1:1/oauth/token", "2", "s", "u", "g", 0};
        sender_ = std::make_unique<RequestSender>(settings, exchange_, nullptr, world_->Log());
        NewClient();
    }
    ~ClientTest() override { client_.reset(); }
    void NewClient() { client_ = std::make_unique<ServerClient>("pkg", *sender_, DeviceValues{}, world_->Log()); }
    void Frames() { test_.Frames(1.0); }
    void AnswerToken() {
        if (!exchange_.pending.empty() && exchange_.pending.front().request.url.ends_with("/oauth/token")) {
            exchange_.Answer(FakeExchange::Token());
        }
    }
    Records::I18nResponse Texts(int32_t id, std::string version, std::vector<std::pair<std::string, std::string>> pairs) {
        Records::I18nResponse r;
        Records::I18nTextSet set;
        set.language_id = id;
        set.version = std::move(version);
        set.i18n.emplace();
        for (auto& [k, v] : pairs) {
            Records::I18nEntry e;
            e.text_id = k;
            e.text = v;
            set.i18n->push_back(e);
        }
        r.text_set = set;
        return r;
    }
    // Language list with one entry of `version`, then its choice.
    void ChooseLanguage(std::string version) {
        bool listed = false;
        client_->DownloadLanguageList([&](std::vector<std::string>) { listed = true; }, nullptr);
        AnswerToken();
        Records::LanguageListResponse list;
        Records::LanguageInfo info;
        info.id = 3;
        info.title = "Deutsch";
        info.version = std::move(version);
        list.languages = std::vector<Records::Nullable<Records::LanguageInfo>>{info};
        exchange_.Answer(FakeExchange::Record(list));
        ASSERT_TRUE(listed);
        bool set = false;
        client_->SetLanguage("Deutsch", [&] { set = true; }, nullptr);
        exchange_.Answer(FakeExchange::Record(Records::SetLanguageResponse{}));
        ASSERT_TRUE(set);
    }

    Testing::TestWorld test_{"client"};
    std::unique_ptr<Platform::World>& world_ = test_.world;
    FakeExchange exchange_;
    std::unique_ptr<RequestSender> sender_;
    std::unique_ptr<ServerClient> client_;
};

TEST_F(ClientTest, StoredTextsOfTheSameLanguageAndVersionAreUsedWithoutARequest) {
    ChooseLanguage("7");
    std::optional<TextMap> texts;
    client_->DownloadI18N([&](const TextMap& t) { texts = t; }, nullptr);
    exchange_.Answer(FakeExchange::Record(Texts(3, "7", {{"A", "first"}, {"B", "b"}, {"A", "later"}})));
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->at("A"), "later");  // a later pair wins

    NewClient();  // the next run: the same version is taken from "lang.dat"
    ChooseLanguage("7");
    size_t sent = exchange_.log.size();
    texts.reset();
    client_->DownloadI18N([&](const TextMap& t) { texts = t; }, nullptr);
    Frames();
    ASSERT_TRUE(texts);
    EXPECT_EQ(exchange_.log.size(), sent);
    EXPECT_EQ(texts->at("B"), "b");

    NewClient();  // a newer version is downloaded
    ChooseLanguage("8");
    sent = exchange_.log.size();
    client_->DownloadI18N([&](const TextMap& t) { texts = t; }, nullptr);
    EXPECT_EQ(exchange_.log.size(), sent + 1);
}

TEST_F(ClientTest, UnknownLanguagesAndLoginWithoutLanguageFail) {
    std::vector<std::string> failures;
    auto fail = [&](std::string m) { failures.push_back(std::move(m)); };
    client_->SetLanguage("Deutsch", nullptr, fail);
    client_->Login(std::nullopt, "pkg", std::nullopt, nullptr, fail);
    EXPECT_EQ(failures, (std::vector<std::string>{"Language not found: Deutsch", "Language not set before login"}));
    EXPECT_TRUE(exchange_.log.empty());
}

TEST_F(ClientTest, ALoginAnswerWithoutAManifestFailsAndVersionedConstantsAreKept) {
    ChooseLanguage("1");
    std::vector<std::string> failures;
    client_->Login(std::nullopt, "pkg", std::nullopt, nullptr, [&](std::string m) { failures.push_back(m); });
    Records::LoginResponse answer;
    answer.drama = Records::DramaInfo{};
    answer.constants = Common::OrderedMap<std::string, Records::String>{{"constants_version", "4"}, {"max_name_size", "9"}};
    exchange_.Answer(FakeExchange::Record(answer));
    EXPECT_EQ(failures, (std::vector<std::string>{"CDN_ERROR"}));

    NewClient();
    ChooseLanguage("1");
    client_->Login(std::nullopt, "pkg", std::nullopt, nullptr, nullptr);
    auto request = Records::DecodeRecord<Records::LoginRequest>(exchange_.pending.front().request.body);
    ASSERT_TRUE(request && request->constants_params);
    EXPECT_EQ(request->constants_params->version, "0");  // the failed login stored nothing
}

}  // namespace
}  // namespace Taleweave::App
