#include "app/flow/server/server_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/flow/server/testing/drama_fixture.h"
#include "app/flow/server/testing/fake_exchange.h"
#include "app/flow/server/testing/test_world.h"
#include "common/binary_serializer.h"
#include "common/user_data_archive.h"

namespace Taleweave::App {
namespace {

using Testing::FakeExchange;

TEST(ServerConstantsTest, KeysAreReadInTheInvariantFormAndBadTextKeepsTheDefault) {
    TextMap map{{"max_name_size", "12"},
                {"app_open_timeout", "2.5"},
                {"download_limit", "x"},
                {"required_free_space", "1,5"},
                {"unknown_key", "7"}};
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
    void NewClient() {
        client_ = std::make_unique<ServerClient>("pkg", *sender_, DeviceValues{}, test_.archive, world_->Log());
    }
    void Frames() { test_.Frames(1.0); }
    void AnswerToken() {
        if (!exchange_.pending.empty() && exchange_.pending.front().request.url.ends_with("/oauth/token")) {
            exchange_.Answer(FakeExchange::Token());
        }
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
        client_->SetLanguage(
            "Deutsch", [&] { set = true; }, nullptr);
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
    exchange_.Answer(FakeExchange::Record(Testing::TextsAnswer(3, "7", {{"A", "first"}, {"B", "b"}, {"A", "later"}})));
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
    answer.constants =
        Common::OrderedMap<std::string, Records::String>{{"constants_version", "4"}, {"max_name_size", "9"}};
    exchange_.Answer(FakeExchange::Record(answer));
    EXPECT_EQ(failures, (std::vector<std::string>{"CDN_ERROR"}));

    NewClient();
    ChooseLanguage("1");
    client_->Login(std::nullopt, "pkg", std::nullopt, nullptr, nullptr);
    auto request = Records::DecodeRecord<Records::LoginRequest>(exchange_.pending.front().request.body);
    ASSERT_TRUE(request && request->constants_params);
    EXPECT_EQ(request->constants_params->version, "0");  // the failed login stored nothing
}

// A logged-in client over a drama of two episodes (e1: c1, c2, c3; e2: c4) whose server
// episode ids are 101 and 202, reading in "Deutsch" (language id 3).
class ProgressTest : public ClientTest {
protected:
    void SetUp() override {
        ChooseLanguage("1");
        bool loggedIn = false;
        client_->Login(
            std::nullopt, "pkg", std::nullopt, [&](const LoginResult&) { loggedIn = true; }, nullptr);
        Records::LoginResponse answer;
        answer.drama = Records::DramaInfo{};
        answer.drama->drama_id = 7;
        answer.drama->manifest_list = std::vector<Records::Nullable<Records::ManifestInfo>>{Records::ManifestInfo{}};
        Records::EpisodeInfo a, b;
        a.episode_id = 101;
        b.episode_id = 202;
        answer.drama->episode_list = std::vector<Records::Nullable<Records::EpisodeInfo>>{a, b};
        exchange_.Answer(FakeExchange::Record(answer));
        ASSERT_TRUE(loggedIn);
        auto drama = std::make_shared<DramaData>(Testing::TwoEpisodeDrama());
        client_->SetDramaData(drama);
    }
    template <class Request>
    std::optional<Request> Sent() {
        if (exchange_.pending.empty()) return std::nullopt;
        return Records::DecodeRecord<Request>(exchange_.pending.front().request.body).Take();
    }
    static Records::SaveSlot Slot(int32_t language, int32_t command, std::string data) {
        Records::SaveSlot slot;
        slot.drama_id = 7;
        slot.episode_id = 101;
        slot.story_id = 1;
        slot.chapter_id = 2;
        slot.language_id = language;
        slot.save_slot = 1;
        slot.command_id = command;
        slot.data = std::move(data);
        return slot;
    }
    static Data::SaveData Save(std::string chapter) {
        Data::SaveData s;
        s.nickName = "Ann";
        s.episodeId = "e1";
        s.chapterId = std::move(chapter);
        s.commandId = "k";
        s.variables = VariableMap{{"now", "2"}};
        s.variablesInit = VariableMap{{"start", "1"}};
        return s;
    }
    std::vector<std::string> failures_;
    ServerClient::Failure fail_ = [this](std::string m) { failures_.push_back(std::move(m)); };
};

// Each context as "<episode>/<chapter>/<metric pairs or ->".
class RecordingContext final : public IAnalyticsContext {
public:
    void SetContext(int32_t episode, int32_t chapter, std::optional<ChoiceMetrics> metrics) override {
        std::string text = std::to_string(episode) + "/" + std::to_string(chapter) + "/";
        if (!metrics) text += "-";
        for (const auto& [choice, recorded] : metrics ? *metrics : ChoiceMetrics{}) text += choice + "=" + recorded;
        contexts.push_back(std::move(text));
    }
    std::vector<std::string> contexts;
};

TEST_F(ProgressTest, LoadPicksTheSlotOfTheLanguageAndUploadsCountOn) {
    std::optional<Data::SaveData> loaded;
    client_->LoadGameProgress(
        "unknown", [&](Data::SaveData s) { loaded = s; }, fail_);
    auto request = Sent<Records::ProgressLoadRequest>();
    ASSERT_TRUE(request && request->chapter_open_params);
    EXPECT_EQ(request->chapter_open_params->episode_id, "101");
    EXPECT_EQ(request->chapter_open_params->chapter_id, "1");
    Records::ProgressLoadResponse answer;
    answer.nicknames = std::vector<Records::Nullable<Records::NicknameEntry>>{Records::NicknameEntry{7, "Ann", {}}};
    const std::string json = R"({"episodeId":"e1","chapterId":"c2","commandId":"k9","variables":{"v":"1"}})";
    answer.save_slots =
        std::vector<Records::Nullable<Records::SaveSlot>>{Slot(4, 50, R"({"svar":{"x":"y"}})"), Slot(3, 4, json)};
    exchange_.Answer(FakeExchange::Record(answer));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->chapterId, "c2");
    EXPECT_EQ(loaded->commandId, "k9");
    EXPECT_EQ(client_->UploadCounter(), 4);

    for (const char* expected : {"5", "6"}) {
        client_->SaveGameProgress(*loaded, nullptr, fail_);
        auto save = Sent<Records::SaveProgressRequest>();
        ASSERT_TRUE(save && save->progress);
        EXPECT_EQ(save->progress->command_id, expected);
        EXPECT_EQ(save->progress->episode_id, "101");
        EXPECT_EQ(save->progress->data, SaveDataToJson(*loaded));
        exchange_.Answer(FakeExchange::Record(Records::SaveProgressResponse{}));
    }

    // Only a slot of another language: the episode starts over and the counter is 0.
    loaded.reset();
    client_->LoadGameProgress(
        "e1", [&](Data::SaveData s) { loaded = s; }, fail_);
    answer.save_slots = std::vector<Records::Nullable<Records::SaveSlot>>{Slot(4, 50, json)};
    exchange_.Answer(FakeExchange::Record(answer));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->chapterId, "c1");
    EXPECT_EQ(loaded->nickName, "Ann");
    EXPECT_FALSE(loaded->commandId);
    EXPECT_EQ(client_->UploadCounter(), 0);
    EXPECT_TRUE(failures_.empty());
}

TEST_F(ProgressTest, ChapterChangesKeepTheRightVariables) {
    std::optional<Data::SaveData> result;
    auto keep = [&](Data::SaveData s, std::optional<UserStatus>) { result = s; };
    client_->JumpToChapter("c4", Save("c2"), keep, fail_);
    auto jump = Sent<Records::ChapterJumpRequest>();
    ASSERT_TRUE(jump && jump->chapter_jump_params);
    EXPECT_EQ(jump->chapter_jump_params->episode_id, "202");
    exchange_.Answer(FakeExchange::Record(Records::ChapterJumpResponse{}));
    exchange_.Answer(FakeExchange::Record(Records::SaveProgressResponse{}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->chapterId, "c4");
    EXPECT_EQ(result->episodeId, "e1");
    EXPECT_EQ(result->variables, (VariableMap{{"start", "1"}}));

    result.reset();
    client_->NextChapter(Save("c2"), keep, fail_);
    exchange_.Answer(FakeExchange::Record(Records::ProgressLoadResponse{}));
    exchange_.Answer(FakeExchange::Record(Records::SaveProgressResponse{}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->chapterId, "c3");
    EXPECT_EQ(result->variables, (VariableMap{{"now", "2"}}));
    EXPECT_EQ(result->variablesInit, (VariableMap{{"now", "2"}}));
    EXPECT_FALSE(result->commandId);

    client_->JumpToChapter("nope", Save("c2"), keep, fail_);
    EXPECT_EQ(failures_, (std::vector<std::string>{"Chapter nope not found"}));
    EXPECT_TRUE(exchange_.pending.empty());
    client_->SaveGameProgress(std::nullopt, nullptr, fail_);
    EXPECT_EQ(failures_.back(), "data is null");
}

TEST_F(ProgressTest, EveryChapterChangeGivesTheAnalyticsItsPositionAndChoiceMetrics) {
    // The drama record of the device, with choice metrics for c2 only.
    RegisterDramaRecordTypes();
    Data::DramaData record;
    record.hash = "h1";
    record.drama = std::make_shared<DramaData>(Testing::TwoEpisodeDrama());
    record.assets.emplace();
    record.choiceMetrics.emplace();
    record.choiceMetrics->insert_or_assign("c2", MetricMap{{"q1", "route_a"}});
    auto bytes = Common::BinarySerializer::Serialize(record);
    ASSERT_TRUE(bytes && test_.archive.SaveBytes(ServerClient::kDramaFile, *bytes));
    Records::ManifestInfo manifest;
    manifest.hash = "h1";
    bool loaded = false;
    client_->LoadDramaData(
        manifest, [&](std::shared_ptr<const DramaData>) { loaded = true; }, fail_);
    ASSERT_TRUE(loaded);

    RecordingContext analytics;
    client_->SetAnalytics(&analytics);
    auto expect = [&](std::vector<std::string> contexts) {
        EXPECT_EQ(analytics.contexts, contexts);
        analytics.contexts.clear();
    };
    auto chapter = [](Data::SaveData, std::optional<UserStatus>) {};

    client_->LoadGameProgress("e1", nullptr, fail_);
    expect({});  // on the answer only
    exchange_.Answer(FakeExchange::Record(Records::ProgressLoadResponse{}));
    expect({"1/1/-"});

    client_->SaveGameProgress(Save("c2"), nullptr, fail_);
    expect({"1/2/q1=route_a"});
    exchange_.Answer(FakeExchange::Record(Records::SaveProgressResponse{}));

    client_->EndChapter(Save("c2"), nullptr, fail_);
    expect({});
    exchange_.Answer(FakeExchange::Record(Records::ChapterEndResponse{}));
    expect({"1/2/q1=route_a"});

    // Next, jump and restart: the new save as it is uploaded, and again once it is.
    client_->NextChapter(Save("c2"), chapter, fail_);
    exchange_.Answer(FakeExchange::Record(Records::ProgressLoadResponse{}));
    exchange_.Answer(FakeExchange::Record(Records::SaveProgressResponse{}));
    expect({"1/3/-", "1/3/-"});
    client_->JumpToChapter("c4", Save("c2"), chapter, fail_);
    exchange_.Answer(FakeExchange::Record(Records::ChapterJumpResponse{}));
    exchange_.Answer(FakeExchange::Record(Records::SaveProgressResponse{}));
    expect({"2/1/-", "2/1/-"});
    client_->RestartChapter(Save("c2"), chapter, fail_);
    exchange_.Answer(FakeExchange::Record(Records::RestartChapterResponse{}));
    exchange_.Answer(FakeExchange::Record(Records::SaveProgressResponse{}));
    expect({"1/2/q1=route_a", "1/2/q1=route_a"});

    client_->ResetGameProgress(Save("c3"), nullptr, fail_);
    exchange_.Answer(FakeExchange::Record(Records::ResetGameProgressResponse{}));
    expect({"1/1/-"});

    // A chapter the drama lacks.
    client_->SaveGameProgress(Save("zz"), nullptr, fail_);
    expect({"0/0/-"});
    exchange_.Answer(FakeExchange::Record(Records::SaveProgressResponse{}));

    // Without analytics nothing is told.
    client_->SetAnalytics(nullptr);
    client_->SaveGameProgress(Save("c2"), nullptr, fail_);
    exchange_.Answer(FakeExchange::Record(Records::SaveProgressResponse{}));
    expect({});
    EXPECT_TRUE(failures_.empty());
}

TEST_F(ProgressTest, ARefusedRestartOfTheFirstChapterResetsTheProgress) {
    std::optional<Data::SaveData> result;
    bool withStatus = true;
    client_->RestartChapter(
        Save("c1"),
        [&](Data::SaveData s, std::optional<UserStatus> status) {
            result = s;
            withStatus = status.has_value();
        },
        fail_);
    exchange_.Answer(FakeExchange::Ok("", {{"X-Status", "2"}}));
    while (!exchange_.pending.empty() && !Sent<Records::ResetGameProgressRequest>()) {
        exchange_.Answer(FakeExchange::Ok("", {{"X-Status", "2"}}));  // the error report
    }
    ASSERT_TRUE(Sent<Records::ResetGameProgressRequest>());
    exchange_.Answer(FakeExchange::Record(Records::ResetGameProgressResponse{}));
    ASSERT_TRUE(result);
    EXPECT_FALSE(withStatus);
    EXPECT_EQ(result->chapterId, "c1");
    EXPECT_FALSE(result->variables);
    EXPECT_TRUE(failures_.empty());

    // Elsewhere the refusal is reported.
    client_->RestartChapter(Save("c2"), nullptr, fail_);
    while (!exchange_.pending.empty() && exchange_.pending.front().request.headers.Get("X-report") == "1") {
        exchange_.Answer(FakeExchange::Ok("", {{"X-Status", "1"}}));  // an earlier error report
    }
    exchange_.Answer(FakeExchange::Ok("", {{"X-Status", "2"}}));
    EXPECT_EQ(failures_, (std::vector<std::string>{"X_RESPONSE_STATUS: Error"}));
}

}  // namespace
}  // namespace Taleweave::App
