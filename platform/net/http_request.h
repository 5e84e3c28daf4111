#pragma once
// HttpRequest and HttpResponse: what HttpClient sends and what it hands back. Every limit a
// request can run into (time, size, redirects) is a field with a safe default.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/http_headers.h"

namespace Taleweave::Platform {

enum class HttpMethod { Get, Post };

// What happens when the server answers with a redirect (301, 302, 303, 307, 308).
enum class HttpRedirects {
    // Follow up to maxRedirects, each hop only to an address the address rule allows
    // (address_rule.h) and never from https down to http; a refused hop fails the request with
    // RedirectRefused (UnsupportedScheme for a scheme other than http or https) before anything
    // is sent to it. 301 and 302 turn a POST into a GET, 303 turns any request into one; the
    // "Authorization" and "Cookie" headers do not go on to another scheme, host or port.
    Follow,
    // Follow none: a redirect fails the request with RedirectRefused, naming where it pointed.
    Refuse,
    // Hand the redirect answer itself to the callback.
    Deliver,
};

// Why a request failed. None: an answer arrived (whatever its status).
enum class HttpError {
    None,
    InvalidRequest,     // malformed address, header or option; nothing was sent
    UnsupportedScheme,  // an address (or a redirect) to something other than http or https
    DnsFailure,         // the host name could not be resolved
    ConnectionFailed,   // nothing accepted the connection (refused, unreachable)
    Timeout,            // connect, total or stall time ran out
    TlsFailure,         // TLS handshake failed or the server's certificate did not verify
    TooManyRedirects,
    RedirectRefused,   // a redirect the request's policy or the address rule does not follow
    ResponseTooLarge,  // the body (or the headers) grew past the request's limit
    BodyRefused,       // the request's body receiver (onBody) stopped the transfer
    Network,           // the connection broke or the answer was not valid HTTP
};

// Short English name of an error kind ("timeout", "connection failed", ...).
std::string_view HttpErrorName(HttpError error);

// Bytes moved so far; totals are −1 while unknown.
struct HttpProgress {
    std::int64_t downloaded = 0;
    std::int64_t downloadTotal = -1;
    std::int64_t uploaded = 0;
    std::int64_t uploadTotal = -1;
};

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    // An absolute http:// or https:// address.
    std::string url;
    // Sent in this order. A header with an empty value is sent with an empty value. Names must
    // be HTTP tokens and values must not hold line breaks; "Content-Length", "Transfer-Encoding"
    // and "Host" are the client's own.
    HttpHeaders headers;
    // The body of a POST, sent as it is. Without a "Content-Type" header a POST body goes as
    // "application/octet-stream".
    std::vector<std::uint8_t> body;

    // Limit on setting up the connection (0: the library's default of 300 s).
    std::chrono::milliseconds connectTimeout{15000};
    // Limit on the whole exchange (0: none).
    std::chrono::milliseconds timeout{0};
    // The exchange fails when no byte moves for this long (whole seconds; 0: never).
    std::chrono::seconds stallTimeout{30};
    // Largest body accepted, kept or handed to onBody; a larger answer fails with
    // ResponseTooLarge (at once when its announced length is larger).
    std::size_t maxResponseBytes = 256u * 1024u * 1024u;
    HttpRedirects redirects = HttpRedirects::Follow;
    int maxRedirects = 5;

    // Called on the main thread, inside HttpClient::Poll, when more bytes have moved.
    std::function<void(const HttpProgress&)> onProgress;
    // When set, the body goes here piece by piece as it arrives (pieces of at most 16 KiB),
    // and HttpResponse::body stays empty: the client holds no more of it than the piece. Only
    // the final answer's body comes here, never that of a redirect the client follows. Called
    // inside HttpClient::Poll while bytes move, so it must not send, cancel or destroy through
    // the client. Returning false stops the transfer, which then fails with BodyRefused.
    std::function<bool(std::span<const std::uint8_t>)> onBody;

    static HttpRequest Get(std::string url, HttpHeaders headers = {});
    static HttpRequest Post(std::string url, std::vector<std::uint8_t> body, std::string contentType,
                            HttpHeaders headers = {});
    // A POST of "application/x-www-form-urlencoded; charset=utf-8" fields in the given order.
    static HttpRequest PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields,
                                HttpHeaders headers = {});
};

struct HttpResponse {
    HttpError error = HttpError::None;
    // What went wrong, when error is not None. Never holds request bodies or header values.
    std::string errorText;
    // Status of the final answer and its reason phrase; 0 and empty when none arrived.
    int status = 0;
    std::string reason;
    HttpHeaders headers;
    // Empty when the request handed its body to onBody.
    std::vector<std::uint8_t> body;
    // The address the final answer came from (after redirects).
    std::string url;

    // An answer arrived, whatever its status.
    bool Completed() const { return error == HttpError::None; }
    // An answer arrived and its status is below 400.
    bool Succeeded() const { return Completed() && status > 0 && status < 400; }
    // errorText for a failed exchange, "HTTP 404 Not Found" and the like for a status of 400
    // or above, empty otherwise.
    std::string ErrorMessage() const;
    std::string BodyText() const { return std::string(body.begin(), body.end()); }
};

// Standard form encoding: "a=1&b=two+words", with every byte but letters, digits and "*-._"
// escaped as %XX and spaces as "+".
std::string FormUrlEncode(const std::vector<std::pair<std::string, std::string>>& fields);

// An address with its user name, password, query and fragment taken out, for the log.
std::string RedactUrl(std::string_view url);

}  // namespace Taleweave::Platform
