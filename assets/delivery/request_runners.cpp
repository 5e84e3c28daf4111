/*
 * Queues HTTP requests and starts them as connection limits allow. Enqueue applies the runner's
 * limits and either starts a request or puts it in line; Update polls the client, whose finished
 * requests free their places, and then admits waiting ones. The worker and the downloader build
 * their requests on this and turn each response into their own callbacks.
 */
#include "assets/delivery/request_runners.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace Taleweave::App {

RequestRunner::RequestRunner(RequestRunnerOptions options)
    : options_(std::move(options)),
      client_(std::make_unique<Platform::HttpClient>(options_.client)),
      alive_(std::make_shared<bool>(true)) {}

RequestRunner::~RequestRunner() = default;

void RequestRunner::Enqueue(Platform::HttpRequest request, std::int32_t limit, Done done) {
    request.connectTimeout = options_.connectTimeout;
    request.stallTimeout = options_.stallTimeout;
    // A caller can lower the runner's limit but not raise it.
    request.maxResponseBytes = std::min(request.maxResponseBytes, options_.maxResponseBytes);
    // The sooner of the two; 0 stands for none.
    const std::chrono::milliseconds deadline = options_.deadline.For(request.maxResponseBytes);
    // With a timeout of 60 s and a deadline of 30 s the request gets 30 s; with 0 and 30 s it also
    // gets 30 s; with both 0 it has no limit.
    request.timeout = options_.timeout.count() == 0 ? deadline
                      : deadline.count() == 0       ? options_.timeout
                                                    : std::min(options_.timeout, deadline);
    Waiting waiting{std::move(request), limit, std::move(done)};
    // First come, first served: nobody overtakes a request that is already waiting.
    if (waiting_.empty() && Admits(active_, limit)) {
        Start(std::move(waiting));
    } else {
        waiting_.push_back(std::move(waiting));
    }
}

// The place is taken before sending and given back after `done` returns, so a request enqueued
// from inside `done` still counts this one as active.
void RequestRunner::Start(Waiting waiting) {
    ++active_;
    std::weak_ptr<bool> alive = alive_;
    client_->Send(std::move(waiting.request),
                  [this, alive, done = std::move(waiting.done)](Platform::HttpResponse response) {
                      done(std::move(response));
                      // `done` may have destroyed the runner. The weak pointer was captured by
                      // value and expires with `alive_`, so it can be asked before any member is
                      // touched.
                      if (!alive.expired()) --active_;
                  });
}

void RequestRunner::Admit() {
    // Each request brings its own limit, but just the front one is tested: while it has to wait,
    // those behind it wait too, even if their limits would let them start.
    while (!waiting_.empty() && Admits(active_, waiting_.front().limit)) {
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        Start(std::move(next));
    }
}

void RequestRunner::Update() {
    // Taken before polling, because a callback run by Poll may destroy this runner; Admit would
    // then work on a dead object.
    std::weak_ptr<bool> alive = alive_;
    client_->Poll();
    if (!alive.expired()) Admit();
}

void RequestRunner::Update(std::chrono::milliseconds maxWait) {
    std::weak_ptr<bool> alive = alive_;
    client_->Poll(maxWait);
    if (!alive.expired()) Admit();
}

void DownloadWorker::Request(std::string url, std::vector<std::pair<std::string, std::optional<std::string>>> headers,
                             LoadedCallback onLoaded, FailCallback onFail, DownloadBodyTarget target) {
    Platform::HttpHeaders requestHeaders;
    bool refused = false;
    for (auto& [name, value] : headers) {
        // A header without a value is sent with an empty one.
        std::string text = value.value_or(std::string());
        // A line break inside a value would end the header and begin another. The length 3 is
        // needed because the view would otherwise stop at the NUL and not search for it.
        if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) refused = true;
        requestHeaders.Add(std::move(name), std::move(text));
    }
    auto request = Platform::HttpRequest::Get(std::move(url), std::move(requestHeaders));
    request.maxResponseBytes = target.maxBytes;
    request.onBody = std::move(target.onBody);
    if (refused) {
        // Sent as an invalid request, so that the failure still arrives on a later frame.
        request.url.clear();
    }
    Enqueue(std::move(request), maxConnections,
            [onLoaded = std::move(onLoaded), onFail = std::move(onFail), refused](Platform::HttpResponse response) {
                // Tested before the response, so that the caller is told the real reason and not
                // the client's complaint about an empty address.
                if (refused) {
                    onFail("refused header value");
                } else if (response.Succeeded()) {
                    onLoaded(std::move(response.body), response.headers);
                } else {
                    onFail(response.ErrorMessage());
                }
            });
}

// A failure arrives as nullopt, without its reason; an empty body that succeeded arrives as zero
// bytes.
void WebDownloader::Download(std::string name, std::int32_t maxConnections, LoadedCallback onLoaded) {
    auto request = Platform::HttpRequest::Get(std::move(name));
    request.maxResponseBytes = SIZE_MAX;  // the runner's limit
    Enqueue(std::move(request), maxConnections, [onLoaded = std::move(onLoaded)](Platform::HttpResponse response) {
        if (response.Succeeded()) {
            onLoaded(std::move(response.body));
        } else {
            onLoaded(std::nullopt);
        }
    });
}

}  // namespace Taleweave::App
