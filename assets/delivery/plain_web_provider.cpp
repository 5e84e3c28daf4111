/*
 * Turns resource names into addresses and has a shared downloader fetch them. An address that the
 * base does not allow is left empty, and the load then answers with no data instead of sending a
 * request. The caching provider puts a folder in front of this path: it answers from a copy where
 * it can, else runs the plain load and writes the result down before passing it on.
 */
#include "assets/delivery/plain_web_provider.h"

#include <stdexcept>
#include <system_error>
#include <utility>

#include "assets/delivery/request_runner_host.h"
#include "common/digest.h"
#include "common/file_io.h"
#include "common/safe_path.h"
#include "platform/core/log.h"

namespace Taleweave::App {

namespace {

constexpr std::uint64_t kMaxCopyBytes = std::uint64_t{1} << 30;

// Looks for a ".." path segment, stopping at the query or fragment. "a/../b" is split into "a" and
// "..", so it is true; "a..b" is one ordinary segment, and "a?x=/../" ends at "?", so both are
// false.
bool HasDotDotSegment(std::string_view name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = name.find_first_of("/?#", start);
        const std::string_view part =
            name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == ".." || part == "%2e%2e" || part == "%2E%2E") return true;
        if (end == std::string_view::npos || name[end] != '/') return false;
        start = end + 1;
    }
    return false;
}

}  // namespace

PlainWebProvider::PlainWebProvider(Runner runner) : runner_(std::move(runner)) {
    if (!runner_.downloader && runner_.world == nullptr)
        throw std::invalid_argument("a plain web provider needs a downloader or its world");
}

// A `path` that is no absolute URI is dropped without an error, and the provider then acts as one
// with no base address.
PlainWebProvider::PlainWebProvider(std::string path, bool allowCrossPath, Runner runner)
    : PlainWebProvider(std::move(runner)) {
    allowCrossPath_ = allowCrossPath;
    if (IsAbsoluteUri(path)) path_ = std::move(path);
}

WebDownloader& PlainWebProvider::Downloader() {
    // The pointer taken from the host is kept, so the world is asked once and the downloader lives
    // on with this provider even if the host goes away.
    if (!runner_.downloader) runner_.downloader = RequestRunnerHost::Ensure(*runner_.world).Downloader();
    return *runner_.downloader;
}

bool PlainWebProvider::IsAbsoluteUri(std::string_view text) {
    const auto colon = text.find(':');
    // A colon at either end is not enough: ":x" has no scheme and "http:" has nothing after it.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return false;
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isAlpha(text[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// Returns true even for a refused name; the refusal shows as an empty `url`, so callers must test
// that and not the result.
bool PlainWebProvider::GetUrlImplementation(std::string_view name, std::string& url) {
    url.clear();
    if (path_.empty()) {
        url = std::string(name);
        return true;
    }
    if (IsAbsoluteUri(name)) {
        std::string base = path_;
        if (base.back() != '/') base.push_back('/');
        if (allowCrossPath_ || name == path_ || name.starts_with(base)) url = std::string(name);
        return true;
    }
    // A relative name stays below the base address unless crossing is allowed.
    if (!allowCrossPath_ && HasDotDotSegment(name)) return true;
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    url = Resources::JoinPath(path_, name);
    return true;
}

void PlainWebProvider::LoadDataImplementation(std::string_view name, OwnedBytesCallback onLoaded) {
    std::string url;
    if (!name.empty()) GetUrlImplementation(name, url);
    // Here the callback runs before this method returns, while a download answers later; callers
    // must cope with both.
    if (url.empty()) {
        onLoaded(std::nullopt);
        return;
    }
    Downloader().Download(std::move(url), kMaxConnections, std::move(onLoaded));
}

CachedUrlResProvider::CachedUrlResProvider(std::filesystem::path cachePath, Runner runner)
    : PlainWebProvider(std::move(runner)), cachePath_(std::move(cachePath)) {
    std::error_code error;
    std::filesystem::create_directories(cachePath_, error);
}

std::string CachedUrlResProvider::CacheFileName(std::string_view name) {
    std::string encoded = Common::Base64(name);
    // Room for the "_" of the temporary copy.
    if (encoded.find('/') != std::string::npos || encoded.size() + 1 > 255) return "md5-" + Common::Md5Hex(name);
    return encoded;
}

void CachedUrlResProvider::LoadDataImplementation(std::string_view name, OwnedBytesCallback onLoaded) {
    if (name.empty()) {
        onLoaded(std::nullopt);
        return;
    }
    const auto file = cachePath_ / CacheFileName(name);
    // A copy is a regular file of the folder's own: a link there is not followed, nor is a FIFO
    // waited on; either is fetched again and replaced.
    auto copy = Common::ReadFileIfPresent(file, kMaxCopyBytes, Common::Links::Refuse);
    // Three outcomes: an error means a refused copy, an empty optional means none is there yet,
    // and bytes are a hit, even when there are zero of them.
    if (copy && *copy) {
        onLoaded(std::move(**copy));
        return;
    }
    if (!copy) {
        Platform::ProcessLog().Warning("cached copy " + file.string() + " is refused (" + copy.error() +
                                       "); fetching it again");
    }
    PlainWebProvider::LoadDataImplementation(
        name, [file, folder = cachePath_, onLoaded = std::move(onLoaded)](std::optional<Bytes> result) {
            // The copy is written first because the next line moves the bytes away. A failed
            // download writes nothing, so the next load tries again. The lambda holds its own
            // paths and does not touch the provider.
            if (result && Common::IsDirectlyInside(folder, file)) Common::ReplaceFileAtomically(file, *result, "_");
            onLoaded(std::move(result));
        });
}

}  // namespace Taleweave::App
