#include "records/apis/analytics_piggyback.h"

#include <gtest/gtest.h>

#include <deque>

#include "records/apis/bare_action_api.h"
#include "records/apis/login_api.h"
#include "records/apis/save_progress_api.h"
#include "records/apis/user_status_api.h"
#include "records/formatting/record_codec.h"
#include "records/msgpack/msgpack_json.h"

namespace Taleweave::Records {
namespace {

// The analytics queue: entries by id; GetPendingJson lists them all.
class FakeDelegate final : public AnalyticsDelegate {
public:
    std::vector<std::string> queued;
    bool enabled = true;
    int removeCalls = 0;

    bool HasPendingRecords() override { return enabled && !queued.empty(); }
    std::string GetPendingJson() override {
        std::string json = R"({"list":[)";
        for (size_t i = 0; i < queued.size(); ++i) json += (i ? "," : "") + (R"({"id":")" + queued[i] + R"("})");
        return json + "]}";
    }
    void Remove(const List<String>& ids) override {
        ++removeCalls;
        if (!ids) return;
        for (const String& id : *ids) std::erase(queued, id.value_or(""));
    }
    void Disable() override { enabled = false; }
};

// A transport that keeps every request until the test answers or fails it, and the request
// layer's steps around it.
class FakeExchange {
public:
    explicit FakeExchange(AnalyticsDelegate* delegate) : piggyback_(delegate) {}

    struct Sent {
        HeaderMap headers;
        std::string body;  // as JSON, for reading
        std::function<void(const std::vector<uint8_t>&, const HeaderMap&)> answer;
    };

    template <class Api>
    void Send(typename Api::Request request) {
        HeaderMap headers = FillHeaders(Api::RequiredHeaders, {}, {}, nullptr);
        piggyback_.BeforeSend(AsAnalyticsCarrier(request), headers);
        Sent sent{headers, MessagePackToJson(EncodeRecord(request)).value(), nullptr};
        sent.answer = [this, headers](const std::vector<uint8_t>& body, const HeaderMap& responseHeaders) {
            Common::Result<typename Api::Response> response = DecodeRecord<typename Api::Response>(body);
            if (!response) {
                piggyback_.OnFailure(headers);
                return;
            }
            piggyback_.OnDecoded(headers, AsAnalyticsAck(*response), &responseHeaders);
        };
        sent_.push_back(std::move(sent));
    }
    // Answers the oldest open request.
    void Answer(const std::vector<uint8_t>& body, const HeaderMap& responseHeaders = {}) {
        Sent sent = std::move(sent_.front());
        sent_.pop_front();
        sent.answer(body, responseHeaders);
    }
    void Fail() {
        piggyback_.OnFailure(sent_.front().headers);
        sent_.pop_front();
    }
    const Sent& Last() const { return sent_.back(); }
    bool InFlight() const { return piggyback_.InFlight(); }

private:
    AnalyticsPiggyback piggyback_;
    std::deque<Sent> sent_;
};

std::vector<uint8_t> LoginAnswer(std::vector<String> acknowledged) {
    LoginResponse response;
    response.acknowledged_ids = std::move(acknowledged);
    return EncodeRecord(response);
}

bool CarriesAnalytics(const FakeExchange::Sent& sent) { return sent.headers.contains("X-analytics"); }

TEST(AnalyticsPiggyback, OneCarrierAtATimeTakesThePendingEntries) {
    FakeDelegate delegate;
    delegate.queued = {"a1", "a2"};
    FakeExchange exchange(&delegate);

    exchange.Send<LoginApi>(LoginRequest{});
    ASSERT_TRUE(CarriesAnalytics(exchange.Last()));
    EXPECT_EQ(exchange.Last().headers.at("X-analytics"), "1");
    EXPECT_NE(exchange.Last().body.find(R"({"id":"011002","json":"{\"list\":[{\"id\":\"a1\"},{\"id\":\"a2\"}]}"}])"),
              std::string::npos);

    // While the login is unanswered, a user status request goes out without them.
    exchange.Send<UserStatusApi>(UserStatusRequest{});
    EXPECT_FALSE(CarriesAnalytics(exchange.Last()));
    EXPECT_EQ(exchange.Last().body, R"([{"id":"050001","011002":null},null])");

    // The login answer acknowledges one entry: exactly that one leaves the queue.
    exchange.Answer(LoginAnswer({String("a1")}));
    EXPECT_EQ(delegate.queued, std::vector<std::string>{"a2"});
    EXPECT_FALSE(exchange.InFlight());
    // The status answer was not for a carrier: nothing is removed.
    exchange.Answer(EncodeRecord(UserStatusResponse{}));
    EXPECT_EQ(delegate.removeCalls, 1);

    // The rest goes with the next carrier; a status answer acknowledges nothing but frees the slot.
    exchange.Send<UserStatusApi>(UserStatusRequest{});
    EXPECT_TRUE(CarriesAnalytics(exchange.Last()));
    exchange.Answer(EncodeRecord(UserStatusResponse{}));
    EXPECT_EQ(delegate.queued, std::vector<std::string>{"a2"});
    EXPECT_FALSE(exchange.InFlight());
}

TEST(AnalyticsPiggyback, AFailureFreesTheSlotAndTheEntriesGoAgain) {
    FakeDelegate delegate;
    delegate.queued = {"a1"};
    FakeExchange exchange(&delegate);
    exchange.Send<LoginApi>(LoginRequest{});
    exchange.Fail();
    EXPECT_FALSE(exchange.InFlight());
    exchange.Send<LoginApi>(LoginRequest{});
    EXPECT_TRUE(CarriesAnalytics(exchange.Last()));
    // An undecodable answer is a failure too.
    exchange.Answer({0xc1});
    EXPECT_FALSE(exchange.InFlight());
    EXPECT_EQ(delegate.queued, std::vector<std::string>{"a1"});
}

TEST(AnalyticsPiggyback, OnlyCarriersTakeAnalyticsAndAnAnswerHeaderOfZeroStopsThem) {
    FakeDelegate delegate;
    delegate.queued = {"a1"};
    FakeExchange exchange(&delegate);
    exchange.Send<SaveProgressApi>(SaveProgressRequest{});
    EXPECT_FALSE(CarriesAnalytics(exchange.Last()));
    EXPECT_FALSE(exchange.InFlight());
    exchange.Answer(EncodeRecord(SaveProgressResponse{}));

    // "X-analytics: 0" on any decoded answer, even one to a request without analytics.
    exchange.Send<BareActionApi>(BareActionRequest{});
    HeaderMap off;
    off.insert_or_assign("X-analytics", "0");
    exchange.Answer(EncodeRecord(BareActionResponse{}), off);
    EXPECT_FALSE(delegate.enabled);
    exchange.Send<LoginApi>(LoginRequest{});
    EXPECT_FALSE(CarriesAnalytics(exchange.Last()));
}

TEST(AnalyticsPiggyback, NothingPendingOrNoDelegateLeavesTheElementNil) {
    FakeDelegate delegate;
    FakeExchange exchange(&delegate);
    exchange.Send<UserStatusApi>(UserStatusRequest{});
    EXPECT_EQ(exchange.Last().body, R"([{"id":"050001","011002":null},null])");
    FakeExchange none(nullptr);
    none.Send<LoginApi>(LoginRequest{});
    EXPECT_FALSE(CarriesAnalytics(none.Last()));
    none.Answer(LoginAnswer({String("x")}));  // no delegate to tell
}

}  // namespace
}  // namespace Taleweave::Records
