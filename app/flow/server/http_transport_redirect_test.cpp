// The transport against a loopback server, through the project's own HTTP client: the token
// request (client secret, user name, password) and the API requests follow no redirect,
// wherever it points, and the failure names it; nothing reaches the target. An answer that
// trickles ends at the exchange's deadline.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/flow/server/http_exchange.h"
#include "app/flow/server/http_transport.h"
#include "app/flow/server/testing/test_world.h"
#include "platform/net/http_client.h"
#include "platform/net/testing/other_host.h"

namespace Taleweave::App {
namespace {

using namespace std::chrono_literals;

// One loopback server for all the cases: under /away the token request itself is redirected, while
// under /ok a token is granted so that the API request goes out and meets the redirect.
class RedirectingServer {
public:
    explicit RedirectingServer(std::string away) : away_(std::move(away)) {
        auto redirect = [](std::string to) {
            return [to](const httplib::Request&, httplib::Response& res) {
                // A 307 asks the client to repeat the same method and body at the target, so a
                // client that followed it would hand over the whole form or payload.
                res.status = 307;
                res.set_header("Location", to);
            };
        };
        server_.Post("/away/oauth/token", redirect(away_ + "/oauth/token"));
        server_.Post("/ok/oauth/token", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"token_type":"Bearer","expires_in":"3600","access_token":"t","refresh_token":"r"})",
                            "application/json");
        });
        server_.Post("/ok/api-away", redirect(away_ + "/api"));
        server_.Post("/ok/api-here", redirect("/ok/landing"));
        // Answers like a successful API call, so a followed redirect would show both in the count
        // and as a call that did not fail.
        server_.Post("/ok/landing", [this](const httplib::Request&, httplib::Response& res) {
            ++landed_;
            res.set_header("X-Status", "1");
            res.set_content("\x80", "application/x-msgpack");
        });
        // The system picks a free port. Binding before the thread starts means port_ is set before
        // Url is used.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Bounded, so that a server that fails to start cannot hang the test here.
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (!server_.is_running() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    }
    ~RedirectingServer() {
        // Stopping makes the listening call return, without which the join would never end. The
        // join must come before server_ is destroyed, as the thread still uses it.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Landed() const { return landed_; }

private:
    std::string away_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Atomic because the server's threads raise it while the test's thread reads it.
    std::atomic<int> landed_{0};
};

// `status` is filled only on failure, so `done` without a status means the request succeeded.
struct Outcome {
    bool done = false;
    std::optional<ResponseStatus> status;
    std::string message;
};

// One request through `transport`; `outcome` says how it ended.
void SendOne(HttpTransport& transport, Outcome& outcome) {
    // Both callbacks hold `outcome` by reference, so it must live for as long as the exchange is
    // still polled.
    transport.SendRequest(
        {}, {0x90}, [&outcome](std::vector<uint8_t>, const Platform::HttpHeaders&) { outcome.done = true; },
        [&outcome](ResponseStatus status, std::string message, const Platform::HttpHeaders*) {
            outcome.done = true;
            outcome.status = status;
            outcome.message = std::move(message);
        });
}

TEST(TransportRedirects, TheTokenAndApiRequestsFollowNoRedirect) {
    // Stands for the other machine and counts the connections made to it.
    Platform::Testing::OtherHost other;
    ASSERT_TRUE(other.Listening());
    RedirectingServer server(other.Url(""));
    const struct {
        const char* name;
        std::string base;
        std::string api;
        ResponseStatus status;
        std::string named;  // the redirect target the failure (or the log) names
    } cases[] = {
        {"token request", server.Url("/away"), "/api", ResponseStatus::Unauthorized, other.Url("/oauth/token")},
        {"API request to another machine", server.Url("/ok"), "/api-away", ResponseStatus::NetworkError,
         other.Url("/api")},
        {"API request to this machine", server.Url("/ok"), "/api-here", ResponseStatus::NetworkError,
         server.Url("/ok/landing")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // World, client and transport are new for each case, so no token or log entry carries over
        // from the one before.
        Testing::TestWorld test("transport-redirects");
        Platform::HttpClient http;
        HttpClientExchange exchange(http);
        // Filled by position, so a field added in the middle of TransportSettings would shift
        // these values. The deadline keeps its default.
        TransportSettings settings{
            "com.example.app", c.base + c.api, c.base + "/oauth/token", "2", "s3cret", "user", "password", 1};
        HttpTransport transport(settings, exchange, test.world->Log());
        Outcome outcome;
        SendOne(transport, outcome);
        // Frames of a quarter second until the call has used up its retries.
        for (int frame = 0; frame < 400 && !outcome.done; ++frame) {
            // Poll moves the network and Frames moves the task runner's time. The waits of 1, 2,
            // 4, 8 and 16 seconds add up to 31, or 124 frames of 0.25, so 400 frames leave ample
            // room.
            http.Poll(2ms);
            test.Frames(0.25);
        }
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(outcome.status, c.status) << outcome.message;
        // When the token request fails, the caller is told only "Oauth failed" and the target is
        // named in the log. Message and log are therefore searched as one text, for the target and
        // for the secrets.
        std::string said = outcome.message;
        for (const auto& entry : test.sink->Entries()) said += "\n" + entry.text;
        EXPECT_NE(said.find("redirect to \"" + c.named + "\""), std::string::npos) << said;
        EXPECT_EQ(said.find("s3cret"), std::string::npos);
        EXPECT_EQ(said.find("password="), std::string::npos);
    }
    // Checked after the loop, so the counts cover every case with all its retries.
    EXPECT_EQ(other.Connections(), 0);
    EXPECT_EQ(server.Landed(), 0);
}

// A server that answers a byte at a time, never done: each attempt of the call, the token's and
// then the post's, ends at the exchange's deadline, and once the call's retries are spent it
// fails as a network error, where it would otherwise wait for ever.
TEST(TransportDeadline, AnswersThatTrickleEndAtTheDeadlineOfEachAttempt) {
    httplib::Server server;
    std::atomic<int> attempts{0};
    // The provider never declares the answer finished. A byte every 20 ms keeps the connection
    // busy, so a limit on silence alone would not end it; only a limit on the whole exchange does.
    const auto trickle = [&](const httplib::Request&, httplib::Response& res) {
        ++attempts;
        res.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(20ms);
            return sink.write(" ", 1);
        });
    };
    // Answers at once, so that in the second case only the post is slow.
    server.Post("/oauth/token", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"token_type":"Bearer","expires_in":"3600","access_token":"t","refresh_token":"r"})",
                        "application/json");
    });
    server.Post("/slow/oauth/token", trickle);
    server.Post("/api", trickle);
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(1ms);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const struct {
        const char* name;
        std::string token;
        ResponseStatus status;
    } cases[] = {
        {"the token's answer", base + "/slow/oauth/token", ResponseStatus::Unauthorized},
        {"the post's answer", base + "/oauth/token", ResponseStatus::NetworkError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server and its counter are shared by both cases, so the count starts again for each.
        attempts = 0;
        Testing::TestWorld test("transport-deadline");
        Platform::HttpClient http;
        HttpClientExchange exchange(http);
        TransportSettings settings{"com.example.app", base + "/api", c.token, "2", "s3cret", "user", "password", 1};
        // Keeps the six attempts short: about 1.2 seconds of real time in all, where the default
        // would take six minutes. The waits between them pass in frames.
        settings.exchangeDeadline = 200ms;
        HttpTransport transport(settings, exchange, test.world->Log());
        Outcome outcome;
        SendOne(transport, outcome);
        // Measured by the real clock, unlike the frame count of the redirect test, because the
        // deadlines themselves run in real time.
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (!outcome.done && std::chrono::steady_clock::now() < until) {
            http.Poll(10ms);
            test.Frames(0.25);
        }
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(outcome.status, c.status) << outcome.message;
        // The first attempt and the five retries of kRetryBudget. In the second case these are all
        // posts: the token's handler does not count, and a time-out does not drop the token.
        EXPECT_EQ(attempts, 6);
    }
    // Must happen before the locals go out of scope, since the server's thread uses `server` and
    // the handlers refer to `attempts`.
    server.stop();
    thread.join();
}

}  // namespace
}  // namespace Taleweave::App
