#pragma once
// HttpTransport: carries each encoded API request to the API endpoint as one POST with the
// bearer token it owns. It fetches the token by the password grant before the first request,
// drops it when the server says it is invalid ("X-Status" 4 or HTTP 401; after "X-Status" 4
// the request is sent once more with a new token before it fails), retries transport
// failures with waits of 1, 2, 4, 8 and 16 seconds on the task runner, and turns "X-Status"
// into a ResponseStatus. Requests wait their turn in order (at most limit + 1 in flight).
// Neither the token request nor an API request follows a redirect: one fails the exchange
// (as a transport failure) with a text that names where it pointed, and nothing is sent there.
//
// Requests that may spend or credit (ResendPolicy::OnlyBeforeContact) are retried only when
// the server was never reached (host not resolved, connection refused); any answer, a time-out
// or a broken connection ends them with NetworkError, so that they are never applied twice.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/server/http_exchange.h"
#include "app/flow/server/protocol_names.h"
#include "common/result.h"
#include "platform/core/log.h"
#include "platform/net/http_headers.h"

namespace Taleweave::App {

struct TransportSettings {
    std::string package;       // the app's package identifier
    std::string host;          // full URL of the API endpoint
    std::string oauthHost;     // full URL of the token endpoint
    std::string clientId;      // the OAuth client id
    std::string clientSecret;  // the OAuth client secret; never logged
    std::string uuid;          // the OAuth user name
    std::string guid;          // the OAuth password; never logged
    int32_t appType = 1;
    // The longest one exchange (a token request or a post) may take, however slowly its answer
    // comes: one that takes longer fails as a transport failure and is retried as one.
    std::chrono::milliseconds exchangeDeadline{60000};
};

enum class ResendPolicy {
    Retry,              // every transport failure is retried while the budget lasts
    OnlyBeforeContact,  // retried only when the server was never reached
};

// The parsed token answer.
struct AccessToken {
    int64_t isInit = 0;
    std::string tokenType;
    int64_t expiresIn = 0;
    std::string accessToken;
    std::string refreshToken;
};

// The token of a token answer's body; fails ("Oauth error: ..." or the parse failure) when
// the body is no usable token.
Common::Result<AccessToken> ParseAccessToken(std::string_view body);

class HttpTransport {
public:
    using OnResult = std::function<void(std::vector<uint8_t> body, const Platform::HttpHeaders& headers)>;
    using OnFailure =
        std::function<void(ResponseStatus status, std::string message, const Platform::HttpHeaders* headers)>;

    static constexpr int kRetryBudget = 5;
    static constexpr int kWorkerLimit = 1;

    HttpTransport(TransportSettings settings, IHttpExchange& exchange, Platform::Logger& log);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // Sends one request; exactly one of the callbacks is called once, later. "Content-Type",
    // "Accept" and "Authorization" are set here; a header value holding CR, LF or NUL is sent
    // empty and the log names the header.
    void SendRequest(Platform::HttpHeaders headers, std::vector<uint8_t> body, OnResult onResult, OnFailure onFailure,
                     ResendPolicy policy = ResendPolicy::Retry);

    bool HasToken() const { return token_.has_value(); }
    // POSTs between their start and the return of their callback (tokens included).
    int Active() const { return active_; }
    int Waiting() const { return static_cast<int>(queue_.size()); }

private:
    struct Call;
    struct Queued {
        Platform::HttpRequest request;
        std::function<void(Platform::HttpResponse)> onDone;
    };

    void SendWithRetry(std::shared_ptr<Call> call);
    void RequestOauth(std::function<void()> onFinished);
    void OnPostAnswered(const std::shared_ptr<Call>& call, Platform::HttpResponse response);
    void OnPostFailed(const std::shared_ptr<Call>& call, const Platform::HttpResponse& response);
    void WaitAndRetry(const std::shared_ptr<Call>& call);
    void Enqueue(Platform::HttpRequest request, std::function<void(Platform::HttpResponse)> onDone);
    void Admit();

    TransportSettings settings_;
    IHttpExchange& exchange_;
    Platform::Logger& log_;
    std::optional<AccessToken> token_;
    bool tokenPending_ = false;
    std::vector<std::function<void()>> tokenWaiters_;
    int active_ = 0;
    std::deque<Queued> queue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Taleweave::App
