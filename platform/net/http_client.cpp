/*
 * Runs HTTP requests side by side on one libcurl multi handle, which moves only while Poll is
 * called. Send checks a request and hands it to Start, which makes the easy handle; libcurl then
 * calls the static functions of Transfer, which fill the response or note why they stopped it.
 * Finish sends an ended transfer on to a redirect's target or turns it into a Completion, which
 * RunCompletions gives to the caller's callback. Progress and completion callbacks may send,
 * cancel or destroy the client. Nothing here locks, so calls on one client must not overlap
 * between threads.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "platform/net/address_rule.h"

namespace Taleweave::Platform {

namespace {

// Bounds on what a server can make the client hold besides the body.
constexpr std::size_t kMaxHeaderBytes = 256 * 1024;
constexpr std::size_t kMaxHeaderLines = 500;

// Once per process: libcurl's global set-up is process-wide by its own design.
void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

// Line ends are stripped from the back only, which is enough to turn the bare "\r\n" that closes a
// header block into an empty view; OnHeader relies on that.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// The cast matters: std::isalnum is undefined for a negative char, which bytes above 127 are where
// char is signed.
bool IsTokenChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
        return true;
    }
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsValidHeaderName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), IsTokenChar);
}

// A line break in a value would start a header of its own, and a zero byte would cut the value
// short when Start passes it on as a C string. The explicit length 3 keeps that zero byte in the
// search set.
bool IsValidHeaderValue(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Used by Finish only when no flag of the Transfer explains the failure; codes not listed count as
// Network.
HttpError ErrorKind(CURLcode code) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL: return HttpError::UnsupportedScheme;
        case CURLE_URL_MALFORMAT: return HttpError::InvalidRequest;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpError::DnsFailure;
        case CURLE_COULDNT_CONNECT: return HttpError::ConnectionFailed;
        case CURLE_OPERATION_TIMEDOUT: return HttpError::Timeout;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED: return HttpError::TlsFailure;
        case CURLE_TOO_MANY_REDIRECTS: return HttpError::TooManyRedirects;
        case CURLE_FILESIZE_EXCEEDED: return HttpError::ResponseTooLarge;
        default: return HttpError::Network;
    }
}

bool IsRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One part of an address as the library's parser reads it ("" when it has none).
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    std::string out;
    if (curl_url_get(url, part, &text, 0) == CURLUE_OK && text != nullptr) out = text;
    // The text belongs to libcurl and is copied first; curl_free accepts null, so the failed case
    // needs no branch.
    curl_free(text);
    return out;
}

// Where a redirect's `location` points, read against the address `from` as the library reads
// addresses; empty when it is no address.
struct RedirectTarget {
    std::string url;
    std::string scheme;
    std::string origin;  // scheme, host and port
};
RedirectTarget ResolveRedirect(const std::string& from, const std::string& location) {
    RedirectTarget target;
    CURLU* url = curl_url();
    if (url == nullptr) return target;
    if (curl_url_set(url, CURLUPART_URL, from.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        target.url = UrlPart(url, CURLUPART_URL);
        target.scheme = UrlPart(url, CURLUPART_SCHEME);
        target.origin = target.scheme + "://" + UrlPart(url, CURLUPART_HOST) + ":" + UrlPart(url, CURLUPART_PORT);
    }
    curl_url_cleanup(url);
    return target;
}

// Read through the same parser as a redirect's target, so that the two origins FollowRedirect
// compares are written alike.
std::string OriginOf(const std::string& address) { return ResolveRedirect(address, address).origin; }

// Checks what can be checked before sending; sets `error` and `text` when the request is bad.
bool ValidateRequest(const HttpRequest& request, HttpError& error, std::string& text) {
    CURLU* url = curl_url();
    if (url == nullptr) {
        error = HttpError::InvalidRequest;
        text = "Out of memory";
        return false;
    }
    bool ok = true;
    // A scheme the library does not know already fails here as InvalidRequest; one it knows but
    // this client does not carry gets as far as UnsupportedScheme below.
    if (curl_url_set(url, CURLUPART_URL, request.url.c_str(), 0) != CURLUE_OK) {
        error = HttpError::InvalidRequest;
        text = "The address is not a valid absolute URL";
        ok = false;
    } else {
        char* scheme = nullptr;
        if (curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || scheme == nullptr ||
            (std::string_view(scheme) != "http" && std::string_view(scheme) != "https")) {
            error = HttpError::UnsupportedScheme;
            text = "Only http and https addresses are supported";
            ok = false;
        }
        curl_free(scheme);
        char* host = nullptr;
        if (ok && (curl_url_get(url, CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr || *host == '\0')) {
            error = HttpError::InvalidRequest;
            text = "The address has no host";
            ok = false;
        }
        curl_free(host);
    }
    curl_url_cleanup(url);
    if (!ok) {
        return false;
    }
    for (const HttpHeader& header : request.headers) {
        if (!IsValidHeaderName(header.name)) {
            error = HttpError::InvalidRequest;
            text = "A request header has a name that is not a valid HTTP token";
            return false;
        }
        if (!IsValidHeaderValue(header.value)) {
            error = HttpError::InvalidRequest;
            text = "The value of request header " + header.name + " holds a line break";
            return false;
        }
        // These describe the framing and target of the message, which libcurl works out from the
        // address and the body size; a second value from the caller could contradict them.
        for (const char* reserved : {"Content-Length", "Transfer-Encoding", "Host"}) {
            if (HttpHeaders::NameEquals(header.name, reserved)) {
                error = HttpError::InvalidRequest;
                text = "Request header " + header.name + " is set by the client itself";
                return false;
            }
        }
    }
    // Zero passes. For maxRedirects it means that the first redirect is already one too many.
    if (request.maxRedirects < 0 || request.connectTimeout.count() < 0 || request.timeout.count() < 0 ||
        request.stallTimeout.count() < 0) {
        error = HttpError::InvalidRequest;
        text = "A request limit is negative";
        return false;
    }
    return true;
}

}  // namespace

// One exchange from Send to its completion, over all the redirects it follows. libcurl holds raw
// pointers to this object, its error buffer and its request body, so it must stay at one address:
// it lives behind a unique_ptr and cannot be copied or moved. The easy handle must leave the multi
// handle before the destructor cleans it up.
struct HttpClient::Transfer {
    HttpRequestId id = 0;
    HttpRequest request;
    Callback callback;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // A libcurl callback can only say stop, which comes back as a general error code. This flag
    // and its fellows below keep the real reason for Finish.
    bool bodyTooLarge = false;
    bool bodyRefused = false;
    std::size_t bodyBytes = 0;
    bool headersTooLarge = false;
    // The "Location" of a redirect answer to follow or refuse; its transfer is stopped when
    // its headers end, so nothing of its body is read.
    std::optional<std::string> redirect;
    int redirectsFollowed = 0;
    // Set once, when Send creates the transfer, and not reset by a redirect, so the request's
    // timeout spans all hops.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::size_t headerBytes = 0;
    std::size_t headerLines = 0;
    HttpProgress progress;
    bool progressDirty = false;
    // A POST goes to the server once per Send: the library would send it again by itself when
    // a kept connection it chose closes before answering, behind the back of whoever decides
    // on retries (and a request that spends must never arrive twice).
    int sends = 0;
    // Set by the first header line and cleared as each POST goes out.
    bool answerBegun = false;
    bool resendRefused = false;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        // After the easy handle, which uses the list without copying it.
        if (headerList != nullptr) {
            curl_slist_free_all(headerList);
        }
    }

    // Returning anything but the number of bytes received makes libcurl end the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto& self = *static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        // The body never passes the limit, so the subtraction cannot wrap.
        if (bytes > self.request.maxResponseBytes - self.bodyBytes) {
            self.bodyTooLarge = true;
            return 0;
        }
        self.bodyBytes += bytes;
        // With a receiver the body is handed on piece by piece and response.body stays empty.
        if (self.request.onBody) {
            if (!self.request.onBody(
                    std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data), bytes))) {
                self.bodyRefused = true;
                return 0;
            }
            return bytes;
        }
        auto& body = self.response.body;
        if (body.empty()) {
            curl_off_t length = -1;
            // The announced length saves regrowing the buffer, but it is only the server's word:
            // one that is absent or above the limit reserves nothing.
            if (curl_easy_getinfo(self.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
                static_cast<std::uint64_t>(length) <= self.request.maxResponseBytes) {
                body.reserve(static_cast<std::size_t>(length));
            }
        }
        body.insert(body.end(), data, data + bytes);
        return bytes;
    }

    // libcurl calls this once per line: the status line, each header, then the blank line that
    // ends the block.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto& self = *static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        std::string_view line(data, bytes);
        self.answerBegun = true;
        if (line.substr(0, 5) == "HTTP/") {
            // A new answer (after an interim answer or a followed redirect) starts afresh.
            self.response.headers.Clear();
            self.response.reason.clear();
            self.response.status = 0;
            self.headerBytes = 0;
            self.headerLines = 0;
            const std::size_t space = line.find(' ');
            if (space != std::string_view::npos) {
                std::string_view rest = Trim(line.substr(space + 1));
                int status = 0;
                std::size_t digits = 0;
                // "HTTP/1.1 404 Not Found" gives status 404 and the reason "Not Found"; "HTTP/2
                // 200" gives 200 and an empty reason. At most three digits are read, so the number
                // cannot overflow.
                while (digits < rest.size() && digits < 3 &&
                       std::isdigit(static_cast<unsigned char>(rest[digits])) != 0) {
                    status = status * 10 + (rest[digits] - '0');
                    ++digits;
                }
                self.response.status = status;
                self.response.reason = std::string(Trim(rest.substr(digits)));
            }
        }
        self.headerBytes += bytes;
        // Counted after the reset above, so each answer has the full allowance and its status line
        // is part of it.
        if (++self.headerLines > kMaxHeaderLines || self.headerBytes > kMaxHeaderBytes) {
            self.headersTooLarge = true;
            return 0;
        }
        if (line.substr(0, 5) == "HTTP/") {
            return bytes;
        }
        const std::string_view content = Trim(line);
        if (content.empty()) {
            // The end of an answer's headers: a redirect goes no further here.
            const std::string* location = self.response.headers.Find("Location");
            // With Deliver, or without a Location, a redirect status is an ordinary answer and its
            // body is read. Refuse stops here as well, and FollowRedirect then words the error.
            if (self.request.redirects != HttpRedirects::Deliver && IsRedirectStatus(self.response.status) &&
                location != nullptr) {
                // Returning 0 makes libcurl report a failed transfer, which is why Finish looks at
                // this field before the result code.
                self.redirect = *location;
                return 0;
            }
            return bytes;
        }
        if (line.front() == ' ' || line.front() == '\t') {
            // An obsolete folded line continues the previous value.
            if (!self.response.headers.Empty()) {
                const auto& last = self.response.headers.Entries().back();
                self.response.headers.Set(last.name, last.value + " " + std::string(content));
            }
            return bytes;
        }
        const std::size_t colon = content.find(':');
        if (colon != std::string_view::npos && colon > 0) {
            self.response.headers.Add(std::string(Trim(content.substr(0, colon))),
                                      std::string(Trim(content.substr(colon + 1))));
        }
        return bytes;
    }

    // Before each request goes out on a connection: a second one with no answer begun since
    // the first is the library re-sending by itself, and is refused.
    static int OnPrerequest(void* user, char*, char*, int, int) {
        auto& self = *static_cast<Transfer*>(user);
        // The first request finds sends at 0 and passes. A further one passes only if OnHeader has
        // seen a line since; otherwise the server may already have acted on the first.
        if (self.sends > 0 && !self.answerBegun) {
            self.resendRefused = true;
            return CURL_PREREQFUNC_ABORT;
        }
        ++self.sends;
        self.answerBegun = false;
        return CURL_PREREQFUNC_OK;
    }

    // libcurl calls this often, changed or not, so it only stores the numbers. RunProgress calls
    // the user's function later, outside curl_multi_perform, where it is free to cancel or send.
    static int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                          curl_off_t uploaded) {
        auto& self = *static_cast<Transfer*>(user);
        HttpProgress now;
        now.downloaded = downloaded;
        // libcurl gives 0 for a total it does not know; -1 keeps that apart from a real count.
        now.downloadTotal = downloadTotal > 0 ? downloadTotal : -1;
        now.uploaded = uploaded;
        now.uploadTotal = uploadTotal > 0 ? uploadTotal : -1;
        if (now.downloaded != self.progress.downloaded || now.downloadTotal != self.progress.downloadTotal ||
            now.uploaded != self.progress.uploaded || now.uploadTotal != self.progress.uploadTotal) {
            self.progress = now;
            self.progressDirty = true;
        }
        return 0;
    }
};

// A finished exchange waiting for its callback. It is separate from Transfer so that the easy
// handle and the request are gone before the callback runs.
struct HttpClient::Completion {
    HttpRequestId id;
    Callback callback;
    HttpResponse response;
};

HttpClient::HttpClient() : HttpClient(HttpClientOptions{}) {}

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)), alive_(std::make_shared<bool>(true)) {
    EnsureCurlInitialised();
    multi_ = curl_multi_init();
    if (multi_ != nullptr) {
        // At least 1, because libcurl reads 0 as no limit at all.
        curl_multi_setopt(Multi(multi_), CURLMOPT_MAX_TOTAL_CONNECTIONS, std::max(1L, options_.maxConnections));
    }
}

// Callbacks still waiting are dropped, not run. The flag is lowered for a Poll further up the
// stack whose callback is destroying the client; it holds its own reference and leaves without
// touching a member. The easy handles must go before the multi handle is cleaned up.
HttpClient::~HttpClient() {
    *alive_ = false;
    CancelAll();
    if (multi_ != nullptr) {
        curl_multi_cleanup(Multi(multi_));
    }
}

// The callback is not run from here, even when the request is bad: the failure is queued and
// delivered by a later Poll. The caller therefore has the id before any result arrives, and can
// cancel a failed request like a running one.
HttpRequestId HttpClient::Send(HttpRequest request, Callback onComplete) {
    const HttpRequestId id = nextId_++;
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->request = std::move(request);
    transfer->callback = std::move(onComplete);

    HttpError error = HttpError::None;
    std::string text;
    if (!ValidateRequest(transfer->request, error, text)) {
        HttpResponse response;
        response.error = error;
        response.errorText = std::move(text);
        completions_.push_back({id, std::move(transfer->callback), std::move(response)});
        return id;
    }
    Start(*transfer);
    // Start reports failure only by leaving easy null.
    if (transfer->easy == nullptr) {
        HttpResponse response;
        response.error = HttpError::InvalidRequest;
        response.errorText = "The request could not be set up";
        completions_.push_back({id, std::move(transfer->callback), std::move(response)});
        return id;
    }
    // Moving the unique_ptr leaves the Transfer itself in place, so the pointers Start gave to
    // libcurl stay good.
    transfers_.emplace(id, std::move(transfer));
    return id;
}

// Sets up the easy handle for the request as it now stands and adds it to the multi handle;
// nothing is sent until Poll. It runs for the first address and again for each redirect followed.
// The transfer gets the handle and the header list only on success, so a null easy afterwards
// means failure and leaves nothing to free.
void HttpClient::Start(Transfer& transfer) {
    if (multi_ == nullptr) {
        return;
    }
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        return;
    }
    const HttpRequest& request = transfer.request;

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // The way back from a handle to its Transfer, read in CollectFinished.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    // Keeps libcurl from using signals for its timeouts, since those would act on the whole
    // process and its other threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, hop by hop, each checked before anything goes to it.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 asks that the certificate names the host connected to; the option above only checks who
    // issued it.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
    }
    // Loopback traffic never goes through a proxy named in the environment.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options_.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);

    // Zero here means libcurl's own default connect timeout, not an endless wait.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    if (request.timeout.count() > 0) {
        // What is left of the whole exchange's time, over the redirects followed so far.
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - transfer.started);
        // Never below 1, because 0 would switch the timeout off: with a limit of 5000 ms and 5200
        // ms spent, the next hop gets 1 ms and fails as a timeout.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(std::max<std::int64_t>(1, request.timeout.count() - spent.count())));
    }
    if (request.stallTimeout.count() > 0) {
        // Less than one byte a second over the stall time ends the transfer, which ErrorKind
        // reports as Timeout.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stallTimeout.count()));
    }
    if (request.maxResponseBytes > 0) {
        // Stops an answer early when its announced length is over the limit. OnBody still counts,
        // as an answer need not announce a length. The option is signed, hence the cap at
        // INT64_MAX.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(
                             std::min<std::uint64_t>(request.maxResponseBytes, static_cast<std::uint64_t>(INT64_MAX))));
    }

    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    if (request.onProgress) {
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
        // Progress is off by default in libcurl, and the function above would not be called
        // without this.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    }

    curl_slist* list = nullptr;
    auto append = [&list](const std::string& line) {
        // On failure curl_slist_append returns null and leaves the old list as it was, so list is
        // replaced only by a real result and can still be freed.
        if (curl_slist* grown = curl_slist_append(list, line.c_str())) {
            list = grown;
        }
    };
    for (const HttpHeader& header : request.headers) {
        // "Name;" is how the library sends a header with an empty value.
        append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    if (!request.headers.Contains("Expect")) {
        append("Expect:");  // no waiting for "100 Continue" before a large body
    }
    if (request.method == HttpMethod::Post) {
        if (!request.headers.Contains("Content-Type")) {
            append("Content-Type: application/octet-stream");
        }
        static const char kEmpty[] = "";
        // For POST only; a GET may be repeated by the library on a fresh connection.
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::OnPrerequest);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size is given because the body may hold zero bytes, at which libcurl would otherwise
        // take it to end.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // libcurl does not copy the body, so request.body must stay unchanged while the transfer
        // runs. An empty vector may have a null data pointer, which would make libcurl ask a read
        // callback for the body, so a static empty string stands in.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                         request.body.empty() ? kEmpty : reinterpret_cast<const char*>(request.body.data()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    // Until this succeeds the transfer owns neither the handle nor the list, so both are freed
    // here.
    if (curl_multi_add_handle(Multi(multi_), easy) != CURLM_OK) {
        curl_slist_free_all(list);
        curl_easy_cleanup(easy);
        return;
    }
    transfer.easy = easy;
    transfer.headerList = list;
}

// Drops a request whether it is running or finished and waiting for its callback, and the callback
// is then not run. False means the id is unknown, already delivered or cancelled before.
bool HttpClient::Cancel(HttpRequestId id) {
    if (auto it = transfers_.find(id); it != transfers_.end()) {
        // Must come before the erase, whose destructor cleans up the easy handle.
        curl_multi_remove_handle(Multi(multi_), it->second->easy);
        transfers_.erase(it);
        return true;
    }
    auto pending =
        std::find_if(completions_.begin(), completions_.end(), [id](const Completion& c) { return c.id == id; });
    if (pending != completions_.end()) {
        completions_.erase(pending);
        return true;
    }
    return false;
}

void HttpClient::CancelAll() {
    for (auto& [id, transfer] : transfers_) {
        curl_multi_remove_handle(Multi(multi_), transfer->easy);
    }
    transfers_.clear();
    completions_.clear();
}

// A finished request counts until RunCompletions takes it out, just before its callback runs.
std::size_t HttpClient::PendingCount() const { return transfers_.size() + completions_.size(); }

void HttpClient::Poll() {
    // A copy of the pointer, not of the value: it keeps the flag readable after a callback has
    // destroyed the client.
    const std::shared_ptr<bool> alive = alive_;
    if (multi_ != nullptr && !transfers_.empty()) {
        int running = 0;
        // OnHeader, OnBody and the request's onBody run inside this call. libcurl does not allow
        // its multi functions to be called from there, so a receiver ends its transfer by
        // returning false, not through Cancel.
        curl_multi_perform(Multi(multi_), &running);
    }
    // Before the finished transfers are collected, so that the last progress of a request arrives
    // ahead of its completion.
    RunProgress();
    if (!*alive) {
        return;
    }
    CollectFinished();
    RunCompletions();
}

void HttpClient::Poll(std::chrono::milliseconds maxWait) {
    // Waits only when there is something to wait for: a completion already queued is delivered at
    // once. One call waits at most 60000 ms, which also keeps the value within an int.
    if (multi_ != nullptr && completions_.empty() && !transfers_.empty() && maxWait.count() > 0) {
        curl_multi_poll(Multi(multi_), nullptr, 0, static_cast<int>(std::min<std::int64_t>(maxWait.count(), 60000)),
                        nullptr);
    }
    Poll();
}

void HttpClient::RunProgress() {
    const std::shared_ptr<bool> alive = alive_;
    // Ids are gathered first because a callback may send or cancel, which would upset a loop
    // running over transfers_ itself.
    std::vector<HttpRequestId> due;
    for (const auto& [id, transfer] : transfers_) {
        if (transfer->progressDirty && transfer->request.onProgress) {
            due.push_back(id);
        }
    }
    for (const HttpRequestId id : due) {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) {
            continue;  // cancelled by an earlier callback
        }
        Transfer& transfer = *it->second;
        transfer.progressDirty = false;
        const HttpProgress progress = transfer.progress;
        // Copied because the callback may cancel its own request, which would destroy the stored
        // function while it runs.
        const auto onProgress = transfer.request.onProgress;
        onProgress(progress);
        if (!*alive) {
            return;
        }
    }
}

void HttpClient::CollectFinished() {
    if (multi_ == nullptr) {
        return;
    }
    int left = 0;
    // The message is valid only until its handle leaves the multi handle. Finish does that, so the
    // result code is passed by value and the message is not used afterwards.
    while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (transfer != nullptr) {
            Finish(*transfer, message->data.result);
        }
    }
}

// Returns true when the next hop has been started; Finish must then leave the transfer alone. On
// false the error is set and the exchange is over. All checks come before the request is changed,
// and the request's address becomes that of each hop in turn, so a relative location is read
// against the latest one.
bool HttpClient::FollowRedirect(Transfer& transfer) {
    HttpRequest& request = transfer.request;
    HttpResponse& response = transfer.response;
    const std::string location = *transfer.redirect;
    // Cleared so that the next hop's answer is not taken for a redirect because of this one.
    transfer.redirect.reset();
    const RedirectTarget target = ResolveRedirect(request.url, location);
    const std::string answer = "HTTP " + std::to_string(response.status);
    auto refuse = [&response](HttpError error, std::string text) {
        response.error = error;
        response.errorText = std::move(text);
        return false;
    };
    if (target.url.empty()) {
        return refuse(HttpError::Network, "The " + answer + " redirect names no valid address");
    }
    // The messages quote this form, or the shortened one of RefusedAddress, and not the target as
    // received, whose query may carry a credential.
    std::string named = RedactUrl(target.url);
    named.insert(named.begin(), '"');
    named.push_back('"');
    if (request.redirects == HttpRedirects::Refuse) {
        return refuse(HttpError::RedirectRefused,
                      "The answer is an " + answer + " redirect to " + named + ", which this request does not follow");
    }
    if (target.scheme != "http" && target.scheme != "https") {
        return refuse(HttpError::UnsupportedScheme, "A redirect to something other than http or https was refused");
    }
    // With a maximum of 3, three redirects are followed and the fourth ends here.
    if (transfer.redirectsFollowed >= request.maxRedirects) {
        return refuse(HttpError::TooManyRedirects,
                      "More than " + std::to_string(request.maxRedirects) + " redirects; the last one to " + named);
    }
    const std::string from = OriginOf(request.url);
    if (from.starts_with("https:") && target.scheme == "http") {
        return refuse(HttpError::RedirectRefused,
                      "A redirect from https down to plain http (" + named + ") was refused");
    }
    if (!IsAllowedAddress(target.url)) {
        return refuse(HttpError::RedirectRefused, RefusedAddress("The redirect target", target.url));
    }

    ++transfer.redirectsFollowed;
    const int status = response.status;
    // After a 303, and after a 301 or 302 to a POST, the next request is a GET without a body. 307
    // and 308 keep the method, so a POST is sent again, body and all, to the new address.
    if (status == 303 || ((status == 301 || status == 302) && request.method == HttpMethod::Post)) {
        request.method = HttpMethod::Get;
        request.body.clear();
        request.headers.Remove("Content-Type");
    }
    // Credentials meant for one origin do not go to another. They are removed from the request for
    // good, so a chain that comes back to the first origin continues without them.
    if (target.origin != from) {
        request.headers.Remove("Authorization");
        request.headers.Remove("Cookie");
    }
    request.url = target.url;
    // The redirect's own status and headers go, and with them the address Finish has just stored;
    // the next hop fills the response anew.
    response = HttpResponse{};
    transfer.bodyBytes = 0;
    transfer.headerBytes = 0;
    transfer.headerLines = 0;
    // The one-send rule holds per hop; without this reset a POST kept by a 307 would be refused as
    // a repeat.
    transfer.sends = 0;
    transfer.answerBegun = false;
    transfer.progress = HttpProgress{};
    // Out of the multi handle first, then the cleanup, then the list the handle was using. The
    // null pointers keep the destructor from freeing them twice should Start fail.
    curl_multi_remove_handle(Multi(multi_), transfer.easy);
    curl_easy_cleanup(transfer.easy);
    transfer.easy = nullptr;
    curl_slist_free_all(transfer.headerList);
    transfer.headerList = nullptr;
    transfer.errorBuffer[0] = '\0';
    Start(transfer);
    if (transfer.easy == nullptr) {
        return refuse(HttpError::InvalidRequest, "The request could not be set up");
    }
    return true;
}

// Settles a transfer that libcurl has ended. Unless a redirect carries it on, the response moves
// to completions_ and the transfer is destroyed, so the caller's reference is dead on return.
void HttpClient::Finish(Transfer& transfer, int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    HttpResponse& response = transfer.response;
    char* effective = nullptr;
    if (curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr) {
        // Copied now because the string belongs to the easy handle, which FollowRedirect or the
        // erase below cleans up.
        response.url = effective;
    }
    // Tested before the code, since stopping at the end of the headers makes a redirect look like
    // a failed transfer.
    if (transfer.redirect) {
        // The redirect answer stands as the response when it is not followed.
        if (FollowRedirect(transfer)) {
            return;  // the next hop is under way
        }
    } else if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
    } else {
        // The reasons noted by the callbacks come first; the code alone would only say that a
        // callback stopped the transfer.
        if (transfer.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            response.error = HttpError::ResponseTooLarge;
            response.errorText = "The response body is larger than the limit of " +
                                 std::to_string(transfer.request.maxResponseBytes) + " bytes";
        } else if (transfer.bodyRefused) {
            response.error = HttpError::BodyRefused;
            response.errorText = "The receiver of the body stopped the transfer";
        } else if (transfer.resendRefused) {
            response.error = HttpError::Network;
            response.errorText = "The connection closed before an answer arrived";
        } else if (transfer.headersTooLarge) {
            response.error = HttpError::ResponseTooLarge;
            response.errorText = "The response headers are larger than the client accepts";
        } else {
            response.error = ErrorKind(code);
            // The buffer holds libcurl's detailed message when it wrote one; otherwise the general
            // text for the code is used.
            response.errorText = transfer.errorBuffer[0] != '\0' ? std::string(Trim(transfer.errorBuffer))
                                                                 : std::string(curl_easy_strerror(code));
        }
        // A broken answer's partial body is of no use.
        response.body.clear();
        // clear keeps the memory, and the response may wait in the queue for some time.
        response.body.shrink_to_fit();
    }
    if (transfer.easy != nullptr) {  // null: a redirect whose next hop could not be set up
        curl_multi_remove_handle(Multi(multi_), transfer.easy);
    }
    // Copied out because the erase destroys the transfer that holds it.
    const HttpRequestId id = transfer.id;
    completions_.push_back({id, std::move(transfer.callback), std::move(response)});
    transfers_.erase(id);
}

// Delivers results in the order in which they were queued. Each id is looked up afresh, because a
// callback may change completions_ in any way.
void HttpClient::RunCompletions() {
    const std::shared_ptr<bool> alive = alive_;
    // Only what is due now; completions queued by these callbacks wait for the next Poll, and
    // one cancelled by an earlier callback is gone from the list.
    std::vector<HttpRequestId> due;
    due.reserve(completions_.size());
    for (const Completion& completion : completions_) {
        due.push_back(completion.id);
    }
    for (const HttpRequestId id : due) {
        auto it =
            std::find_if(completions_.begin(), completions_.end(), [id](const Completion& c) { return c.id == id; });
        if (it == completions_.end()) {
            continue;
        }
        // Taken out of the list before the call, so the callback can cancel, send or destroy the
        // client without disturbing the function being run.
        Completion completion = std::move(*it);
        completions_.erase(it);
        if (completion.callback) {
            completion.callback(std::move(completion.response));
        }
        // With the client gone, completions_ is gone too, and the remaining ids must not be looked
        // up.
        if (!*alive) {
            return;
        }
    }
}

}  // namespace Taleweave::Platform
