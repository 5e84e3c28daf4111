#pragma once
// Downloads that go to a file as they arrive, so that a body never stands whole in memory:
// HttpBodyFile is the file a body is written to piece by piece, DownloadToFile a GET into one.
// DownloadDeadline is how long a download may take in all.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/net/http_client.h"
#include "platform/net/http_request.h"

namespace Taleweave::Platform {

// The time a download may take in all, from the first byte sent to the last received: `base`,
// and the time its largest body takes at `slowestBytesPerSecond`, the slowest transfer that is
// waited for to its end. A stall is caught sooner by the request's stall limit; this ends a
// body that trickles in, or one that never ends.
struct DownloadDeadline {
    std::chrono::milliseconds base{30'000};
    std::uint64_t slowestBytesPerSecond = 16 * 1024;

    // The deadline of a download of at most `maxBytes`; none (0) when the rate is 0.
    std::chrono::milliseconds For(std::uint64_t maxBytes) const;
};

// A new file for a body: created exclusively, never through a link (whatever stands at the
// path, a stale file or a planted link, is unlinked first, the link itself and never its
// target), readable by its owner only. Dropped before Keep(), it is closed and removed.
//
// The bytes reach the file in pieces of kPieceBytes (the last one at Keep), however small the
// pieces the network hands over: a file written in many small writes lies scattered on some
// file systems and reads back slower. At most a piece is held in memory.
class HttpBodyFile {
public:
    static constexpr std::size_t kPieceBytes = 256 * 1024;

    // Null when the file cannot be made; `error` then says why.
    static std::unique_ptr<HttpBodyFile> Create(std::filesystem::path path, std::string* error = nullptr);
    ~HttpBodyFile();
    HttpBodyFile(const HttpBodyFile&) = delete;
    HttpBodyFile& operator=(const HttpBodyFile&) = delete;

    // Appends the bytes; false when a piece could not be written (a full disk), and for every
    // write after that.
    bool Write(std::span<const std::uint8_t> bytes);
    bool Failed() const { return failed_; }
    // The bytes taken so far, those of the piece not yet written included.
    std::uint64_t Size() const { return size_; }
    const std::filesystem::path& Path() const { return path_; }
    // Closes the file and leaves it in place; false (and the file removed) when a write
    // failed or closing does.
    bool Keep();

private:
    HttpBodyFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    // Writes the piece held; false (and failed) when it cannot.
    bool WritePiece();

    std::filesystem::path path_;
    int fd_ = -1;
    std::vector<std::uint8_t> piece_;
    std::uint64_t size_ = 0;
    bool failed_ = false;
    bool kept_ = false;
};

// Sends `request` (a GET, as a rule) with its body written into a new file at `path`
// (HttpBodyFile), no longer than the request's maxResponseBytes. `onDone` gets the response,
// whose body is empty, and true when the file holds the whole body of an answer that
// Succeeded(); otherwise the file is gone. A file that cannot be made or written fails the
// request with BodyRefused, the cause in its error text. The request's own onBody is replaced.
HttpRequestId DownloadToFile(HttpClient& client, HttpRequest request, std::filesystem::path path,
                             std::function<void(HttpResponse response, bool complete)> onDone);

}  // namespace Taleweave::Platform
