#pragma once
// HttpClient: HTTP and HTTPS requests on libcurl's multi interface, driven by the frame loop.
// Send() only queues; Poll(), called once per frame on the main thread, moves the bytes and
// runs progress and completion callbacks there. No threads of its own.
//
// Every sent request gets exactly one completion callback, on a later Poll (never inside Send),
// unless it is cancelled first: a cancelled request's callback is never called. Callbacks may
// send, cancel and even destroy the client. TLS certificates are always verified. Request
// bodies and header values are never logged or put into error texts. A POST goes out once per
// Send (a followed redirect aside): when a kept connection closes before answering it, the
// request fails with Network rather than being sent again on a new one; retrying is the
// caller's decision.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/http_request.h"

namespace Taleweave::Platform {

using HttpRequestId = std::uint64_t;

struct HttpClientOptions {
    // Transfers that run at once; more wait their turn.
    long maxConnections = 16;
    // A CA bundle file trusted besides the system's (empty: the system's alone).
    std::string caFile;
    std::string userAgent = "Taleweave/0.1";
};

class HttpClient {
public:
    using Callback = std::function<void(HttpResponse)>;

    HttpClient();
    explicit HttpClient(HttpClientOptions options);
    // Drops every pending request without calling its callback.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues a request; returns its id (never 0). A request that cannot be sent (bad address,
    // bad header) still completes on the next Poll, with InvalidRequest or UnsupportedScheme.
    HttpRequestId Send(HttpRequest request, Callback onComplete);
    // Cancels a request that has not completed; returns false when there is none with the id.
    bool Cancel(HttpRequestId id);
    void CancelAll();

    // Moves the transfers along without waiting and runs the callbacks that are due.
    void Poll();
    // The same after waiting up to `maxWait` for network activity (for tools and tests).
    void Poll(std::chrono::milliseconds maxWait);

    // Requests sent and neither completed nor cancelled.
    std::size_t PendingCount() const;

private:
    struct Transfer;
    struct Completion;

    void Start(Transfer& transfer);
    void Finish(Transfer& transfer, int curlCode);
    // Sends the transfer on to its redirect's target; false (with the response's error set)
    // when the redirect is not followed.
    bool FollowRedirect(Transfer& transfer);
    void RunProgress();
    void CollectFinished();
    void RunCompletions();

    HttpClientOptions options_;
    void* multi_ = nullptr;
    HttpRequestId nextId_ = 1;
    std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers_;
    std::vector<Completion> completions_;
    std::shared_ptr<bool> alive_;
};

}  // namespace Taleweave::Platform
