/*
 * These tests drive a RequestSender against a fake exchange, which holds posted requests in
 * pending until the test answers them. The first send of a test waits behind a token request, so
 * NextPost answers that one and hands over the API request behind it. Later sends in the same test
 * post at once, since the sender then holds a token. The outcome is read from the callbacks, the
 * captured log, the analytics ids and whatever is left in pending. The last test checks a table of
 * resend policies and needs no sender.
 */
#include "app/flow/server/request_sender.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "app/flow/server/testing/fake_exchange.h"
#include "platform/core/world.h"
#include "player/engine/context_world.h"
#include "player/engine/story_context.h"

namespace Taleweave::App {
namespace {

using Platform::HttpHeaders;
using Testing::FakeExchange;

// Stands in for the analytics queue. The pending text is fixed and does not follow ids, so tests
// read the ids set to learn what was acknowledged and the enabled flag to learn whether the queue
// was switched off.
class FakeAnalytics final : public Records::AnalyticsDelegate {
public:
    // Both conditions count: after Disable the ids stay in the set but are no longer pending.
    bool HasPendingRecords() override { return enabled && !ids.empty(); }
    std::string GetPendingJson() override { return R"({"list":[{"id":"a1"},{"id":"b2"}]})"; }
    // The list and each of its entries may be missing, and both cases are skipped. Erasing an id
    // that is not in the set changes nothing.
    void Remove(const Records::List<Records::String>& list) override {
        if (!list) return;
        for (const auto& id : *list) {
            if (id) ids.erase(*id);
        }
    }
    void Disable() override { enabled = false; }
    std::set<std::string> ids{"a1", "b2"};
    bool enabled = true;
};

// Member order matters here. Members are destroyed in reverse, so sender_ goes before the
// analytics, exchange and world it was built with.
class SenderTest : public ::testing::Test {
protected:
    SenderTest() {
        Platform::WorldOptions options;
        options.logSink = sink_;
        options.clock = std::make_shared<Platform::ManualClock>();
        world_ = std::make_unique<Platform::World>(options);
        // The context gets a bare pointer while world_ keeps the ownership, so the world must not
        // be replaced during a test.
        story_.Context().world = world_.get();
        RequestSender::Settings settings;
        // The values are positional, and several neighbours are plain strings, so two swapped ones
        // would still compile. The ending of the token URL matters: NextPost recognises a token
        // request by it.
        settings.transport = {
            "com.example.app", "http://127.0.0.1:1/api", "http://127.0.0.1:1/oauth/token", "2", "s", "u", "g", 0};
        settings.version = "1.2.3";
        sender_ = std::make_unique<RequestSender>(settings, exchange_, &analytics_, world_->Log());
    }

    // Answers the token request when one waits, and gives the API request.
    Platform::HttpRequest& NextPost() {
        // Needs at least one waiting request, as front() on an empty container is undefined.
        // Answering the token request makes the sender post the API request, which then stands at
        // the front. The returned reference points into pending, so a caller that goes on to send
        // or answer should copy the request first.
        if (exchange_.pending.front().request.url.ends_with("/oauth/token")) exchange_.Answer(FakeExchange::Token());
        return exchange_.pending.front().request;
    }

    template <class T>
    std::optional<T> Decoded(const Platform::HttpRequest& request) {
        // Gives an empty optional when the body does not decode, which is why the tests assert on
        // the result before they look inside.
        return Records::DecodeRecord<T>(request.body).Take();
    }

    // First, so that it is current while the test runs and outlives the world.
    Player::StoryContext::Scope story_;
    // Shared with the world's options, so the test can count and read the entries that the sender
    // logs.
    std::shared_ptr<Platform::CaptureSink> sink_ = std::make_shared<Platform::CaptureSink>();
    std::unique_ptr<Platform::World> world_;
    FakeExchange exchange_;
    FakeAnalytics analytics_;
    std::unique_ptr<RequestSender> sender_;
    std::vector<std::string> failures_;
};

Records::LoginRequest LoginRequest() {
    Records::LoginRequest request;
    request.SetAccountId("user");
    request.SetPackageName("com.example.app");
    request.SetConstantsVersion("0");
    request.SetAppType(Records::AppType::Line1);
    return request;
}

TEST_F(SenderTest, LoginCarriesTheAnalyticsAndItsHeadersAndTheAnswerRemovesTheAcknowledgedIds) {
    Records::RequestHeaderValues values;
    // An empty referrer counts as set. It goes out as "X-referrer=" just like the missing device
    // name, but only the latter is expected in the error log.
    values.referrer = "";
    values.packageName = "com.example.app";
    values.countryCode = "DE";  // no device name: sent empty, logged
    bool ok = false;
    // The request is passed without an analytics upload. The sender adds it, as the decoded body
    // shows further down.
    sender_->Send<Records::LoginApi>(
        LoginRequest(), [&](Records::LoginResponse) { ok = true; }, nullptr, values);
    // A copy, because the next Send and Answer change pending and could leave a reference
    // dangling.
    Platform::HttpRequest login = NextPost();
    std::vector<std::string> names;
    // Joining name and value into one list makes the comparison exact: an extra, repeated or
    // reordered header fails the test as well as a wrong value.
    for (const auto& h : login.headers) names.push_back(h.name + "=" + h.value);
    EXPECT_EQ(names,
              (std::vector<std::string>{"X-versionCheck=1", "X-appVersion=1.2.3", "X-osType=2", "X-countryCode=DE",
                                        "X-deviceName=", "X-referrer=", "X-appType=1", "X-packagename=com.example.app",
                                        "X-analytics=1", "Content-Type=application/x-msgpack",
                                        "Accept=application/json", "Authorization=Bearer tok-1"}));
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "Header X-deviceName was not set while was required"), 1u);
    auto decoded = Decoded<Records::LoginRequest>(login);
    ASSERT_TRUE(decoded && decoded->analytics_upload);
    // The text must equal what GetPendingJson returned, character for character, so the sender may
    // not reformat it.
    EXPECT_EQ(decoded->analytics_upload->json, R"({"list":[{"id":"a1"},{"id":"b2"}]})");

    // A user status sent meanwhile carries nothing: one upload at a time.
    sender_->Send<Records::UserStatusApi>(Records::UserStatusRequest{}, nullptr, nullptr);
    // The login is still unanswered at the front, so the new request is at the back. It was posted
    // without another token request.
    Platform::HttpRequest status = exchange_.pending.back().request;
    EXPECT_FALSE(status.headers.Contains("X-analytics"));
    auto statusDecoded = Decoded<Records::UserStatusRequest>(status);
    ASSERT_TRUE(statusDecoded);
    EXPECT_FALSE(statusDecoded->analytics_upload);

    Records::LoginResponse answer;
    // Only a1 is acknowledged of the two ids uploaded, so b2 must survive for a later upload.
    answer.acknowledged_ids = std::vector<Records::String>{"a1"};
    // The oldest pending request is answered, here the login, while the user status goes on
    // waiting.
    exchange_.Answer(FakeExchange::Record(answer));
    EXPECT_TRUE(ok);
    EXPECT_EQ(analytics_.ids, (std::set<std::string>{"b2"}));
    // The flag follows the upload and not requests in general: it is cleared although the user
    // status has no answer yet.
    EXPECT_FALSE(sender_->AnalyticsInFlight());
}

TEST_F(SenderTest, AnAnswerWithAnalyticsOffDisablesTheQueue) {
    sender_->Send<Records::UserStatusApi>(Records::UserStatusRequest{}, nullptr, nullptr);
    NextPost();
    // The header name is written in lower case on purpose, while requests carry "X-analytics", so
    // the lookup has to ignore case. The status and the record are those of a success, which
    // leaves the header as the only reason to disable the queue.
    exchange_.Answer(FakeExchange::Record(Records::UserStatusResponse{}, {{"X-Status", "1"}, {"x-analytics", "0"}}));
    EXPECT_FALSE(analytics_.enabled);
    EXPECT_FALSE(sender_->AnalyticsInFlight());
}

TEST_F(SenderTest, AnErrorStatusIsReportedOnceWithARedactedLogLineAndAReportIsNeverReported) {
    Records::PurchaseReceiptRequest purchase;
    // A marker text that is easy to search for, both in the report and in the log.
    purchase.SetReceipt("SECRET-RECEIPT");
    purchase.SetCurrencyCode("EUR");
    purchase.SetLocalizedPrice(Records::Decimal{99, 2});
    sender_->Send<Records::PurchaseReceiptApi>(purchase, nullptr, [&](std::string m) { failures_.push_back(m); });
    NextPost();
    // The HTTP exchange itself succeeds. The failure comes from the X-Status header alone, so the
    // empty body plays no part in the message.
    exchange_.Answer(FakeExchange::Ok("", {{"X-Status", "2"}}));
    EXPECT_EQ(failures_, (std::vector<std::string>{"X_RESPONSE_STATUS: Error"}));
    ASSERT_EQ(exchange_.pending.size(), 1u);
    // The report is posted while the failed answer is being handled, so it already waits here
    // without a further Send.
    Platform::HttpRequest report = exchange_.pending.front().request;
    EXPECT_EQ(report.headers.Get("X-report"), "1");
    auto decoded = Decoded<Records::RequestErrorReportRequest>(report);
    ASSERT_TRUE(decoded && decoded->params);
    // The report carries the whole request, receipt included, whereas the loop below requires that
    // no log entry of any level contains it.
    EXPECT_NE(decoded->params->request->find("SECRET-RECEIPT"), std::string::npos);
    EXPECT_EQ(decoded->params->response, "X_RESPONSE_STATUS: Error");
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "Request error: X_RESPONSE_STATUS: Error"), 1u);
    for (const auto& entry : sink_->Entries()) EXPECT_EQ(entry.text.find("SECRET-RECEIPT"), std::string::npos);

    // The report now fails with the same status. If that failure were reported too, each report
    // would cause the next one without end.
    exchange_.Answer(FakeExchange::Ok("", {{"X-Status", "2"}}));
    EXPECT_TRUE(exchange_.pending.empty());
}

TEST_F(SenderTest, MaintenanceAndForceUpdateGoToTheirHandlersOnly) {
    std::vector<MaintenanceInfo> maintenance;
    int updates = 0;
    sender_->OnMaintenance([&](const MaintenanceInfo& info) { maintenance.push_back(info); });
    sender_->OnForceUpdate([&] { ++updates; });
    auto fail = [&](std::string m) { failures_.push_back(m); };

    sender_->Send<Records::UserStatusApi>(Records::UserStatusRequest{}, nullptr, fail);
    NextPost();
    // Status 100 calls the maintenance handler, and status 3 further down calls the force update
    // handler.
    exchange_.Answer(FakeExchange::Ok(
        "",
        {{"X-Status", "100"}, {"X-MaintenanceTill", "1700003600"}, {"X-MaintenanceFb", "https://news.example/fb"}}));
    // The token is already held, so the request is at the front at once and can be answered
    // without NextPost.
    sender_->Send<Records::UserStatusApi>(Records::UserStatusRequest{}, nullptr, fail);
    // A time that is not a number must not suppress the notice: the handler still runs, with till
    // at 0 and no link.
    exchange_.Answer(FakeExchange::Ok("", {{"X-Status", "100"}, {"X-MaintenanceTill", "soon"}}));
    sender_->Send<Records::UserStatusApi>(Records::UserStatusRequest{}, nullptr, fail);
    exchange_.Answer(FakeExchange::Ok("", {{"X-Status", "3"}}));

    // All three requests were given the fail callback, so an empty list shows that neither status
    // counts as an ordinary failure.
    EXPECT_TRUE(failures_.empty());
    EXPECT_EQ(updates, 1);
    ASSERT_EQ(maintenance.size(), 2u);
    EXPECT_EQ(maintenance[0].till, 1700003600);
    EXPECT_EQ(maintenance[0].link, "https://news.example/fb");
    EXPECT_FALSE(maintenance[0].linkRu);
    EXPECT_EQ(maintenance[1].till, 0);
    EXPECT_FALSE(maintenance[1].link);
    EXPECT_TRUE(exchange_.pending.empty());  // neither is reported
}

TEST_F(SenderTest, ANilBodyFailsToDecode) {
    sender_->Send<Records::UserStatusApi>(Records::UserStatusRequest{}, nullptr,
                                          [&](std::string m) { failures_.push_back(m); });
    NextPost();
    // The byte 0xc0 is MessagePack's nil: well formed, but no record. With status 1 the answer
    // passes the status check, so the failure can only come from decoding.
    exchange_.Answer(FakeExchange::Ok("\xc0", {{"X-Status", "1"}}));
    EXPECT_EQ(failures_, (std::vector<std::string>{"Error: unable to decode server response: "}));
}

// An answer that is no MessagePack of the API's record leaves one warning that names the API
// it answered, also for a request without a failure callback of its own.
TEST_F(SenderTest, AnUndecodableAnswerLeavesOneWarningNamingItsApi) {
    // The bodies fail in different ways. The last one announces a map of one entry (0x81) whose
    // key is a string of six characters (0xa6) and then ends, so the decoder runs out of bytes.
    const struct {
        const char* name;
        std::string body;
        bool withCallback;
    } cases[] = {
        {"nil", "\xc0", true},
        {"a byte MessagePack never uses", "\xc1", true},
        {"text", "<html>Bad gateway</html>", true},
        {"a map cut short", std::string("\x81\xa6", 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the log and the failures are emptied to let each count
        // start from zero.
        sink_->Clear();
        failures_.clear();
        std::function<void(std::string)> fail = nullptr;
        if (c.withCallback) fail = [&](std::string m) { failures_.push_back(m); };
        sender_->Send<Records::UserStatusApi>(Records::UserStatusRequest{}, nullptr, fail);
        // Works on every pass, whether or not a token request waits, because NextPost looks at the
        // URL first.
        NextPost();
        exchange_.Answer(FakeExchange::Ok(c.body, {{"X-Status", "1"}}));
        EXPECT_EQ(failures_.size(), c.withCallback ? 1u : 0u);
        // The count without a text proves that there is no other warning, and the next one pins
        // the wording.
        EXPECT_EQ(sink_->Count(Platform::LogLevel::Warning), 1u);
        EXPECT_EQ(sink_->Count(Platform::LogLevel::Warning, "Unable to decode the server's answer to API 050001: "),
                  1u);
    }
}

TEST_F(SenderTest, ADroppedConnectionOnAnExchangeIsNotResentWhileASaveIs) {
    sender_->Send<Records::ExchangeApi>(Records::ExchangeRequest{}, nullptr,
                                        [&](std::string m) { failures_.push_back(m); });
    NextPost();
    // Taken after the token request and the first post, so any later growth is a resend or some
    // other new request.
    size_t sent = exchange_.log.size();
    exchange_.Answer(FakeExchange::Broken(Platform::HttpError::Network));
    // Eight ticks of 0.5 add up to 4 seconds. The second half of the test shows that this is long
    // enough for a resend to happen.
    for (int i = 0; i < 8; ++i) world_->Tick(0.5f);
    // An unchanged count also shows that no error report was posted for the dropped connection.
    EXPECT_EQ(exchange_.log.size(), sent);
    EXPECT_EQ(failures_.size(), 1u);

    sender_->Send<Records::SaveProgressApi>(Records::SaveProgressRequest{}, nullptr, nullptr);
    exchange_.Answer(FakeExchange::Broken(Platform::HttpError::Network));
    for (int i = 0; i < 8; ++i) world_->Tick(0.5f);
    // The two are the save's first post and one resend. The resend is left unanswered, so nothing
    // causes a third.
    EXPECT_EQ(exchange_.log.size(), sent + 2);
}

// The exchanges that spend or credit balances (and the shop product and asset calls, whose
// answer may change one) go out again only while they cannot have reached the server.
TEST(ResendPolicy, OnlyTheExchangesThatSpendAreNeverResentAfterContact) {
    constexpr ResendPolicy kOnce = ResendPolicy::OnlyBeforeContact;
    constexpr ResendPolicy kRetry = ResendPolicy::Retry;
    // Nothing here enumerates the APIs, so a new one goes unchecked until it gets a row of its
    // own.
    const struct {
        const char* api;
        ResendPolicy policy;
        ResendPolicy expected;
    } cases[] = {
        {"Asset", ResendPolicyOf<Records::AssetApi>(), kOnce},
        {"BareAction", ResendPolicyOf<Records::BareActionApi>(), kRetry},
        {"ChapterEnd", ResendPolicyOf<Records::ChapterEndApi>(), kOnce},
        {"ChapterJump", ResendPolicyOf<Records::ChapterJumpApi>(), kRetry},
        {"ChapterOpen", ResendPolicyOf<Records::ChapterOpenApi>(), kRetry},
        {"DramaData", ResendPolicyOf<Records::DramaDataApi>(), kRetry},
        {"DramaSearch", ResendPolicyOf<Records::DramaSearchApi>(), kRetry},
        {"EventReport", ResendPolicyOf<Records::EventReportApi>(), kRetry},
        {"Exchange", ResendPolicyOf<Records::ExchangeApi>(), kOnce},
        {"I18n", ResendPolicyOf<Records::I18nApi>(), kRetry},
        {"LanguageList", ResendPolicyOf<Records::LanguageListApi>(), kRetry},
        {"LocalPurchase", ResendPolicyOf<Records::LocalPurchaseApi>(), kOnce},
        {"LogReport", ResendPolicyOf<Records::LogReportApi>(), kRetry},
        {"Login", ResendPolicyOf<Records::LoginApi>(), kRetry},
        {"ManifestList", ResendPolicyOf<Records::ManifestListApi>(), kRetry},
        {"MinigameAdBonus", ResendPolicyOf<Records::MinigameAdBonusApi>(), kOnce},
        {"MinigameStart", ResendPolicyOf<Records::MinigameStartApi>(), kOnce},
        {"PackageUrl", ResendPolicyOf<Records::PackageUrlApi>(), kRetry},
        {"ProgressLoad", ResendPolicyOf<Records::ProgressLoadApi>(), kRetry},
        {"PurchaseComplete", ResendPolicyOf<Records::PurchaseCompleteApi>(), kOnce},
        {"PurchaseReceipt", ResendPolicyOf<Records::PurchaseReceiptApi>(), kOnce},
        {"RequestErrorReport", ResendPolicyOf<Records::RequestErrorReportApi>(), kRetry},
        {"ResetGameProgress", ResendPolicyOf<Records::ResetGameProgressApi>(), kRetry},
        {"ResourceList", ResendPolicyOf<Records::ResourceListApi>(), kRetry},
        {"RestartChapter", ResendPolicyOf<Records::RestartChapterApi>(), kRetry},
        {"SaveProgress", ResendPolicyOf<Records::SaveProgressApi>(), kRetry},
        {"SetLanguage", ResendPolicyOf<Records::SetLanguageApi>(), kRetry},
        {"ShopCatalog", ResendPolicyOf<Records::ShopCatalogApi>(), kRetry},
        {"ShopProduct", ResendPolicyOf<Records::ShopProductApi>(), kOnce},
        {"StatusAction", ResendPolicyOf<Records::StatusActionApi>(), kRetry},
        {"StoreReceipt", ResendPolicyOf<Records::StoreReceiptApi>(), kOnce},
        {"StringList", ResendPolicyOf<Records::StringListApi>(), kRetry},
        {"TicketRefill", ResendPolicyOf<Records::TicketRefillApi>(), kOnce},
        {"UserStatus", ResendPolicyOf<Records::UserStatusApi>(), kRetry},
        {"VideoBonus", ResendPolicyOf<Records::VideoBonusApi>(), kOnce},
    };
    // EXPECT lets the loop go on after a mismatch, so one run names every API whose policy
    // differs.
    for (const auto& c : cases) EXPECT_EQ(c.policy, c.expected) << c.api;
}

}  // namespace
}  // namespace Taleweave::App
