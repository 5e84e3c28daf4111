/*
 * Decides which links may leave the app and hands them on. The three openers share one gate: Open
 * first calls IsAllowedLink, which takes the scheme from LinkScheme and compares it with the
 * opener's list. They differ in what follows: starting a program, writing a log line or recording
 * the link.
 */
#include "platform/services/link_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace Taleweave::Platform {

std::vector<std::string> DefaultLinkSchemes() { return {"https", "market"}; }

std::string LinkScheme(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // A scheme starts with a letter; digits, '+', '-' and '.' count only after that, so
        // "-https:" has no scheme.
        const bool ok = std::isalpha(c) != 0 || (i > 0 && (std::isdigit(c) != 0 || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    return scheme;
}

bool IsAllowedLink(std::string_view url, const std::vector<std::string>& schemes) {
    const std::string scheme = LinkScheme(url);
    // The 1 is the colon: "https:" has 6 characters, which is not more than 5 + 1, so it is
    // refused.
    if (scheme.empty() || url.size() <= scheme.size() + 1) return false;
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F) return false;
    }
    // Each list entry goes through LinkScheme too, so "HTTPS" in the list matches; a malformed
    // entry becomes empty and matches nothing.
    return std::any_of(schemes.begin(), schemes.end(),
                       [&](const std::string& s) { return LinkScheme(s + ":") == scheme; });
}

DesktopLinkOpener::DesktopLinkOpener(std::shared_ptr<Logger> log, std::vector<std::string> schemes, std::string program)
    : log_(std::move(log)), schemes_(std::move(schemes)), program_(std::move(program)) {}

bool DesktopLinkOpener::Open(std::string_view url) {
    if (!IsAllowedLink(url, schemes_)) {
        (log_ ? *log_ : ProcessLog()).Warning("Link refused: scheme \"" + LinkScheme(url) + "\" is not allowed");
        return false;
    }
    // Copied because the argument vector needs writable, null-terminated text, which a string_view
    // does not promise.
    std::string link(url);
    std::vector<char*> argv{program_.data(), link.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        (log_ ? *log_ : ProcessLog()).Error("Link opener \"" + program_ + "\" could not start: " + std::strerror(rc));
        return false;
    }
    // Reap the opener when it ends so that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        // Waits again when a signal interrupts the call; other errors end the loop.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool LogLinkOpener::Open(std::string_view url) {
    if (!IsAllowedLink(url, schemes_)) {
        log_.Warning("Link refused: scheme \"" + LinkScheme(url) + "\" is not allowed");
        return false;
    }
    log_.Info("Link: " + std::string(url));
    return true;
}

bool RecordingLinkOpener::Open(std::string_view url) {
    if (!IsAllowedLink(url, schemes_)) {
        refused.emplace_back(url);
        return false;
    }
    opened.emplace_back(url);
    return true;
}

}  // namespace Taleweave::Platform
