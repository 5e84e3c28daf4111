#pragma once
// The two GET runners of the downloading providers, polled once per frame on the main thread
// over the platform's HTTP client. Each bounds its own requests in flight: a request starts
// while no more than `limit` are running (so up to limit + 1 run at once; a limit below 1 means
// no limit), and waiting requests start in the order they came. Every request ends in exactly
// one callback, on a later Update; the count drops after that callback has returned.
//
// DownloadWorker (the web resource provider's) sends request headers and reports failures with
// the client's error text; WebDownloader (the plain web provider's) sends no headers and
// reports a failure as no data.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/http_client.h"
#include "platform/net/http_download.h"

namespace Taleweave::App {

// Limits of each request a runner sends (a request may set a smaller body limit of its own).
// A request ends at the first of `timeout` (0: none) and its deadline, which follows from its
// body limit (Platform::DownloadDeadline: 30 s, and as long as its largest body takes at
// 16 KiB a second).
struct RequestRunnerOptions {
    Platform::HttpClientOptions client;
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds timeout{0};
    std::chrono::seconds stallTimeout{30};
    std::size_t maxResponseBytes = 512u * 1024u * 1024u;
    Platform::DownloadDeadline deadline;
};

class RequestRunner {
public:
    explicit RequestRunner(RequestRunnerOptions options = {});
    virtual ~RequestRunner();
    RequestRunner(const RequestRunner&) = delete;
    RequestRunner& operator=(const RequestRunner&) = delete;

    // One frame: moves the transfers, runs the callbacks that are due, starts waiting requests.
    void Update();
    // The same after waiting up to `maxWait` for network activity (tools and tests).
    void Update(std::chrono::milliseconds maxWait);

    std::int32_t ActiveRequests() const { return active_; }
    std::size_t WaitingRequests() const { return waiting_.size(); }
    bool Idle() const { return active_ == 0 && waiting_.empty(); }

protected:
    using Done = std::function<void(Platform::HttpResponse response)>;
    void Enqueue(Platform::HttpRequest request, std::int32_t limit, Done done);

private:
    struct Waiting {
        Platform::HttpRequest request;
        std::int32_t limit;
        Done done;
    };
    static bool Admits(std::int32_t active, std::int32_t limit) { return limit < 1 || active <= limit; }
    void Start(Waiting waiting);
    void Admit();

    RequestRunnerOptions options_;
    std::unique_ptr<Platform::HttpClient> client_;
    std::deque<Waiting> waiting_;
    std::int32_t active_ = 0;
    std::shared_ptr<bool> alive_;
};

// Where a DownloadWorker request's body goes, and how large it may grow.
struct DownloadBodyTarget {
    // The largest body taken, within the runner's own limit; a larger one (or one announced
    // larger) fails the request.
    std::size_t maxBytes = SIZE_MAX;
    // When set, the body is handed here piece by piece as it arrives, inside Update
    // (Platform::HttpRequest::onBody), and onLoaded gets an empty one; returning false fails
    // the request.
    std::function<bool(std::span<const std::uint8_t>)> onBody;
};

class DownloadWorker final : public RequestRunner {
public:
    using LoadedCallback = std::function<void(std::vector<std::uint8_t> body, const Platform::HttpHeaders& headers)>;
    using FailCallback = std::function<void(const std::string& error)>;

    using RequestRunner::RequestRunner;

    // The limit; the web resource provider sets 4 each time it fetches the worker.
    std::int32_t maxConnections = 4;

    // A GET of `url` with `headers` (a header without a value goes with an empty one). A value
    // holding CR, LF or NUL is refused: the request fails without being sent.
    void Request(std::string url, std::vector<std::pair<std::string, std::optional<std::string>>> headers,
                 LoadedCallback onLoaded, FailCallback onFail, DownloadBodyTarget target = {});
};

class WebDownloader final : public RequestRunner {
public:
    using LoadedCallback = std::function<void(std::optional<std::vector<std::uint8_t>> body)>;

    using RequestRunner::RequestRunner;

    // A GET of `name` (an address) under the limit `maxConnections`; no data on any failure.
    void Download(std::string name, std::int32_t maxConnections, LoadedCallback onLoaded);
};

}  // namespace Taleweave::App
