/*
 * Decides whether an address may be used, by plain string tests on a lower-cased copy, and words
 * the refusal of one that may not. IsAllowedAddress takes https on its prefix alone but compares
 * an http host as a whole. RefusedAddress does not test anything itself, so a caller asks
 * IsAllowedAddress first.
 */
#include "platform/net/address_rule.h"

#include <algorithm>

namespace Taleweave::Platform {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

bool IsAllowedAddress(std::string_view url) {
    const std::string lower = Lower(url);
    if (lower.starts_with("https://")) return lower.size() > 8;
    if (!lower.starts_with("http://")) return false;
    const std::string_view rest = std::string_view(lower).substr(7);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    if (host.starts_with("[")) {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        const std::string_view after = host.substr(close + 1);
        if (!after.empty() && !after.starts_with(":")) return false;
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

std::string RefusedAddress(std::string_view what, std::string_view url) {
    std::string_view shown = url.substr(0, url.find_first_of("?#"));
    std::string named;
    if (const size_t scheme = shown.find("://"); scheme != std::string_view::npos) {
        const size_t start = scheme + 3;
        const size_t end = std::min(shown.size(), shown.find('/', start));
        // The last '@' ends the user part, so a password that itself holds an '@' is dropped
        // whole.
        const size_t at = shown.substr(start, end - start).rfind('@');
        named = at == std::string_view::npos
                    ? std::string(shown)
                    : std::string(shown.substr(0, start)) + std::string(shown.substr(start + at + 1));
    } else {
        named = std::string(shown);
    }
    return std::string(what) + " \"" + named + "\" is refused: " + std::string(kAddressRule);
}

}  // namespace Taleweave::Platform
