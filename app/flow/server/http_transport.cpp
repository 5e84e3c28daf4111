/*
 * Each request becomes a shared Call that moves through asynchronous steps: SendWithRetry gets a
 * token or posts, the answer goes to OnPostAnswered or OnPostFailed, and a retry goes through
 * WaitAndRetry back to SendWithRetry. Token requests and posts share one queue, from which Admit
 * starts exchanges as places come free. Callbacks that may outlive the transport hold a weak
 * pointer to alive_ and check it before they touch any member.
 */
#include "app/flow/server/http_transport.h"

#include <charconv>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/flow/server/task_runner.h"

namespace Taleweave::App {

using Platform::HttpError;
using Platform::HttpHeaders;
using Platform::HttpRequest;
using Platform::HttpResponse;

// The state of one request across all its attempts, kept alive by the callbacks that hold it.
// Token failures and failed posts draw on the same retryCount and the same growing waitTime, in
// seconds.
struct HttpTransport::Call {
    HttpHeaders headers;
    std::vector<uint8_t> body;
    OnResult onResult;
    OnFailure onFailure;
    ResendPolicy policy = ResendPolicy::Retry;
    int retryCount = kRetryBudget;
    int waitTime = 0;
    bool tokenRenewed = false;  // one silent re-send with a new token after "X-Status" 4
};

namespace {

bool HoldsLineBreakOrNul(std::string_view value) {
    // The length 3 is needed: without it the view would end before the NUL and never look for one.
    return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Takes 3600 as well as "3600". Other types are tried by their JSON text, so true or 36.5 gives
// none.
std::optional<int64_t> DecimalOf(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<int64_t>();
    std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    int64_t out = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "3600s" is refused, and so is a number too large for
    // int64_t.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return out;
}

std::string TextOf(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

}  // namespace

Common::Result<AccessToken> ParseAccessToken(std::string_view body) {
    auto fail = [](std::string message) { return Common::Fail(std::move(message)); };
    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // tests.
    nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return fail("Oauth answer is no JSON object");
    // Tested before the required keys, so that a refusal is reported with the server's reason and
    // not as a missing key.
    if (auto it = json.find("error"); it != json.end()) return fail("Oauth error: " + TextOf(*it));
    AccessToken token;
    // These checks must come before the operator[] reads below, which would insert a null for a
    // missing key and go on.
    for (const char* key : {"token_type", "expires_in", "access_token", "refresh_token"}) {
        if (!json.contains(key)) return fail(std::string("Oauth answer misses the key ") + key);
    }
    if (auto it = json.find("is_init"); it != json.end()) {
        auto value = DecimalOf(*it);
        if (!value) return fail("Oauth answer has an unreadable is_init");
        token.isInit = *value;
    }
    auto expires = DecimalOf(json["expires_in"]);
    if (!expires) return fail("Oauth answer has an unreadable expires_in");
    token.expiresIn = *expires;
    token.tokenType = TextOf(json["token_type"]);
    token.accessToken = TextOf(json["access_token"]);
    token.refreshToken = TextOf(json["refresh_token"]);
    return token;
}

HttpTransport::HttpTransport(TransportSettings settings, IHttpExchange& exchange, Platform::Logger& log)
    : settings_(std::move(settings)), exchange_(exchange), log_(log) {}

// Callbacks check whether alive_ has expired, which happens when the transport's members are
// destroyed. Nothing else may keep a shared_ptr to it, or late callbacks would take the transport
// for a live one.
HttpTransport::~HttpTransport() { *alive_ = false; }

void HttpTransport::SendRequest(HttpHeaders headers, std::vector<uint8_t> body, OnResult onResult, OnFailure onFailure,
                                ResendPolicy policy) {
    HttpHeaders clean;
    for (const auto& header : headers) {
        if (HoldsLineBreakOrNul(header.value)) {
            log_.Error("Header " + header.name + " was refused: its value holds a line break or NUL");
            clean.Add(header.name, "");
        } else {
            clean.Add(header.name, header.value);
        }
    }
    // Set after the caller's headers are copied, so that these values stand.
    clean.Set("Content-Type", "application/x-msgpack");
    clean.Set("Accept", "application/json");
    auto call = std::make_shared<Call>();
    call->headers = std::move(clean);
    call->body = std::move(body);
    call->onResult = std::move(onResult);
    call->onFailure = std::move(onFailure);
    call->policy = policy;
    SendWithRetry(std::move(call));
}

// Each attempt starts here, the first one and the retries alike, and so uses whatever token is
// held at that moment.
void HttpTransport::SendWithRetry(std::shared_ptr<Call> call) {
    if (!token_) {
        std::weak_ptr<bool> alive = alive_;
        RequestOauth([this, alive, call] {
            if (alive.expired()) return;
            if (token_) {
                SendWithRetry(call);
                return;
            }
            // The policy is not asked here, since this attempt has posted nothing to the API yet.
            // If every token request fails, the sixth failure finds the count at 0 and ends the
            // call.
            if (call->retryCount-- < 1) {
                call->onFailure(ResponseStatus::Unauthorized, "Oauth failed", nullptr);
                return;
            }
            WaitAndRetry(call);
        });
        return;
    }
    // Set anew on each attempt, because the token may have been replaced since the last one.
    call->headers.Set("Authorization", "Bearer " + token_->accessToken);
    // The body is copied, not moved, because a later attempt may need it again.
    HttpRequest request = HttpRequest::Post(settings_.host, call->body, "application/x-msgpack", call->headers);
    request.timeout = settings_.exchangeDeadline;
    request.redirects = Platform::HttpRedirects::Refuse;
    std::weak_ptr<bool> alive = alive_;
    Enqueue(std::move(request), [this, alive, call](HttpResponse response) {
        if (alive.expired()) return;
        if (response.Succeeded()) {
            OnPostAnswered(call, std::move(response));
        } else {
            OnPostFailed(call, response);
        }
    });
}

void HttpTransport::OnPostAnswered(const std::shared_ptr<Call>& call, HttpResponse response) {
    const std::string* status = response.headers.Find(HeaderNames::kStatus);
    // An answer without the status header, or with an empty one, counts as a success.
    if (!status || status->empty()) {
        call->onResult(std::move(response.body), response.headers);
        return;
    }
    std::optional<ResponseStatus> parsed = ParseResponseStatus(*status);
    if (!parsed) {
        // The headers passed on belong to this function's `response`, so the pointer is good only
        // during the callback.
        call->onFailure(ResponseStatus::BadResponse, "Incorrect X_RESPONSE_STATUS: " + *status, &response.headers);
        return;
    }
    if (*parsed == ResponseStatus::Ok) {
        call->onResult(std::move(response.body), response.headers);
        return;
    }
    if (*parsed == ResponseStatus::Unauthorized) {
        // The server refused the token without acting on the request: fetch a new one and
        // send once more before the failure reaches the caller.
        token_.reset();
        // This re-send neither waits nor uses up a retry. The flag stops a loop: a second refusal
        // goes to the caller, and the next request fetches a new token because token_ is already
        // empty.
        if (!call->tokenRenewed) {
            call->tokenRenewed = true;
            SendWithRetry(call);
            return;
        }
    }
    call->onFailure(*parsed, "X_RESPONSE_STATUS: " + std::string(ResponseStatusName(*parsed)), &response.headers);
}

void HttpTransport::OnPostFailed(const std::shared_ptr<Call>& call, const HttpResponse& response) {
    // Unlike the refusal by status header, a 401 gets no immediate re-send. It takes the normal
    // retry path, where the empty token_ makes the next attempt fetch a new token.
    if (response.status == 401) token_.reset();
    std::string text = response.ErrorMessage();
    bool neverReached = response.error == HttpError::DnsFailure || response.error == HttpError::ConnectionFailed;
    if (call->policy == ResendPolicy::OnlyBeforeContact && !neverReached) {
        call->onFailure(ResponseStatus::NetworkError, text, nullptr);
        return;
    }
    // The count is compared before it drops: 5, 4, 3, 2 and 1 allow a retry and 0 does not, which
    // makes six attempts in all.
    if (call->retryCount-- < 1) {
        call->onFailure(ResponseStatus::NetworkError, text, nullptr);
        return;
    }
    WaitAndRetry(call);
}

void HttpTransport::WaitAndRetry(const std::shared_ptr<Call>& call) {
    // 0 marks the first wait. The value is never reset within a call, even when a token failure is
    // followed by a failed post.
    call->waitTime = call->waitTime == 0 ? 1 : call->waitTime * 2;
    std::weak_ptr<bool> alive = alive_;
    auto retry = [this, alive, call] {
        if (!alive.expired()) SendWithRetry(call);
    };
    // If After returns false the retry runs at once, so the call is not left without an answer.
    if (!TaskRunner::After(static_cast<float>(call->waitTime), retry)) retry();
}

// Callers that need a token while one is being fetched join the same request. `onFinished` runs
// whether or not a token was obtained, so the caller must look at token_ itself.
void HttpTransport::RequestOauth(std::function<void()> onFinished) {
    if (token_) {
        onFinished();
        return;
    }
    tokenWaiters_.push_back(std::move(onFinished));
    if (tokenPending_) return;
    tokenPending_ = true;
    std::vector<std::pair<std::string, std::string>> fields = {
        {"grant_type", "password"},
        {"client_id", settings_.clientId},
        {"client_secret", settings_.clientSecret},
        {"username", settings_.uuid},
        {"password", settings_.guid},
        {"package_name", settings_.package},
        {"app_type_id", std::to_string(settings_.appType)},
        {"scope", "*"},
    };
    HttpRequest request = HttpRequest::PostForm(settings_.oauthHost, fields);
    request.timeout = settings_.exchangeDeadline;
    // The form holds the client secret and the reader's password.
    request.redirects = Platform::HttpRedirects::Refuse;
    std::weak_ptr<bool> alive = alive_;
    Enqueue(std::move(request), [this, alive](HttpResponse response) {
        if (alive.expired()) return;
        token_.reset();
        if (response.Succeeded()) {
            Common::Result<AccessToken> token = ParseAccessToken(response.BodyText());
            if (!token) log_.Error(token.error());
            token_ = std::move(token).Take();
        } else {
            if (response.status == 401) token_.reset();
            log_.Warning("Oauth request failed: " + response.ErrorMessage());
        }
        // The flag is cleared and the list emptied before any waiter runs, because a waiter may
        // ask for a token again at once. That call can then start a new request and add to
        // tokenWaiters_ without disturbing this loop.
        tokenPending_ = false;
        auto waiters = std::move(tokenWaiters_);
        tokenWaiters_.clear();
        for (auto& waiter : waiters) waiter();
    });
}

void HttpTransport::Enqueue(HttpRequest request, std::function<void(HttpResponse)> onDone) {
    queue_.push_back({std::move(request), std::move(onDone)});
    Admit();
}

void HttpTransport::Admit() {
    // With a limit of 1 the test passes at 0 and at 1 active, so two exchanges can run together. A
    // limit below 1 would lift the cap. Calls waiting for a token hold no place, so they cannot
    // block the token request.
    while (!queue_.empty() && (kWorkerLimit < 1 || active_ <= kWorkerLimit)) {
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        ++active_;
        std::weak_ptr<bool> alive = alive_;
        exchange_.Send(std::move(next.request), [this, alive, done = std::move(next.onDone)](HttpResponse response) {
            if (alive.expired()) return;
            try {
                // The place is given up only after `done` returns, so with two exchanges in flight
                // a request made inside the callback waits in the queue until then.
                done(std::move(response));
            } catch (...) {
                // The place is freed even when the callback throws; otherwise two such throws
                // would leave the queue stuck for good.
                if (!alive.expired()) {
                    --active_;
                    Admit();
                }
                throw;
            }
            // `done` may have destroyed the transport, so this must be checked again before
            // active_ is touched.
            if (alive.expired()) return;
            --active_;
            Admit();
        });
    }
}

}  // namespace Taleweave::App
