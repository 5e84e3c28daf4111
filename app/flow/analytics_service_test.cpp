/*
 * Drives AnalyticsService through a test world: records go into its queue, come out as a
 * size-limited JSON report and outlive the service in an archive file. The first tests use that
 * queue alone, while OutsideTest adds settings with keys and fakes for attribution, messaging and
 * the social SDK. The fakes hold on to the callbacks the service hands them, and a test fires
 * these by hand (FinishCheck, onToken, FinishInitialize) to step through the start in an order it
 * chooses. A test that wants a new fake must assign it before Make, because Outside copies the
 * shared pointers held at that moment.
 */
#include "app/flow/analytics_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "app/flow/analytics_outside.h"
#include "app/flow/analytics_play.h"
#include "app/flow/commerce/runner_frame_tasks.h"
#include "app/flow/server/testing/test_world.h"
#include "platform/services/fake_analytics_services.h"

namespace Taleweave::App {
namespace {

namespace fs = std::filesystem;

// The references below point into test_, so test_ has to stay the first member. Services built one
// after the other in a test share its archive, which is how a second one can read what the first
// one wrote.
class AnalyticsTest : public ::testing::Test {
protected:
    Testing::TestWorld test_{"anl"};
    const fs::path& dir_ = test_.dir;
    std::shared_ptr<Platform::CaptureSink>& sink_ = test_.sink;
    std::unique_ptr<Platform::World>& world_ = test_.world;
};

TEST_F(AnalyticsTest, TheReportTakesRecordsInOrderWithinTheBudgetAndDropsOneThatCanNeverFit) {
    AnalyticsService service(world_->Log(), world_->Random(), test_.archive);
    EXPECT_EQ(service.GetPendingJson(), "{\"list\":[]}");
    for (size_t n : {20000, 5000, 4000, 2000}) {  // the first never fits: dropped, not blocking
        std::vector<std::string> values{std::string(n, 'x')};
        service.RecordMetric("k", values);
    }
    // Building the report takes nothing that fits out of the queue: the records it lists stay
    // there until Remove is called with their ids.
    std::string json = service.GetPendingJson();
    EXPECT_LT(json.size(), AnalyticsService::kMaxReportLength);
    ASSERT_EQ(service.Queue().size(), 3u);
    EXPECT_NE(json.find(service.Queue()[0]->id), std::string::npos);
    EXPECT_NE(json.find(service.Queue()[1]->id), std::string::npos);
    // The values of 5000 and 4000 characters fit together, but 2000 more would pass the limit, so
    // the third record stays queued and is left out of this report.
    EXPECT_EQ(json.find(service.Queue()[2]->id), std::string::npos);
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Warning, "too large"), 1u);
}

TEST_F(AnalyticsTest, AcknowledgedRecordsAreRemovedAndTheQueueSurvivesARestartAfterOneQuietSecond) {
    std::string kept;
    {
        AnalyticsService service(world_->Log(), world_->Random(), test_.archive);
        service.RecordReview(5);
        service.RecordReview(4);
        std::string first = service.Queue()[0]->id;
        kept = service.Queue()[1]->id;
        service.Remove(std::vector<Records::String>{first});
        ASSERT_EQ(service.Queue().size(), 1u);
        // Neither recording nor removing writes the file at once; the write waits for the world's
        // time to pass.
        EXPECT_FALSE(fs::exists(dir_ / "usrdata" / "anl.dat"));
        // Five ticks of 0.25 s make 1.25 s without a change, just past the quiet second. Nothing
        // is called on the service itself, so the world's ticks alone must trigger the write.
        for (int i = 0; i < 5; ++i) world_->Tick(0.25f);
        EXPECT_TRUE(fs::exists(dir_ / "usrdata" / "anl.dat"));
        // Disabling keeps the queue but reports nothing as pending, and later records are ignored:
        // the review with 3 stars leaves the size at 1.
        service.Disable();
        EXPECT_FALSE(service.HasPendingRecords());
        service.RecordReview(3);
        EXPECT_EQ(service.Queue().size(), 1u);
    }
    // The block above has ended, so the first service is gone and this one can know the record
    // from the file alone.
    AnalyticsService again(world_->Log(), world_->Random(), test_.archive);
    ASSERT_EQ(again.Queue().size(), 1u);
    // The queue holds base pointers; the cast shows that reading the file brings back the record's
    // concrete type and not just its id.
    auto review = std::dynamic_pointer_cast<Data::ReviewAnalyticsData>(again.Queue()[0]);
    ASSERT_TRUE(review);
    EXPECT_EQ(review->star, 4);
    EXPECT_EQ(review->id, kept);
    // The earlier Disable is not carried over: a new service on the same file has its records
    // pending again.
    EXPECT_TRUE(again.HasPendingRecords());
}

// Ids are drawn from the random source the service is given, so that a seeded one replays them.
TEST_F(AnalyticsTest, RecordIdsComeFromTheServicesRandomSource) {
    std::vector<std::string> ids[2];
    // Both rounds share one archive, but the world is not ticked between them, so the second
    // service must start with an empty queue. Records left over from the first round would give it
    // four ids instead of two.
    for (auto& made : ids) {
        // Created anew in each round, so that both services draw the same sequence from its start.
        Platform::SeededRandom random(9);
        AnalyticsService service(world_->Log(), random, test_.archive);
        service.RecordReview(5);
        std::vector<std::string> values{"menu"};
        service.RecordMetric("click", values);
        for (const auto& record : service.Queue()) made.push_back(record->id);
    }
    ASSERT_EQ(ids[0].size(), 2u);
    EXPECT_EQ(ids[0], ids[1]);
    // Guards against a source that repeats itself: equal ids within one queue would make Remove
    // ambiguous.
    EXPECT_NE(ids[0][0], ids[0][1]);
}

TEST_F(AnalyticsTest, AnUnreadableOrOversizedQueueFileStartsEmpty) {
    // The small file is refused for its contents, the other is one byte over the size limit. In
    // both cases the constructor has to return normally with an empty queue.
    for (size_t size : {std::size_t(64), AnalyticsService::kMaxFileSize + 1}) {
        std::vector<uint8_t> junk(size, 0x5A);
        ASSERT_TRUE(test_.archive.SaveBytes(AnalyticsService::kFileName, junk));
        AnalyticsService service(world_->Log(), world_->Random(), test_.archive);
        EXPECT_TRUE(service.Queue().empty());
        EXPECT_EQ(service.GetPendingJson(), "{\"list\":[]}");
    }
}

// A service over recording fakes of the three outside services, with keys that must never be
// logged.
class OutsideTest : public AnalyticsTest {
protected:
    // ExpectNoSecretLogged looks for these as substrings, so each must be a text that no log line
    // contains for another reason.
    static constexpr const char* kDevKey = "DEVKEY-7f3a";
    static constexpr const char* kMessagingId = "MSGID-19c2";
    static constexpr const char* kSocialId = "SOCIALID-55e1";

    // A flag of false leaves that key at its default, which the service takes as "do not start
    // this one". The application id has "store" as its fourth part, hence the store name the event
    // tests expect.
    AnalyticsSettings Settings(bool attribution = true, bool messaging = true, bool social = true) {
        AnalyticsSettings s;
        s.applicationId = "com.taleweave.demo.store";
        if (attribution) s.attributionDevKey = kDevKey;
        if (messaging) s.messagingAppId = kMessagingId;
        if (social) s.socialAppId = kSocialId;
        return s;
    }
    // The lambdas capture the fixture and read its members when called, so a test can change
    // installReferrer_ after Make. The service must not outlive the fixture; as a local of the
    // test body it goes first.
    AnalyticsOutside Outside() {
        AnalyticsOutside o;
        o.attribution = attribution_;
        o.messaging = messaging_;
        o.social = social_;
        o.installReferrer = [this]() -> std::optional<std::string> {
            // Counted so that tests can tell a remembered referrer from one that was asked for
            // again.
            ++referrerCalls_;
            return installReferrer_;
        };
        o.messagingState = [this](std::string_view state) { states_.emplace_back(state); };
        return o;
    }
    std::unique_ptr<AnalyticsService> Make(AnalyticsSettings settings) {
        return std::make_unique<AnalyticsService>(world_->Log(), world_->Random(), test_.archive, std::move(settings),
                                                  Outside());
    }
    // Every line written so far holds none of the keys and none of `more`.
    void ExpectNoSecretLogged(std::vector<std::string> more = {}) {
        more.insert(more.end(), {kDevKey, kMessagingId, kSocialId});
        // Lines written after this call are not searched, so it belongs behind the last step of a
        // test that may log.
        for (const auto& entry : sink_->Entries()) {
            for (const auto& secret : more) EXPECT_EQ(entry.text.find(secret), std::string::npos) << entry.text;
        }
    }

    std::shared_ptr<Platform::FakeAttributionService> attribution_ =
        std::make_shared<Platform::FakeAttributionService>();
    std::shared_ptr<Platform::FakeMessagingService> messaging_ = std::make_shared<Platform::FakeMessagingService>();
    std::shared_ptr<Platform::FakeSocialSdk> social_ = std::make_shared<Platform::FakeSocialSdk>();
    // Empty stands for a platform that has no install referrer to give yet.
    std::optional<std::string> installReferrer_;
    int referrerCalls_ = 0;
    std::vector<std::string> states_;
};

TEST_F(OutsideTest, EachServiceStartsOnlyWhenItsKeyIsSet) {
    struct Case {
        bool attribution, messaging, social;
    };
    for (Case c :
         {Case{true, true, true}, Case{false, true, false}, Case{true, false, true}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.attribution << c.messaging << c.social);
        // New fakes for each case, since their call lists grow and the counts below expect to
        // start from nothing.
        attribution_ = std::make_shared<Platform::FakeAttributionService>();
        messaging_ = std::make_shared<Platform::FakeMessagingService>();
        social_ = std::make_shared<Platform::FakeSocialSdk>();
        auto service = Make(Settings(c.attribution, c.messaging, c.social));
        if (c.attribution) {
            // The comparison is on the whole list, so the order counts too: initialize comes
            // before start, and the store is set last.
            EXPECT_EQ(attribution_->calls,
                      (std::vector<std::string>{"initialize com.taleweave.demo.store", "start", "store store"}));
            EXPECT_EQ(attribution_->key, kDevKey);
        } else {
            EXPECT_TRUE(attribution_->calls.empty());
        }
        EXPECT_EQ(messaging_->checks.size(), c.messaging ? 1u : 0u);
        EXPECT_EQ(social_->initializations.size(), c.social ? 1u : 0u);
        // Sending is allowed whatever has started: without the attribution key the event goes
        // nowhere and nothing is thrown.
        service->SendLogin();
        EXPECT_EQ(attribution_->events.size(), c.attribution ? 1u : 0u);
    }
}

TEST_F(OutsideTest, MessagingGetsReadyThenSubscribesTheBroadcastTopicOnceItHasAToken) {
    auto service = Make(Settings());
    // Construction alone gets as far as "in"; the rest waits for the answer to the dependency
    // check.
    EXPECT_EQ(states_, (std::vector<std::string>{"in"}));
    EXPECT_FALSE(service->MessagingReady());
    messaging_->FinishCheck(Platform::DependencyStatus::Available);
    EXPECT_TRUE(service->MessagingReady());
    EXPECT_TRUE(messaging_->analyticsEnabled);
    // Both handlers are set once the check has succeeded. Asserted rather than expected, because
    // calling an empty std::function would throw.
    ASSERT_TRUE(messaging_->onToken && messaging_->onMessage);
    messaging_->onToken("PUSHTOKEN-a1");
    ASSERT_EQ(messaging_->topics, (std::vector<std::string>{"prod.allDevices.any"}));
    // The subscription was requested with the token; its result is delivered here, and only then
    // is the list of states complete.
    messaging_->subscriptions.front()(true);
    EXPECT_EQ(states_, (std::vector<std::string>{"in", "cw", "rd", "tr", "st"}));
    messaging_->onMessage(Platform::PushMessage{"sender-1", {}});
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Info, "Received a new message from: sender-1"), 1u);
    ExpectNoSecretLogged({"PUSHTOKEN-a1"});

    auto development = Settings();
    development.developmentBuild = true;
    // The first service keeps its own fake through the shared pointer; Make picks up this new one.
    // The build flag changes just the topic's prefix, from "prod" to "dev".
    messaging_ = std::make_shared<Platform::FakeMessagingService>();
    auto dev = Make(development);
    messaging_->FinishCheck(Platform::DependencyStatus::Available);
    messaging_->onToken("t");
    EXPECT_EQ(messaging_->topics, (std::vector<std::string>{"dev.allDevices.any"}));
}

TEST_F(OutsideTest, AServiceThatFailsToStartIsLoggedAndTheOthersGoOn) {
    attribution_->failInitialize = std::string("bad key ") + kDevKey;  // a message that repeats the key
    social_->failInitialize = "no sdk";
    auto service = Make(Settings());
    // The key inside the fake's message is masked before logging: "bad key DEVKEY-7f3a" comes out
    // as "bad key (key)".
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Info, "attribution service could not be started: bad key (key)"), 1u);
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Info, "social SDK could not be started: no sdk"), 1u);
    EXPECT_EQ(messaging_->checks.size(), 1u);  // started between the two

    messaging_ = std::make_shared<Platform::FakeMessagingService>();
    messaging_->failCheck = "boom";
    // states_ collects from every service the fixture makes, so it is emptied before each further
    // one.
    states_.clear();
    auto second = Make(Settings());
    // An exception from the check does not leave the constructor. The state names the exception's
    // type, not its message "boom".
    EXPECT_EQ(states_, (std::vector<std::string>{"in", "ex std::runtime_error"}));
    EXPECT_FALSE(second->MessagingReady());

    messaging_ = std::make_shared<Platform::FakeMessagingService>();
    states_.clear();
    auto third = Make(Settings());
    messaging_->FinishCheck(Platform::DependencyStatus::UnavailableMissing);
    // A check that answers with a bad status differs from one that throws: "cw" is reached first,
    // then "er" with the status text, and no token handler is set.
    EXPECT_EQ(states_, (std::vector<std::string>{"in", "cw", "er unavailable missing"}));
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "unavailable missing"), 1u);
    EXPECT_FALSE(third->MessagingReady());
    EXPECT_FALSE(messaging_->onToken);

    attribution_->failEvents = "down";
    third->SendChapterCompleted("2");  // swallowed, logged
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "g_chapter_completed: down"), 1u);
    ExpectNoSecretLogged();
}

TEST_F(OutsideTest, EventsCarryTheirExactNamesAndValues) {
    auto service = Make(Settings());
    // Both answers have to arrive before SendPurchase, or the purchase would reach the attribution
    // service alone.
    messaging_->FinishCheck(Platform::DependencyStatus::Available);
    social_->FinishInitialize(true);
    service->SendLogin();
    service->SendChapterCompleted("3");
    service->SendEpisodeCompleted("1");
    service->SendPurchase({"EUR", 4.5, "Ruby pack", "TXN-42"});
    using V = Platform::EventValues;
    ASSERT_EQ(attribution_->events.size(), 4u);
    EXPECT_EQ(attribution_->events[0].name, "af_login");
    EXPECT_EQ(attribution_->events[0].values, V{});
    EXPECT_EQ(attribution_->events[1].name, "g_chapter_completed");
    EXPECT_EQ(attribution_->events[1].values, (V{{"chapterid", "3"}}));
    EXPECT_EQ(attribution_->events[2].name, "g_episode_completed");
    EXPECT_EQ(attribution_->events[2].values, (V{{"episodeid", "1"}}));
    EXPECT_EQ(attribution_->events[3].name, "af_purchase");
    // Attribution gets its values as text, with a quantity of "1" that the caller did not pass.
    // The transaction id is not among them; it goes to messaging.
    EXPECT_EQ(
        attribution_->events[3].values,
        (V{{"af_currency", "EUR"}, {"af_revenue", "4.5"}, {"af_quantity", "1"}, {"af_content_type", "Ruby pack"}}));

    ASSERT_EQ(messaging_->events.size(), 1u);
    EXPECT_EQ(messaging_->events[0].name, "purchase");
    std::vector<std::string> names;
    for (const auto& p : messaging_->events[0].parameters) names.push_back(p.name);
    // Compared as a list, so the order of the parameters is fixed as well; the indexes below rely
    // on it.
    EXPECT_EQ(names, (std::vector<std::string>{"affiliation", "item_name", "currency", "transaction_id", "value"}));
    const auto& params = messaging_->events[0].parameters;
    EXPECT_EQ(std::get<std::string>(params[0].value), "store");
    EXPECT_EQ(std::get<std::string>(params[1].value), "Ruby pack");
    EXPECT_EQ(std::get<std::string>(params[2].value), "EUR");
    EXPECT_EQ(std::get<std::string>(params[3].value), "TXN-42");
    // The price stays a number here, unlike the text sent to attribution; std::get throws if the
    // parameter holds another type.
    EXPECT_EQ(std::get<double>(params[4].value), 4.5);

    ASSERT_EQ(social_->purchases.size(), 1u);
    // 4.5 has an exact float form, so plain equality holds; a price such as 0.999 would need a
    // tolerance.
    EXPECT_EQ(social_->purchases[0].amount, 4.5f);
    EXPECT_EQ(social_->purchases[0].currency, "EUR");
    EXPECT_EQ(social_->activations, 1);
    ExpectNoSecretLogged({"TXN-42"});
}

TEST_F(OutsideTest, PurchasesSkipMessagingUntilReadyAndTheSocialSdkUntilInitialised) {
    auto service = Make(Settings());
    // The SDK has answered, but with a failure, and the messaging check is left unanswered.
    // Attribution has no such wait, so it still gets its event.
    social_->FinishInitialize(false);
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Info, "social SDK failed to initialise"), 1u);
    service->SendPurchase({"JPY", 120, "Tickets", "T"});
    EXPECT_EQ(attribution_->events.size(), 1u);
    EXPECT_TRUE(messaging_->events.empty());
    EXPECT_TRUE(social_->purchases.empty());
}

TEST(AnalyticsFormatsTest, PriceTextsAndStoreNames) {
    // Prices are rounded to two decimals and lose trailing zeros: 0.999 rounds to 1.00 and becomes
    // "1", while 1234.567 becomes "1234.57" without a thousands separator.
    for (auto [price, text] : std::vector<std::pair<double, std::string>>{
             {4.5, "4.5"}, {3, "3"}, {0.999, "1"}, {1234.567, "1234.57"}, {0.05, "0.05"}, {0, "0"}}) {
        EXPECT_EQ(AnalyticsService::PriceText(price), text) << price;
    }
    // The store is the fourth dot-separated part of the application id. Three parts give the
    // default, and parts after the fourth are ignored.
    EXPECT_EQ(AnalyticsService::StoreName("a.b.c"), "googleplay");
    EXPECT_EQ(AnalyticsService::StoreName("a.b.c.store"), "store");
    EXPECT_EQ(AnalyticsService::StoreName("a.b.c.store.more"), "store");
}

TEST_F(OutsideTest, RecordsCarryTheContextAndTheirExactMembers) {
    AnalyticsService service(world_->Log(), world_->Random(), test_.archive);
    service.RecordAssetDownload(5, 1234);  // no context yet: positions 0
    service.SetContext(2, 3, ChoiceMetrics{{"c12", "route_a"}});
    service.RecordAssetDownload(7, 89);
    std::vector<std::string> choice{"c12"};
    service.RecordMetric("choice", choice);
    EXPECT_EQ(choice, std::vector<std::string>{"route_a"});  // replaced in the caller's values
    // The choice lookup applies to a single value. With two, "c12" stays as it is and the values
    // are joined by a semicolon, giving "c12;x".
    std::vector<std::string> two{"c12", "x"};
    service.RecordMetric("choice", two);
    std::vector<std::string> ad{"com.example.app", "disp", "menu"};
    service.RecordMetric("ad", ad);
    // A metric without values is still recorded, with an empty text as its value.
    std::vector<std::string> none;
    service.RecordMetric("click", none);
    service.RecordReview(5);

    std::vector<nlohmann::json> records;
    for (const auto& r : service.Queue()) {
        records.push_back(nlohmann::json::parse(Data::ToJson(*r)));
        EXPECT_EQ(records.back()["id"], r->id);
        EXPECT_EQ(r->id.size(), 8u);
        EXPECT_EQ(r->id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
        // The id is random, so it is checked on its own and then removed; the rest can be compared
        // as whole objects, which also catches unexpected members.
        records.back().erase("id");
    }
    ASSERT_EQ(records.size(), 7u);
    using J = nlohmann::json;
    EXPECT_EQ(records[0],
              (J{{"type", "asset_download"}, {"episode_id", 0}, {"chapter_id", 0}, {"asset_num", 5}, {"ms", 1234}}));
    EXPECT_EQ(records[1],
              (J{{"type", "asset_download"}, {"episode_id", 2}, {"chapter_id", 3}, {"asset_num", 7}, {"ms", 89}}));
    EXPECT_EQ(records[2],
              (J{{"type", "metrics"}, {"episode_id", 2}, {"chapter_id", 3}, {"key", "choice"}, {"value", "route_a"}}));
    EXPECT_EQ(records[3]["value"], "c12;x");
    EXPECT_EQ(records[4]["value"], "com.example.app;disp;menu");
    EXPECT_EQ(records[5]["value"], "");
    // A review carries no episode or chapter, although the context is set by then.
    EXPECT_EQ(records[6], (J{{"type", "review"}, {"star", 5}}));
}

TEST_F(OutsideTest, ThePlaysRecordsGoThroughTheServiceInTheContextTheServerClientSet) {
    AnalyticsService service(world_->Log(), world_->Random(), test_.archive);
    IAnalyticsContext& context = service;  // as the server client holds it
    context.SetContext(1, 2, ChoiceMetrics{{"c7", "kiss"}});
    PlayAnalytics play(service);
    // Const, so the replacement of "c7" by "kiss" cannot show in the caller's vector, unlike with
    // the service's own RecordMetric.
    const std::vector<std::string> choice{"c7"};
    play.RecordMetric("choice", choice);
    play.RecordAssetDownload(3, int64_t{5'000'000'000});  // beyond the record's range
    play.RecordAssetDownload(1, -4);
    ASSERT_EQ(service.Queue().size(), 3u);
    auto metric = std::dynamic_pointer_cast<Data::MetricsAnalyticsData>(service.Queue()[0]);
    ASSERT_TRUE(metric);
    EXPECT_EQ(metric->value, "kiss");
    EXPECT_EQ(metric->episode_id, 1);
    EXPECT_EQ(metric->chapter_id, 2);
    auto longest = std::dynamic_pointer_cast<Data::AssetDownloadAnalyticsData>(service.Queue()[1]);
    auto negative = std::dynamic_pointer_cast<Data::AssetDownloadAnalyticsData>(service.Queue()[2]);
    ASSERT_TRUE(longest && negative);
    // The milliseconds are clamped to what 32 bits hold: 5,000,000,000 becomes 2,147,483,647, and
    // -4 becomes 0.
    EXPECT_EQ(longest->ms, INT32_MAX);
    EXPECT_EQ(negative->ms, 0);
}

TEST_F(OutsideTest, DeepLinksAndTheInstallReferrer) {
    // Deep links are handled by the service itself, so they work with all three outside services
    // switched off.
    auto service = Make(Settings(false, false, false));
    struct Case {
        const char* link;
        const char* referrer;  // afterwards
        bool error;
    };
    // The cases run in this order on one service, so a link that sets nothing must leave the
    // previous referrer. "other" is ignored without an error, a repeated parameter name is an
    // error, and the host matches in any letter case. A parameter without a value, like "z", is
    // accepted.
    const std::vector<Case> cases = {
        {"x://referrer?referrer=abc%20def", "abc def", false},
        {"x://other?referrer=abc", "abc def", false},
        {"x://referrer?a=1&a=2", "abc def", true},
        {"not a link", "abc def", true},
        {"app://REFERRER/path?utm=1&referrer=r%2F2&z", "r/2", false},
        {"x://referrer?referrer=a%zz%4", "a%zz%4", false},  // broken escapes stay as they are
        {"", "a%zz%4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Emptied so that the error count below covers this link alone.
        sink_->Clear();
        service->OpenDeepLink(c.link);
        EXPECT_EQ(service->GetReferrer(), c.referrer);
        EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, std::string("Error parsing deeplink: ") + c.link),
                  c.error ? 1u : 0u);
    }
    EXPECT_EQ(referrerCalls_, 0);  // the deep link came first

    auto fresh = Make(Settings(false, false, false));
    EXPECT_EQ(fresh->GetReferrer(), "");  // none yet: asked again next time
    installReferrer_ = "utm_source=web";
    // This second call finds a referrer and remembers it. The next one is answered from memory
    // despite "changed", which leaves the count at 2.
    EXPECT_EQ(fresh->GetReferrer(), "utm_source=web");
    installReferrer_ = "changed";
    EXPECT_EQ(fresh->GetReferrer(), "utm_source=web");
    EXPECT_EQ(referrerCalls_, 2);
    // A deep link replaces even a referrer that is already remembered.
    fresh->OpenDeepLink("x://referrer?referrer=later");
    EXPECT_EQ(fresh->GetReferrer(), "later");
}

TEST_F(OutsideTest, TheSocialSdksDeferredAppLinkSetsTheReferrer) {
    social_->initialized = true;  // already initialised: activation and the link at once
    auto service = Make(Settings(false, false, true));
    EXPECT_EQ(social_->activations, 1);
    ASSERT_EQ(social_->linkRequests.size(), 1u);
    // The SDK's answer takes the same way as an opened deep link, including the decoding of %20 to
    // a space.
    social_->linkRequests.front()(std::string("x://referrer?referrer=from%20ad"));
    EXPECT_EQ(service->GetReferrer(), "from ad");
    EXPECT_EQ(referrerCalls_, 0);
}

TEST_F(OutsideTest, TheDesktopServicesRunTheWholeStartOnTheWorldsFrames) {
    Commerce::RunnerFrameTasks tasks{world_->Log(), *world_};
    AnalyticsOutside outside = DesktopAnalyticsOutside(world_->Log(), tasks, "x://referrer?referrer=desk");
    // Set before the move below, since the service takes `outside` over whole.
    outside.messagingState = [this](std::string_view state) { states_.emplace_back(state); };
    AnalyticsService service(world_->Log(), world_->Random(), test_.archive, Settings(), std::move(outside));
    // No callback is fired by hand in this test: running the world's frames must be enough to
    // bring messaging and the social SDK through their whole start.
    test_.Frames(1.0);
    EXPECT_EQ(states_, (std::vector<std::string>{"in", "cw", "rd", "tr", "st"}));
    EXPECT_TRUE(service.SocialStarted());
    EXPECT_EQ(service.GetReferrer(), "desk");
    service.SendPurchase({"EUR", 0.999, "Ruby pack", "TXN-42"});
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Debug, "subscribed to topic prod.allDevices.any"), 1u);
    // The desktop attribution service writes the event with its values to the log, where the price
    // 0.999 shows as 1. The transaction id must still appear in no line.
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Debug,
                           "af_purchase {af_currency=EUR, af_revenue=1, af_quantity=1, af_content_type=Ruby pack}"),
              1u);
    ExpectNoSecretLogged({"TXN-42", "desktop-local-token"});
}

TEST_F(OutsideTest, CallbacksAfterTheServiceIsGoneDoNothing) {
    auto service = Make(Settings());
    // The fakes outlive the service and still hold its callbacks, so each callback has to notice
    // that its service is gone before using it.
    service.reset();
    messaging_->FinishCheck(Platform::DependencyStatus::Available);
    social_->FinishInitialize(true);
    // With a living service the successful check would have set this handler and the SDK's answer
    // would have counted an activation.
    EXPECT_FALSE(messaging_->onToken);
    EXPECT_EQ(social_->activations, 0);
}

}  // namespace
}  // namespace Taleweave::App
