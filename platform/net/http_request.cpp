/*
 * Builds requests, puts failures into words, and encodes or shortens text for forms and logs;
 * nothing here touches the network. PostForm encodes its fields with FormUrlEncode and hands the
 * bytes to Post, which sets the method, headers and body. The functions share no state, and each
 * returns a new value or a view of a literal.
 */
#include "platform/net/http_request.h"

namespace Taleweave::Platform {

std::string_view HttpErrorName(HttpError error) {
    switch (error) {
        case HttpError::None: return "none";
        case HttpError::InvalidRequest: return "invalid request";
        case HttpError::UnsupportedScheme: return "unsupported scheme";
        case HttpError::DnsFailure: return "host not found";
        case HttpError::ConnectionFailed: return "connection failed";
        case HttpError::Timeout: return "timeout";
        case HttpError::TlsFailure: return "TLS failure";
        case HttpError::TooManyRedirects: return "too many redirects";
        case HttpError::RedirectRefused: return "redirect refused";
        case HttpError::ResponseTooLarge: return "response too large";
        case HttpError::BodyRefused: return "body refused";
        case HttpError::Network: return "network error";
    }
    // Reached only by a value outside the enumerators. With no default in the switch, compilers
    // can warn when a new enumerator has no name here.
    return "unknown";
}

HttpRequest HttpRequest::Get(std::string url, HttpHeaders headers) {
    HttpRequest request;
    request.method = HttpMethod::Get;
    request.url = std::move(url);
    request.headers = std::move(headers);
    return request;
}

HttpRequest HttpRequest::Post(std::string url, std::vector<std::uint8_t> body, std::string contentType,
                              HttpHeaders headers) {
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::move(url);
    request.headers = std::move(headers);
    // A given type replaces any "Content-Type" in `headers`; an empty one leaves the caller's own
    // header as it is.
    if (!contentType.empty()) {
        request.headers.Set("Content-Type", std::move(contentType));
    }
    request.body = std::move(body);
    return request;
}

HttpRequest HttpRequest::PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields,
                                  HttpHeaders headers) {
    const std::string encoded = FormUrlEncode(fields);
    return Post(std::move(url), std::vector<std::uint8_t>(encoded.begin(), encoded.end()),
                "application/x-www-form-urlencoded; charset=utf-8", std::move(headers));
}

std::string HttpResponse::ErrorMessage() const {
    // Checked before the status, since an exchange may fail after a status has arrived.
    if (error != HttpError::None) {
        return errorText;
    }
    if (status >= 400) {
        std::string text = "HTTP " + std::to_string(status);
        if (!reason.empty()) {
            text += " " + reason;
        }
        return text;
    }
    return {};
}

namespace {

void AppendFormEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        // char may be signed; without the cast a byte such as 0xC3 could turn negative and index
        // kHex out of range. Escaping goes byte by byte, so a two-byte UTF-8 character C3 A9
        // becomes "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
            c == '.' || c == '_') {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            // "&", "=" and "+" in the data also end up here, as "%26", "%3D" and "%2B", so they
            // cannot be taken for separators or a space.
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0f]);
        }
    }
}

}  // namespace

std::string FormUrlEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Works as the test for the first field because every field adds at least its "=": an
        // empty name and value followed by a=1 give "=&a=1".
        if (!out.empty()) {
            out.push_back('&');
        }
        AppendFormEscaped(out, name);
        out.push_back('=');
        AppendFormEscaped(out, value);
    }
    return out;
}

std::string RedactUrl(std::string_view url) {
    // Cut first, so that a "/" or "@" inside the query or fragment plays no part in the searches
    // below. With neither mark, cut is npos and substr keeps everything.
    const std::size_t cut = url.find_first_of("?#");
    std::string_view kept = url.substr(0, cut);
    const std::size_t scheme = kept.find("://");
    if (scheme == std::string_view::npos) {
        return std::string(kept);
    }
    const std::size_t authorityStart = scheme + 3;
    const std::size_t authorityEnd = kept.find('/', authorityStart);
    const std::string_view authority =
        kept.substr(authorityStart,
                    authorityEnd == std::string_view::npos ? std::string_view::npos : authorityEnd - authorityStart);
    // Searches the authority alone, so an "@" in the path stays. The last one counts: "u:p@q@host"
    // becomes "host", with no tail of the password left behind.
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos) {
        return std::string(kept);
    }
    std::string out(kept.substr(0, authorityStart));
    out += authority.substr(at + 1);
    if (authorityEnd != std::string_view::npos) {
        out += kept.substr(authorityEnd);
    }
    return out;
}

}  // namespace Taleweave::Platform
