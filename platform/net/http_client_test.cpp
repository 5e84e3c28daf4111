// HttpClient against a cpp-httplib server on an ephemeral port of 127.0.0.1.

#include "platform/net/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http_download.h"
#include "platform/net/testing/other_host.h"

namespace Taleweave::Platform {
namespace {

using namespace std::chrono_literals;

// The server listens on a thread of its own because the client moves only when the test thread
// calls Poll, so the test thread cannot also serve. Handlers therefore run on other threads than
// the test, and the flag they share with it, release_, is atomic.
class LoopbackServer {
public:
    LoopbackServer() {
        server_.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Echo-Custom", req.get_header_value("x-custom"));
            res.set_header("X-MiXeD-CaSe", "Value");
            res.set_content("ok", "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Body-Size", std::to_string(req.body.size()));
            res.set_content(req.body, req.get_header_value("Content-Type").c_str());
        });
        server_.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("user") + "|" + req.get_param_value("note"), "text/plain");
        });
        // Holds the answer back until Release is called or 5 s have passed, looking every 5 ms.
        // The cap ends the handler even when nobody releases it.
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            const auto until = std::chrono::steady_clock::now() + 5s;
            while (!release_ && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(5ms);
            }
            res.set_content("late", "text/plain");
        });
        // The digits in the path are the body's size: /bytes/100000 answers with 100000 bytes.
        // Since the body is set as a whole, its length is announced in Content-Length.
        server_.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'b'), "application/octet-stream");
        });
        // Sends the same kind of body without announcing a length, so the client can notice an
        // excess only by counting what arrives.
        server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const std::size_t total = std::stoul(req.matches[1]);
            res.set_chunked_content_provider(
                "application/octet-stream", [total](std::size_t offset, httplib::DataSink& sink) {
                    // The provider is called again with the offset reached so far. For 100000
                    // bytes it writes six pieces of 16384 and one of 1696, and the next call ends
                    // the body with done().
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    const std::string piece(std::min<std::size_t>(16384, total - offset), 'c');
                    return sink.write(piece.data(), piece.size());
                });
        });
        // Never calls done(), so the body has no end of its own and the transfer stops only when
        // one side breaks it off.
        server_.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
                const std::string piece(16384, 'e');
                return sink.write(piece.data(), piece.size());
            });
        });
        // Without a status argument set_redirect answers 302. The target is a bare path, which the
        // client has to resolve against the address it asked.
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/headers"); });
        // A redirect with a body of its own to the address in "to", with the status in "status".
        auto redirectTo = [](const httplib::Request& req, httplib::Response& res) {
            // Falls back to 307, which keeps method and body, so a POST sent here without a
            // "status" parameter goes on as a POST.
            res.status = req.has_param("status") ? std::stoi(req.get_param_value("status")) : 307;
            res.set_header("Location", req.get_param_value("to"));
            res.set_content("moved", "text/plain");
        };
        server_.Get("/redirect-to", redirectTo);
        server_.Post("/redirect-to", redirectTo);
        server_.Get("/authorization", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.has_header("Authorization") ? req.get_header_value("Authorization") : "none",
                            "text/plain");
        });
        // The 307 is needed: after a 302 the POST would continue as a GET, and /echo has a handler
        // for POST only.
        server_.Post("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 307); });
        server_.Get("/redirect-loop",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/redirect-loop"); });
        server_.Get("/redirect-file", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "file:///etc/passwd");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no", "text/plain");
        });
        // The 2000 header lines come to roughly 43 KB, far below the 1 MiB response limit the test
        // sets, and the body is two bytes. An error for this answer therefore comes from a bound
        // on the headers, not from the body's size.
        server_.Get("/many-headers", [](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 2000; ++i) {
                res.set_header("X-Filler-" + std::to_string(i), "value");
            }
            res.set_content("ok", "text/plain");
        });
        // Binding comes before the thread starts, so port_ is fixed before another thread exists
        // and Url can be used as soon as the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The thread needs a moment to enter its accept loop. Without this wait Running() could
        // still be false when SetUp checks it; the 5 s limit keeps a failed start from hanging the
        // test.
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (!server_.is_running() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(1ms);
        }
    }

    // The order matters: raising release_ first lets a handler waiting in /slow finish at once,
    // stop() then ends the listening loop, and only after that can the join return quickly.
    ~LoopbackServer() {
        release_ = true;
        server_.stop();
        thread_.join();
    }

    bool Running() const { return port_ > 0 && server_.is_running(); }
    std::string Url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    // There is no way back: once released, /slow answers immediately for the rest of this server's
    // life.
    void Release() { release_ = true; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<bool> release_{false};
};

// A socket bound to a free port of 127.0.0.1 (`port`), listening when `backlog` is above 0;
// -1 when that fails.
int BindLoopback(int backlog, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, the address carries port 0, which asks the system to pick a free port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The steps run in this order and stop at the first failure. getsockname comes last because
    // the port is known only after bind; it overwrites the address with the one really assigned.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        (backlog > 0 && ::listen(fd, backlog) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    // Written on success only, so after a failure the caller's port keeps the value it had.
    port = ntohs(address.sin_port);
    return fd;
}

// Reads one request, head and body (closing on unread bytes would reset the connection); its
// head up to the last header line's end, or none when the connection ended first.
std::optional<std::string> ReadRequest(int connection) {
    std::string received;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t bodyLength = 0;
    for (;;) {
        // Runs its inner part once, on the pass where the blank line first shows up; after that
        // headEnd is set and the search is skipped.
        if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
            // The name is matched exactly as the client writes it, and 16 is the length of
            // "Content-Length: ". When it is missing, find gives npos, which is not below headEnd,
            // and the body counts as empty.
            if (const std::size_t at = received.find("Content-Length: "); at < headEnd) {
                bodyLength = std::stoul(received.substr(at + 16));
            }
        }
        // The 4 stands for the blank line's "\r\n\r\n". With a head ending at 120 and a body of 3
        // bytes, the request is whole at 127 bytes.
        if (headEnd != std::string::npos && received.size() >= headEnd + 4 + bodyLength) {
            // Keeping two more bytes leaves the last header line its "\r\n", so a search for
            // "\r\nName: value\r\n" finds that line as well.
            return received.substr(0, headEnd + 2);
        }
        const ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
        // Zero means the peer closed, a negative value an error. Both give no request, even when
        // part of one has already been read.
        if (n <= 0) {
            return std::nullopt;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
}

// A loopback port with nothing listening: bound, so no one else takes it meanwhile.
class ClosedPort {
public:
    // Relies on port_ being declared before fd_: members are initialized in that order, so port_
    // is set to 0 first and then filled in by BindLoopback. Swapped, the 0 would overwrite the
    // port.
    ClosedPort() : fd_(BindLoopback(0, port_)) {}
    ~ClosedPort() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // Stays 0 when binding failed, which the test checks for before using it.
    int Port() const { return port_; }

private:
    int port_ = 0;
    int fd_ = -1;
};

// Accepts one connection on a loopback port, keeps the request head as sent and answers with
// a fixed response; for checking the exact lines the client writes.
class RawCapture {
public:
    explicit RawCapture(std::string answer) : answer_(std::move(answer)) {
        // On failure fd_ stays -1 and no thread is started, which is why the destructor asks
        // whether the thread is joinable.
        fd_ = BindLoopback(1, port_);
        if (fd_ < 0) {
            return;
        }
        thread_ = std::thread([this] {
            const int connection = ::accept(fd_, nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            // Stored before the answer is sent, so a test that already holds the response finds
            // the head complete. A connection that ends early leaves it empty.
            head_ = ReadRequest(connection).value_or(std::string());
            ::send(connection, answer_.data(), answer_.size(), 0);
            ::close(connection);
        });
    }
    // Shutting the listening socket down first wakes a thread still blocked in accept; without
    // that, the join would wait forever if no client ever connected. The descriptor is closed
    // after the join, when the thread no longer uses it.
    ~RawCapture() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(fd_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/raw"; }
    // The request head; read it after the response has arrived.
    const std::string& Head() const { return head_; }

private:
    std::string answer_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string head_;
};

// Answers the first request it is sent and keeps that connection open; every later request is
// read whole and then its connection is closed without a byte of an answer.
class HangingUpServer {
public:
    // One thread serves one connection after another. A request repeated on a new connection would
    // be accepted and counted too, so Requests() reveals a second sending.
    HangingUpServer() {
        fd_ = BindLoopback(8, port_);
        if (fd_ < 0) {
            return;
        }
        thread_ = std::thread([this] {
            for (;;) {
                const int connection = ::accept(fd_, nullptr, nullptr);
                if (connection < 0) {
                    return;
                }
                while (ReadRequest(connection)) {
                    // The first request makes the count 1 and is answered, and the loop then waits
                    // for another on the same connection. The second makes it 2 and leaves the
                    // loop, which closes the connection without an answer.
                    if (++requests_ > 1) {
                        break;
                    }
                    // An HTTP/1.1 answer with a length and no "Connection: close" lets the client
                    // keep the connection for its next request, which is the situation the test
                    // needs.
                    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
                    ::send(connection, ok.data(), ok.size(), MSG_NOSIGNAL);
                }
                ::close(connection);
            }
        });
    }
    // The shutdown wakes a thread waiting in accept. A thread still reading from a kept connection
    // leaves ReadRequest when that connection closes or its next request arrives.
    ~HangingUpServer() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(fd_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api"; }
    int Requests() const { return requests_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    // Atomic because the server thread counts while the test thread reads.
    std::atomic<int> requests_{0};
};

// Each test gets a fresh server and client. Client callbacks run inside Poll on the test's own
// thread, so tests may change plain local variables in them without locking.
class HttpClientLoopbackTest : public ::testing::Test {
protected:
    // A failed fatal assertion here skips the test body, so no test runs against a server that did
    // not start.
    void SetUp() override { ASSERT_TRUE(server_.Running()); }

    // Sends and polls until the callback has run (or 10 s passed).
    HttpResponse SendAndWait(HttpRequest request) {
        HttpResponse result;
        bool done = false;
        client_.Send(std::move(request), [&](HttpResponse response) {
            result = std::move(response);
            done = true;
        });
        PollUntil([&] { return done; });
        EXPECT_TRUE(done) << "no callback";
        return result;
    }

    // Checks the condition before each Poll, which waits 10 ms at most. With a condition that is
    // always false it simply keeps the client running for the whole limit; tests use that to show
    // that nothing more happens.
    template <typename Condition>
    void PollUntil(Condition condition, std::chrono::milliseconds limit = 10s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!condition() && std::chrono::steady_clock::now() < until) {
            client_.Poll(10ms);
        }
    }

    // Declared before client_ and so destroyed after it: the client drops its connections while
    // the server is still there.
    LoopbackServer server_;
    HttpClient client_;
};

TEST_F(HttpClientLoopbackTest, HeadersTravelBothWays) {
    HttpRequest request = HttpRequest::Get(server_.Url("/headers"));
    request.headers.Add("X-Custom", "abc 123");
    const HttpResponse response = SendAndWait(std::move(request));
    ASSERT_TRUE(response.Succeeded()) << response.ErrorMessage();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.reason, "OK");
    EXPECT_EQ(response.BodyText(), "ok");
    // Looked up in lower case although the server wrote mixed case: header names are compared
    // without regard to case.
    EXPECT_EQ(response.headers.Get("x-echo-custom"), "abc 123");
    EXPECT_EQ(response.headers.Get("x-mixed-case"), "Value");
    EXPECT_EQ(response.headers.Get("content-length"), "2");
}

TEST_F(HttpClientLoopbackTest, RequestHeadIsWrittenAsGiven) {
    // A raw socket is used because a server library would hand over parsed headers, not the lines
    // as written. The answer has an oddly cased name and a header folded over two lines, which
    // must come out as "one two".
    RawCapture raw(
        "HTTP/1.1 201 Created\r\ncontent-TYPE: text/plain\r\nX-Folded: one\r\n two\r\n"
        "Content-Length: 2\r\n\r\nhi");
    // The empty content type has to turn into application/octet-stream on the wire.
    HttpRequest request = HttpRequest::Post(raw.Url(), std::vector<std::uint8_t>(5000, 'x'), "");
    request.headers.Add("X-Empty", "");
    request.headers.Add("Authorization", "Bearer token");
    const HttpResponse response = SendAndWait(std::move(request));
    ASSERT_TRUE(response.Succeeded()) << response.ErrorMessage();
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.reason, "Created");
    EXPECT_EQ(response.headers.Get("Content-Type"), "text/plain");
    EXPECT_EQ(response.headers.Get("x-folded"), "one two");
    EXPECT_EQ(response.BodyText(), "hi");
    const std::string& head = raw.Head();
    EXPECT_EQ(head.rfind("POST /raw HTTP/1.1\r\n", 0), 0u) << head;
    // libcurl takes a custom header given as "Name:" as an order to leave that header out, so an
    // empty value needs different handling to reach the server as a line.
    EXPECT_NE(head.find("\r\nX-Empty:\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nAuthorization: Bearer token\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nContent-Type: application/octet-stream\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nContent-Length: 5000\r\n"), std::string::npos);
    // libcurl can add "Expect: 100-continue" to larger POSTs by itself and then wait for the
    // server's go-ahead; the client must suppress that.
    EXPECT_EQ(head.find("Expect:"), std::string::npos) << head;
}

TEST_F(HttpClientLoopbackTest, PostBodyArrivesWhole) {
    std::vector<std::uint8_t> body(100'000);
    for (std::size_t i = 0; i < body.size(); ++i) {
        // As 7 is odd, any 256 neighbouring indexes give all 256 byte values: 36 gives 252, and 37
        // gives 259, stored as 3. A body treated as text would be cut at the first zero, which is
        // byte 0.
        body[i] = static_cast<std::uint8_t>(i * 7);  // every byte value, zeros included
    }
    HttpResponse response = SendAndWait(HttpRequest::Post(server_.Url("/echo"), body, "application/x-msgpack"));
    ASSERT_TRUE(response.Succeeded()) << response.ErrorMessage();
    EXPECT_EQ(response.headers.Get("X-Body-Size"), "100000");
    EXPECT_EQ(response.headers.Get("Content-Type"), "application/x-msgpack");
    EXPECT_EQ(response.body, body);

    // An empty body is still a proper POST: it arrives with size 0 and the default content type.
    response = SendAndWait(HttpRequest::Post(server_.Url("/echo"), {}, ""));
    ASSERT_TRUE(response.Succeeded()) << response.ErrorMessage();
    EXPECT_EQ(response.headers.Get("X-Body-Size"), "0");
    EXPECT_EQ(response.headers.Get("Content-Type"), "application/octet-stream");
}

// The library would send a POST again by itself, on a new connection, when the kept one it
// chose closes without an answer; a POST reaches the server once per Send, and a redirect
// still takes it on to the new address.
TEST_F(HttpClientLoopbackTest, APostIsSentOnceWhenItsKeptConnectionClosesUnanswered) {
    HangingUpServer hangingUp;
    const std::vector<std::uint8_t> body{'m', 's', 'g'};
    HttpResponse first = SendAndWait(HttpRequest::Post(hangingUp.Url(), body, "application/x-msgpack"));
    ASSERT_TRUE(first.Succeeded()) << first.ErrorMessage();
    // Goes out on the connection kept from the first request, which the server closes after
    // reading it. The error must reach the caller instead of a silent second attempt.
    const HttpResponse second = SendAndWait(HttpRequest::Post(hangingUp.Url(), body, "application/x-msgpack"));
    EXPECT_EQ(second.error, HttpError::Network);
    EXPECT_FALSE(second.errorText.empty());
    // Gives a late repeat time to arrive. The count of 2 is then one sending for each Send.
    PollUntil([] { return false; }, 200ms);
    EXPECT_EQ(hangingUp.Requests(), 2);

    // The rule against sending twice must not block a redirect: the body has to go out again, to
    // the new address.
    const HttpResponse moved = SendAndWait(HttpRequest::Post(server_.Url("/moved"), body, "text/plain"));
    ASSERT_TRUE(moved.Succeeded()) << moved.ErrorMessage();
    EXPECT_EQ(moved.BodyText(), "msg");
    EXPECT_EQ(moved.url, server_.Url("/echo"));
}

TEST_F(HttpClientLoopbackTest, FormFieldsAreDecodedByTheServer) {
    // The values contain the characters that structure a form body (space, &, = and +) and letters
    // outside ASCII. Unescaped, "a b&c=d" would split into two fields and the "+" would be read as
    // a space.
    const HttpResponse response =
        SendAndWait(HttpRequest::PostForm(server_.Url("/form"), {{"user", "a b&c=d"}, {"note", "Grüße +1"}}));
    ASSERT_TRUE(response.Succeeded()) << response.ErrorMessage();
    EXPECT_EQ(response.BodyText(), "a b&c=d|Grüße +1");
}

TEST_F(HttpClientLoopbackTest, SlowAnswerTimesOut) {
    HttpRequest request = HttpRequest::Get(server_.Url("/slow"));
    request.timeout = 200ms;
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse response = SendAndWait(std::move(request));
    EXPECT_EQ(response.error, HttpError::Timeout);
    EXPECT_FALSE(response.errorText.empty());
    EXPECT_EQ(response.ErrorMessage(), response.errorText);
    // Well under the 5 s after which /slow answers by itself, so the end came from the client's
    // timeout and not from the server.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    server_.Release();
}

TEST_F(HttpClientLoopbackTest, RefusedConnectionIsReported) {
    const ClosedPort closed;
    ASSERT_GT(closed.Port(), 0);
    const HttpResponse response =
        SendAndWait(HttpRequest::Get("http://127.0.0.1:" + std::to_string(closed.Port()) + "/"));
    EXPECT_EQ(response.error, HttpError::ConnectionFailed);
    EXPECT_FALSE(response.errorText.empty());
    EXPECT_EQ(response.status, 0);
}

TEST_F(HttpClientLoopbackTest, CancelledRequestIsNeverCalledBack) {
    int slowCalls = 0;
    const HttpRequestId slow = client_.Send(HttpRequest::Get(server_.Url("/slow")), [&](HttpResponse) { ++slowCalls; });
    // Lets the transfer get under way, so that the cancel meets a running request and not just a
    // queued one.
    client_.Poll(50ms);
    EXPECT_TRUE(client_.Cancel(slow));
    // The first cancel removed the id, so the second finds nothing.
    EXPECT_FALSE(client_.Cancel(slow));

    // A request in flight cancelled from another request's callback is not called either.
    int quickCalls = 0;
    int victimCalls = 0;
    const HttpRequestId victim =
        client_.Send(HttpRequest::Get(server_.Url("/slow")), [&](HttpResponse) { ++victimCalls; });
    client_.Send(HttpRequest::Get(server_.Url("/headers")), [&](HttpResponse) {
        ++quickCalls;
        EXPECT_TRUE(client_.Cancel(victim));
    });
    PollUntil([&] { return quickCalls > 0; });
    // Now the server may answer the cancelled requests. Polling on for 200 ms gives a callback
    // that was wrongly kept the chance to run and be counted.
    server_.Release();
    PollUntil([] { return false; }, 200ms);
    EXPECT_EQ(quickCalls, 1);
    EXPECT_EQ(victimCalls, 0);
    EXPECT_EQ(slowCalls, 0);
    EXPECT_EQ(client_.PendingCount(), 0u);
}

// The first callback destroys the client while Poll is still running, so Poll must not touch its
// members afterwards. The other two requests are dropped without a callback, hence one call in
// all.
TEST_F(HttpClientLoopbackTest, ClientMayBeDestroyedFromItsOwnCallback) {
    auto client = std::make_unique<HttpClient>();
    int calls = 0;
    for (int i = 0; i < 3; ++i) {
        client->Send(HttpRequest::Get(server_.Url("/headers")), [&](HttpResponse) {
            ++calls;
            client.reset();
        });
    }
    const auto until = std::chrono::steady_clock::now() + 10s;
    // The pointer is tested before every Poll because the previous one may have reset it.
    while (client != nullptr && std::chrono::steady_clock::now() < until) {
        client->Poll(10ms);
    }
    EXPECT_EQ(client, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientLoopbackTest, ResponseSizeIsBounded) {
    struct Case {
        std::string path;
        std::size_t limit;
        HttpError error;
    };
    // The limit itself is still allowed: 65536 bytes pass under a limit of 65536. Each size is
    // tried with an announced length and without, as the two are noticed at different moments.
    const Case cases[] = {
        {"/bytes/100000", 65536, HttpError::ResponseTooLarge},    // announced length
        {"/chunked/100000", 65536, HttpError::ResponseTooLarge},  // no length up front
        {"/bytes/65536", 65536, HttpError::None},
        {"/chunked/65536", 65536, HttpError::None},
        {"/many-headers", 1 << 20, HttpError::ResponseTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest request = HttpRequest::Get(server_.Url(c.path));
        request.maxResponseBytes = c.limit;
        const HttpResponse response = SendAndWait(std::move(request));
        EXPECT_EQ(response.error, c.error) << response.errorText;
        if (c.error == HttpError::None) {
            EXPECT_EQ(response.body.size(), c.limit);
        } else {
            // What had arrived before the limit was hit is thrown away, so a caller never mistakes
            // a part for the whole.
            EXPECT_TRUE(response.body.empty());
            EXPECT_NE(response.errorText.find("larger than"), std::string::npos);
        }
    }
}

TEST_F(HttpClientLoopbackTest, DownloadProgressIsReported) {
    std::vector<HttpProgress> reports;
    HttpRequest request = HttpRequest::Get(server_.Url("/bytes/3000000"));
    request.onProgress = [&](const HttpProgress& progress) { reports.push_back(progress); };
    const HttpResponse response = SendAndWait(std::move(request));
    ASSERT_TRUE(response.Succeeded()) << response.ErrorMessage();
    ASSERT_FALSE(reports.empty());
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GE(reports[i].downloaded, reports[i - 1].downloaded);
    }
    // The last report must show the full size; a progress display would otherwise stop short of
    // its end.
    EXPECT_EQ(reports.back().downloaded, 3'000'000);
    EXPECT_EQ(reports.back().downloadTotal, 3'000'000);
}

TEST_F(HttpClientLoopbackTest, RedirectPolicyIsExplicit) {
    HttpResponse response = SendAndWait(HttpRequest::Get(server_.Url("/redirect")));
    ASSERT_TRUE(response.Succeeded()) << response.ErrorMessage();
    EXPECT_EQ(response.BodyText(), "ok");
    EXPECT_EQ(response.url, server_.Url("/headers"));

    HttpRequest deliver = HttpRequest::Get(server_.Url("/redirect"));
    deliver.redirects = HttpRedirects::Deliver;
    response = SendAndWait(std::move(deliver));
    EXPECT_EQ(response.status, 302);
    // With Deliver the header stays as the server sent it, a bare path. The text for Refuse below
    // names the full address the path resolves to.
    EXPECT_EQ(response.headers.Get("location"), "/headers");

    HttpRequest refuse = HttpRequest::Get(server_.Url("/redirect"));
    refuse.redirects = HttpRedirects::Refuse;
    response = SendAndWait(std::move(refuse));
    EXPECT_EQ(response.error, HttpError::RedirectRefused);
    EXPECT_NE(response.errorText.find("HTTP 302 redirect to \"" + server_.Url("/headers") + "\""), std::string::npos)
        << response.errorText;

    response = SendAndWait(HttpRequest::Get(server_.Url("/redirect-loop")));
    EXPECT_EQ(response.error, HttpError::TooManyRedirects);

    response = SendAndWait(HttpRequest::Get(server_.Url("/redirect-file")));
    EXPECT_EQ(response.error, HttpError::UnsupportedScheme);
    EXPECT_TRUE(response.body.empty());
}

// Every hop of a followed redirect goes by the address rule, checked before anything is sent
// to it: plain http leads to this machine only.
TEST_F(HttpClientLoopbackTest, RedirectsAreFollowedOnlyToAddressesTheRuleAllows) {
    Testing::OtherHost other;
    ASSERT_TRUE(other.Listening());
    const struct {
        const char* name;
        std::string to;
        bool post;
        HttpError error;
        const char* body;
    } cases[] = {
        {"plain http to another machine", other.Url("/steal?token=s3cret"), false, HttpError::RedirectRefused, ""},
        {"a POST to another machine", other.Url("/api"), true, HttpError::RedirectRefused, ""},
        {"this machine", server_.Url("/headers"), false, HttpError::None, "ok"},
        {"this machine by name", "http://localhost:" + server_.Url("").substr(17) + "/headers", false, HttpError::None,
         "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is escaped as a form field, so that its own "?" and "=" stay inside the "to"
        // parameter.
        const std::string start = server_.Url("/redirect-to?" + FormUrlEncode({{"to", c.to}}));
        const HttpResponse response =
            SendAndWait(c.post ? HttpRequest::Post(start, {'p', 'w'}, "text/plain") : HttpRequest::Get(start));
        EXPECT_EQ(response.error, c.error) << response.errorText;
        EXPECT_EQ(response.BodyText(), c.body);
        if (c.error == HttpError::RedirectRefused) {
            // The text names the refused address but leaves out its query, where secrets such as
            // the token often stand.
            EXPECT_NE(response.errorText.find("\"" + other.Url("/")), std::string::npos) << response.errorText;
            EXPECT_EQ(response.errorText.find("s3cret"), std::string::npos) << response.errorText;
        }
    }
    // Waits for a connection that might still come in. Zero connections shows that the refusal
    // came before connecting, not after.
    PollUntil([] { return false; }, 100ms);
    EXPECT_EQ(other.Connections(), 0);
}

// A hop to another host, or port, takes no credential along; a 303 (and a 301 or 302 of a
// POST) continues as a GET, 307 and 308 keep the method and the body.
TEST_F(HttpClientLoopbackTest, AFollowedRedirectKeepsWhatBelongsToItsHopOnly) {
    const std::string port = server_.Url("").substr(17);
    // The target tells which method arrived: /headers answers only GET and /echo only POST,
    // returning the body. "localhost" reaches the same server under another host name, which is
    // enough to drop the credential, so that case expects "none".
    const struct {
        std::string to;
        int status;
        bool post;
        std::string body;
    } cases[] = {
        {"/authorization", 307, false, "Bearer t"},
        {"http://localhost:" + port + "/authorization", 307, false, "none"},
        {"/headers", 303, true, "ok"},
        {"/headers", 302, true, "ok"},
        {"/echo", 307, true, "pw"},
        {"/echo", 308, true, "pw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to + " " + std::to_string(c.status));
        const std::string start =
            server_.Url("/redirect-to?" + FormUrlEncode({{"to", c.to}, {"status", std::to_string(c.status)}}));
        HttpRequest request = c.post ? HttpRequest::Post(start, {'p', 'w'}, "text/plain") : HttpRequest::Get(start);
        request.headers.Add("Authorization", "Bearer t");
        const HttpResponse response = SendAndWait(std::move(request));
        ASSERT_TRUE(response.Succeeded()) << response.ErrorMessage();
        EXPECT_EQ(response.BodyText(), c.body);
    }
}

// A body handed to a receiver as it arrives: the client keeps none of it, the limit still
// holds, and the receiver can stop the transfer.
TEST_F(HttpClientLoopbackTest, ABodyCanGoToAReceiverPieceByPiece) {
    const struct {
        std::string path;
        std::size_t limit;
        std::size_t stopAfter;  // pieces the receiver takes
        HttpError error;
        std::size_t received;  // 0: up to the limit
    } cases[] = {
        {"/bytes/100000", 1 << 20, SIZE_MAX, HttpError::None, 100000},
        {"/chunked/100000", 1 << 20, SIZE_MAX, HttpError::None, 100000},
        // The redirect's own body never reaches the receiver.
        {"/redirect-to?to=%2Fbytes%2F5000", 1 << 20, SIZE_MAX, HttpError::None, 5000},
        {"/endless", 65536, SIZE_MAX, HttpError::ResponseTooLarge, 0},
        {"/bytes/100000", 65536, SIZE_MAX, HttpError::ResponseTooLarge, 0},
        {"/endless", 1 << 20, 2, HttpError::BodyRefused, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::size_t received = 0;
        std::size_t largest = 0;
        std::size_t pieces = 0;
        HttpRequest request = HttpRequest::Get(server_.Url(c.path));
        request.maxResponseBytes = c.limit;
        request.onBody = [&](std::span<const std::uint8_t> piece) {
            // Counts the calls and refuses the one after the allowed pieces: with stopAfter at 2,
            // calls 0 and 1 are taken and the third returns false, which ends the transfer with
            // BodyRefused. SIZE_MAX is never reached.
            if (pieces++ == c.stopAfter) return false;
            received += piece.size();
            largest = std::max(largest, piece.size());
            return true;
        };
        const HttpResponse response = SendAndWait(std::move(request));
        EXPECT_EQ(response.error, c.error) << response.errorText;
        EXPECT_TRUE(response.body.empty());
        // 16384 bytes is libcurl's usual largest piece for one write, so this shows that the body
        // is passed on as it comes and not gathered first.
        EXPECT_LE(largest, 16384u);
        if (c.received > 0) {
            // An exact count also catches foreign bytes: the redirect's own "moved" would make
            // 5005 out of 5000.
            EXPECT_EQ(received, c.received);
        } else {
            EXPECT_LE(received, c.limit);
        }
    }
}

// A download into a file: the whole body of a good answer stays, anything else leaves nothing,
// and a link planted at the name is replaced, never written through.
TEST_F(HttpClientLoopbackTest, DownloadToFileKeepsOnlyAWholeGoodBody) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tw-download-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path victim = folder / "victim";
    // The temporary stream is closed at the end of the statement, so the four bytes are on disk
    // before the first download.
    std::ofstream(victim) << "keep";
    const struct {
        std::string path;
        bool planted;
        bool complete;
        std::uintmax_t size;
    } cases[] = {
        {"/bytes/70000", false, true, 70000},
        {"/bytes/70000", true, true, 70000},
        {"/endless", false, false, 0},
        {"/missing", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::filesystem::path target = folder / "body";
        // Removes a link itself and not the file it points to, so the victim survives from case to
        // case.
        std::filesystem::remove(target);
        if (c.planted) std::filesystem::create_symlink(victim, target);
        HttpRequest request = HttpRequest::Get(server_.Url(c.path));
        request.maxResponseBytes = 1 << 20;
        // Empty until the callback has run, so it serves both as the signal to stop polling and as
        // the result.
        std::optional<bool> complete;
        HttpResponse result;
        DownloadToFile(client_, std::move(request), target, [&](HttpResponse response, bool whole) {
            result = std::move(response);
            complete = whole;
        });
        PollUntil([&] { return complete.has_value(); });
        ASSERT_TRUE(complete.has_value());
        EXPECT_EQ(*complete, c.complete) << result.ErrorMessage();
        EXPECT_TRUE(result.body.empty());
        // symlink_status does not follow links, so a link left in place would not pass for a
        // regular file. For a failed download the name must not hold a file at all.
        EXPECT_EQ(std::filesystem::is_regular_file(std::filesystem::symlink_status(target)), c.complete);
        if (c.complete) {
            EXPECT_EQ(std::filesystem::file_size(target), c.size);
        }
        // Writing through the planted link would have changed the victim's size from 4 to 70000.
        EXPECT_EQ(std::filesystem::file_size(victim), 4u);
    }
    std::filesystem::remove_all(folder);
}

// Completed() means that an answer arrived, Succeeded() also that its status is a good one. The
// body of an error answer is kept, and the message is built from status and reason.
TEST_F(HttpClientLoopbackTest, ErrorStatusCompletesButDoesNotSucceed) {
    const HttpResponse response = SendAndWait(HttpRequest::Get(server_.Url("/missing")));
    EXPECT_TRUE(response.Completed());
    EXPECT_FALSE(response.Succeeded());
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.ErrorMessage(), "HTTP 404 Not Found");
    EXPECT_EQ(response.BodyText(), "no");
}

TEST_F(HttpClientLoopbackTest, TlsIsRequiredForHttps) {
    // The server speaks plain HTTP: the handshake cannot succeed and nothing falls back.
    const HttpResponse response = SendAndWait(HttpRequest::Get(server_.Url("/headers", "https")));
    // The port is open and accepts the connection, so the failure must be reported as one of TLS
    // and not as a refused connection.
    EXPECT_EQ(response.error, HttpError::TlsFailure) << response.errorText;
    EXPECT_TRUE(response.body.empty());
}

}  // namespace
}  // namespace Taleweave::Platform
