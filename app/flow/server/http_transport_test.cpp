/*
 * Runs HttpTransport against a fake exchange and a hand-moved clock, so token fetching, resends,
 * status headers and admission can be checked without a network or real waiting. A test sends a
 * request, answers whatever the exchange holds as pending, and reads the result from the Outcome
 * that the callbacks filled in. A transport without a token asks for one first, so the first
 * answer a test gives is usually a token and the next one belongs to the post. Waits between
 * attempts pass through Frames, which moves the clock and ticks the world. The last test calls
 * ParseAccessToken directly and needs none of this.
 */
#include "app/flow/server/http_transport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/flow/server/testing/fake_exchange.h"
#include "common/testing/refused.h"
#include "platform/core/world.h"
#include "player/engine/context_world.h"
#include "player/engine/story_context.h"

namespace Taleweave::App {
namespace {

using Platform::HttpError;
using Platform::HttpHeaders;
using Testing::FakeExchange;

// A success and a request still in flight both leave status empty, so a test has to look at done
// as well to tell them apart.
struct Outcome {
    bool done = false;
    std::optional<ResponseStatus> status;  // none: success
    std::string message;
    std::string body;
};

class TransportTest : public ::testing::Test {
protected:
    TransportTest() {
        Platform::WorldOptions options;
        // The sink and the clock are shared with the world, so a test can still read the log and
        // move time after the world is built. Their member initialisers run before this
        // constructor body, so neither is null here.
        options.logSink = sink_;
        options.clock = clock_;
        world_ = std::make_unique<Platform::World>(options);
        story_.Context().world = world_.get();
        // These values reappear in the token request that the first test spells out: "2" is sent
        // as client_id, "u1" as username, "g1" as password and the final 1 as app_type_id.
        TransportSettings settings{"com.example.app",
                                   "http://127.0.0.1:1/api",
                                   "http://127.0.0.1:1/oauth/token",
                                   "2",
                                   "s3cret",
                                   "u1",
                                   "g1",
                                   1};
        transport_ = std::make_unique<HttpTransport>(settings, exchange_, world_->Log());
    }

    // The Outcome lives on the heap, so the returned reference and the pointer held by the
    // callbacks stay valid when outcomes_ grows. A test may therefore keep several results from
    // several calls at once.
    Outcome& Send(HttpHeaders headers = {}, ResendPolicy policy = ResendPolicy::Retry) {
        outcomes_.push_back(std::make_unique<Outcome>());
        Outcome* out = outcomes_.back().get();
        transport_->SendRequest(
            std::move(headers), {0x90},
            [out](std::vector<uint8_t> body, const HttpHeaders&) {
                out->done = true;
                out->body.assign(body.begin(), body.end());
            },
            [out](ResponseStatus status, std::string message, const HttpHeaders*) {
                out->done = true;
                out->status = status;
                out->message = std::move(message);
            },
            policy);
        return *out;
    }

    // Lets time pass in steps: Frames(1.25) makes five ticks of 0.25. The 1e-9 absorbs rounding:
    // ten additions of 0.1 give slightly less than 1, which would otherwise cause an eleventh tick
    // for Frames(1, 0.1).
    void Frames(double seconds, double step = 0.25) {
        for (double t = 0; t < seconds - 1e-9; t += step) {
            // The clock moves before the tick, so code that reads it during the tick sees the new
            // time.
            clock_->Advance(step);
            world_->Tick(static_cast<float>(step));
        }
    }

    // First, so that it is current while the test runs and outlives the world.
    Player::StoryContext::Scope story_;
    std::shared_ptr<Platform::CaptureSink> sink_ = std::make_shared<Platform::CaptureSink>();
    std::shared_ptr<Platform::ManualClock> clock_ = std::make_shared<Platform::ManualClock>();
    std::unique_ptr<Platform::World> world_;
    FakeExchange exchange_;
    // Declared after world_ and exchange_, from which it is built, so it is destroyed before them.
    std::unique_ptr<HttpTransport> transport_;
    std::vector<std::unique_ptr<Outcome>> outcomes_;
};

// Follows a request from a transport with no token: token request, post with the bearer, success.
// The second Send goes straight to the API address because the token is kept.
TEST_F(TransportTest, FirstRequestFetchesTheTokenThenPostsWithTheBearer) {
    Outcome& first = Send();
    ASSERT_EQ(exchange_.pending.size(), 1u);
    // This reference points into pending, and answering takes the request out of it, so the checks
    // on the token request have to come before Answer.
    const auto& token = exchange_.pending.front().request;
    EXPECT_EQ(token.url, "http://127.0.0.1:1/oauth/token");
    // Hand-written: the password grant's fields in their fixed order.
    EXPECT_EQ(std::string(token.body.begin(), token.body.end()),
              "grant_type=password&client_id=2&client_secret=s3cret&username=u1&password=g1"
              "&package_name=com.example.app&app_type_id=1&scope=*");
    EXPECT_FALSE(token.headers.Contains("Authorization"));
    exchange_.Answer(FakeExchange::Token("abc"));
    ASSERT_EQ(exchange_.pending.size(), 1u);
    const auto& post = exchange_.pending.front().request;
    EXPECT_EQ(post.url, "http://127.0.0.1:1/api");
    EXPECT_EQ(post.headers.Get("Authorization"), "Bearer abc");
    EXPECT_EQ(post.headers.Get("Content-Type"), "application/x-msgpack");
    EXPECT_EQ(post.headers.Get("Accept"), "application/json");
    exchange_.Answer(FakeExchange::Ok("\x80"));
    EXPECT_TRUE(first.done);
    EXPECT_FALSE(first.status);

    Send();
    ASSERT_EQ(exchange_.pending.size(), 1u);
    EXPECT_EQ(exchange_.pending.front().request.url, "http://127.0.0.1:1/api");
}

// Sends every case through the same transport. An empty value or "1" counts as success, the header
// name matches in any letter case, and a value that is not a known status becomes BadResponse with
// the raw value in the message. Value "4" is left to the next test because it triggers a new token
// request.
TEST_F(TransportTest, StatusHeaderTable) {
    struct Case {
        const char* name;
        const char* value;
        std::optional<ResponseStatus> status;
        const char* message;
        bool tokenKept;
    };
    const Case cases[] = {
        {"X-Status", "", std::nullopt, "", true},
        {"X-Status", "1", std::nullopt, "", true},
        {"x-status", "2", ResponseStatus::Error, "X_RESPONSE_STATUS: Error", true},
        {"X-STATUS", "3", ResponseStatus::ForceUpdate, "X_RESPONSE_STATUS: ForceUpdate", true},
        {"X-Status", "100", ResponseStatus::Maintenance, "X_RESPONSE_STATUS: Maintenance", true},
        {"X-Status", "5", ResponseStatus::BadResponse, "Incorrect X_RESPONSE_STATUS: 5", true},
        {"X-Status", "ok", ResponseStatus::BadResponse, "Incorrect X_RESPONSE_STATUS: ok", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Outcome& out = Send();
        // Answers a token in the first pass; the later passes find it still held, since none of
        // these statuses drops it.
        if (!transport_->HasToken()) exchange_.Answer(FakeExchange::Token());
        exchange_.Answer(FakeExchange::Ok("\x80", {{c.name, c.value}}));
        ASSERT_TRUE(out.done);
        EXPECT_EQ(out.status, c.status);
        if (c.status) {
            EXPECT_EQ(out.message, c.message);
        }
        EXPECT_EQ(transport_->HasToken(), c.tokenKept);
        EXPECT_TRUE(exchange_.pending.empty());
    }
}

// With status 4 the new token request is pending at once, without any Frames call, unlike the
// retry after HTTP 401, which has to wait.
TEST_F(TransportTest, StatusFourFetchesANewTokenAndSendsOnceMoreBeforeFailing) {
    Outcome& renewed = Send();
    exchange_.Answer(FakeExchange::Token("old"));
    exchange_.Answer(FakeExchange::Ok("", {{"X-Status", "4"}}));
    ASSERT_EQ(exchange_.pending.size(), 1u);
    EXPECT_EQ(exchange_.pending.front().request.url, "http://127.0.0.1:1/oauth/token");
    exchange_.Answer(FakeExchange::Token("new"));
    EXPECT_EQ(exchange_.pending.front().request.headers.Get("Authorization"), "Bearer new");
    exchange_.Answer(FakeExchange::Ok("\x80", {{"X-Status", "1"}}));
    EXPECT_TRUE(renewed.done);
    EXPECT_FALSE(renewed.status);

    // This request starts with the token "new" still held, so the first answer goes to a post. The
    // second 4 in a row ends the request, drops the token and leaves nothing pending.
    Outcome& refused = Send();
    exchange_.Answer(FakeExchange::Ok("", {{"X-Status", "4"}}));
    exchange_.Answer(FakeExchange::Token("again"));
    exchange_.Answer(FakeExchange::Ok("", {{"X-Status", "4"}}));
    EXPECT_EQ(refused.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(refused.message, "X_RESPONSE_STATUS: Unauthorized");
    EXPECT_FALSE(transport_->HasToken());
    EXPECT_TRUE(exchange_.pending.empty());
}

// The waits of 1, 2, 4, 8 and 16 seconds put the six attempts at 0, 1, 3, 7, 15 and 31 seconds.
TEST_F(TransportTest, UnreachableServerMakesSixAttemptsWithDoublingWaits) {
    Outcome& out = Send();
    exchange_.Answer(FakeExchange::Token());
    std::vector<double> attempts;
    double now = 0;
    // 160 frames of 0.25 seconds cover 40 seconds, enough for the last attempt at 31, and the
    // limit ends the loop even if the request never finishes.
    for (int i = 0; i < 40 * 4 && !out.done; ++i) {
        while (!exchange_.pending.empty()) {
            attempts.push_back(now);
            exchange_.Answer(FakeExchange::Broken(HttpError::ConnectionFailed));
        }
        Frames(0.25);
        now += 0.25;
    }
    ASSERT_TRUE(out.done);
    EXPECT_EQ(out.status, ResponseStatus::NetworkError);
    EXPECT_EQ(out.message, "connection failed");
    ASSERT_EQ(attempts.size(), 6u);
    const double expected[] = {0, 1, 3, 7, 15, 31};
    // The tolerance spans two frames, because an attempt can be noticed only at a frame boundary
    // and the lag may add up over the waits.
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(attempts[i], expected[i], 0.51) << i;
}

// The token endpoint answers with HTTP success but an error body, which counts as a failed
// attempt. Six requests in the log and six logged errors mean that no post was ever sent; the
// caller gets the general "Oauth failed" while the server's reason goes to the log.
TEST_F(TransportTest, NoTokenAfterAllRetriesIsUnauthorized) {
    Outcome& out = Send();
    for (int i = 0; i < 200 && !out.done; ++i) {
        while (!exchange_.pending.empty()) exchange_.Answer(FakeExchange::Ok(R"({"error":"invalid_client"})"));
        Frames(0.25);
    }
    EXPECT_EQ(out.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(out.message, "Oauth failed");
    EXPECT_EQ(exchange_.log.size(), 6u);
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "Oauth error: invalid_client"), 6u);
}

TEST_F(TransportTest, Http401DropsTheTokenAndTheRetryFetchesANewOne) {
    Outcome& out = Send();
    exchange_.Answer(FakeExchange::Token("old"));
    exchange_.Answer(FakeExchange::Status(401));
    EXPECT_FALSE(transport_->HasToken());
    // Passes the first wait of one second with one frame to spare.
    Frames(1.25);
    ASSERT_EQ(exchange_.pending.size(), 1u);
    EXPECT_EQ(exchange_.pending.front().request.url, "http://127.0.0.1:1/oauth/token");
    exchange_.Answer(FakeExchange::Token("new"));
    EXPECT_EQ(exchange_.pending.front().request.headers.Get("Authorization"), "Bearer new");
    exchange_.Answer(FakeExchange::Ok("\x80"));
    EXPECT_TRUE(out.done);
    EXPECT_FALSE(out.status);
}

// With OnlyBeforeContact a request is repeated after a failed connection or name lookup, since the
// server cannot have acted on it. After a timeout, a network error or any HTTP status it may have,
// so the request ends with NetworkError, even for 401.
TEST_F(TransportTest, SpendingRequestsAreResentOnlyWhenTheServerWasNeverReached) {
    struct Case {
        Platform::HttpResponse failure;
        bool resent;
    };
    const Case cases[] = {
        {FakeExchange::Broken(HttpError::ConnectionFailed), true},
        {FakeExchange::Broken(HttpError::DnsFailure), true},
        {FakeExchange::Broken(HttpError::Network), false},
        {FakeExchange::Broken(HttpError::Timeout), false},
        {FakeExchange::Status(500), false},
        {FakeExchange::Status(401), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure.ErrorMessage());
        Outcome& out = Send({}, ResendPolicy::OnlyBeforeContact);
        if (!transport_->HasToken()) exchange_.Answer(FakeExchange::Token());
        // Counted once the token is out of the way and the post is already logged, so any growth
        // after the failure is a resend.
        size_t posts = exchange_.log.size();
        exchange_.Answer(c.failure);
        Frames(1.25);
        if (!transport_->HasToken() && !exchange_.pending.empty()) exchange_.Answer(FakeExchange::Token());
        EXPECT_EQ(exchange_.log.size() > posts, c.resent);
        // A resent request is still waiting for its answer here, so done must be false exactly
        // when resent is true. The loop below then answers it, so the next case starts with
        // nothing pending.
        EXPECT_EQ(out.done, !c.resent);
        if (!c.resent) {
            EXPECT_EQ(out.status, ResponseStatus::NetworkError);
        }
        while (!exchange_.pending.empty()) exchange_.Answer(FakeExchange::Ok("\x80"));
    }
}

TEST_F(TransportTest, AdmissionIsInOrderWithinTheLimit) {
    Send();
    exchange_.Answer(FakeExchange::Token());
    exchange_.pending.clear();  // the first POST never answers
    // The old transport is destroyed before its successor is made. The new one holds no token yet;
    // it gets one from the answer given after the four sends.
    transport_ = nullptr;       // start afresh with a token-holding transport
    TransportSettings settings{"p", "http://127.0.0.1:1/api", "http://127.0.0.1:1/oauth/token", "2", "s", "u", "g", 1};
    transport_ = std::make_unique<HttpTransport>(settings, exchange_, world_->Log());
    exchange_.log.clear();
    std::vector<Outcome*> outs;
    // All four are sent before the token arrives, so the order has to survive the wait for the
    // token as well as the wait for a free place.
    for (int i = 0; i < 4; ++i) {
        HttpHeaders h{{"X-order", std::to_string(i)}};
        outs.push_back(&Send(h));
    }
    exchange_.Answer(FakeExchange::Token());
    // One token answer serves both admitted requests; the other two wait for a place.
    EXPECT_EQ(transport_->Active(), 2);
    EXPECT_EQ(transport_->Waiting(), 2);
    std::vector<std::string> order;
    // Answering a post frees its place and lets the next waiting request in, so the loop drains
    // all four without any time passing.
    while (!exchange_.pending.empty()) {
        order.push_back(exchange_.pending.front().request.headers.Get("X-order"));
        exchange_.Answer(FakeExchange::Ok("\x80"));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(transport_->Active(), 0);
}

TEST_F(TransportTest, HeaderValuesWithLineBreaksOrNulGoEmptyAndTheLogNamesOnlyTheHeader) {
    // The length is given for the last value because a string built from the bare literal would
    // stop at the NUL.
    for (std::string bad : {std::string("ref\r\nX-Evil: 1"), std::string("a\nb"), std::string("a\0b", 3)}) {
        sink_->Clear();
        exchange_.log.clear();
        HttpHeaders h{{"X-referrer", bad}, {"X-appVersion", "1.0"}};
        Send(h);
        if (!transport_->HasToken()) exchange_.Answer(FakeExchange::Token());
        const auto& post = exchange_.pending.front().request;
        // The fallback "absent" tells a header that was sent empty from one that was left out.
        EXPECT_EQ(post.headers.Get("X-referrer", "absent"), "");
        EXPECT_EQ(post.headers.Get("X-appVersion"), "1.0");
        EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "Header X-referrer was refused"), 1u);
        // The refused value must not reach the log, so no entry may hold text from it.
        for (const auto& entry : sink_->Entries()) EXPECT_EQ(entry.text.find("Evil"), std::string::npos);
        exchange_.Answer(FakeExchange::Ok("\x80"));
    }
}

// A missing key is named in the message, a server error is passed on behind "Oauth error: ", and
// text that is not JSON or an expires_in that is not a number is refused as well.
TEST(AccessTokenTest, AnswersWithoutARequiredKeyOrWithAnErrorGiveNoToken) {
    Common::Result<AccessToken> token =
        ParseAccessToken(R"({"token_type":"Bearer","access_token":"a","refresh_token":"r"})");
    EXPECT_FALSE(token);
    EXPECT_NE(token.error().find("expires_in"), std::string::npos);
    token = ParseAccessToken(R"({"error":"denied"})");
    EXPECT_FALSE(token);
    EXPECT_EQ(token.error(), "Oauth error: denied");
    EXPECT_TRUE(Common::Testing::Refused(ParseAccessToken("not json")));
    EXPECT_TRUE(Common::Testing::Refused(
        ParseAccessToken(R"({"token_type":"B","expires_in":"soon","access_token":"a","refresh_token":"r"})")));
    token =
        ParseAccessToken(R"({"token_type":"B","expires_in":60,"access_token":"a","refresh_token":"r","is_init":1})");
    ASSERT_TRUE(token) << token.error();
    EXPECT_EQ(token->expiresIn, 60);
    EXPECT_EQ(token->isInit, 1);
    EXPECT_EQ(token->accessToken, "a");
}

}  // namespace
}  // namespace Taleweave::App
