/*
 * Streams a response body to disk through one bounded buffer and tells the caller whether the file
 * is complete. DownloadToFile shares an HttpBodyFile between the request's body receiver, which
 * feeds Write, and the completion callback, which calls Keep. A piece that cannot be written sets
 * failed_, after which Write takes nothing more and Keep refuses the file. A file that was not
 * kept is unlinked when its object goes.
 */
#include "platform/net/http_download.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/core/file_io.h"

namespace Taleweave::Platform {

std::chrono::milliseconds DownloadDeadline::For(std::uint64_t maxBytes) const {
    if (slowestBytesPerSecond == 0) return std::chrono::milliseconds(0);
    // Bodies past a tebibyte take as long as one: the product stays far from overflowing.
    const std::uint64_t bytes = std::min(maxBytes, std::uint64_t{1} << 40);
    // Rounds up, so a single byte at the default rate still counts as 1 ms. With the defaults, 1
    // MiB gives 1048576 * 1000 / 16384 = 64000 ms, and base makes that 94 s.
    const std::uint64_t ms = (bytes * 1000 + slowestBytesPerSecond - 1) / slowestBytesPerSecond;
    return base + std::chrono::milliseconds(static_cast<std::int64_t>(ms));
}

std::unique_ptr<HttpBodyFile> HttpBodyFile::Create(std::filesystem::path path, std::string* error) {
    const int fd = CreateNewFile(path);
    if (fd < 0) {
        if (error != nullptr) *error = "cannot create " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<HttpBodyFile>(new HttpBodyFile(std::move(path), fd));
}

HttpBodyFile::~HttpBodyFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
}

bool HttpBodyFile::Write(std::span<const std::uint8_t> bytes) {
    if (failed_ || fd_ < 0) return false;
    size_ += bytes.size();
    while (!bytes.empty()) {
        if (piece_.capacity() < kPieceBytes) piece_.reserve(kPieceBytes);
        // Takes no more than the piece has room for: 2 * kPieceBytes + 1000 bytes into an empty
        // piece go round three times and leave 1000 held.
        const std::size_t taken = std::min(bytes.size(), kPieceBytes - piece_.size());
        piece_.insert(piece_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
        bytes = bytes.subspan(taken);
        if (piece_.size() == kPieceBytes && !WritePiece()) return false;
    }
    return true;
}

bool HttpBodyFile::WritePiece() {
    if (!WriteAll(fd_, piece_)) {
        failed_ = true;
        return false;
    }
    piece_.clear();
    return true;
}

bool HttpBodyFile::Keep() {
    if (fd_ < 0) return kept_;
    if (!failed_ && !piece_.empty()) WritePiece();
    // Closed even after a failed write, so the descriptor does not leak. close can report a write
    // error that surfaced late, so its result counts too.
    const bool closed = ::close(fd_) == 0;
    // Keeps the destructor from closing a number the system may have handed out again, and makes
    // any later Write return false.
    fd_ = -1;
    kept_ = closed && !failed_;
    if (!kept_) ::unlink(path_.c_str());
    return kept_;
}

HttpRequestId DownloadToFile(HttpClient& client, HttpRequest request, std::filesystem::path path,
                             std::function<void(HttpResponse response, bool complete)> onDone) {
    std::string error;
    std::shared_ptr<HttpBodyFile> file = HttpBodyFile::Create(path, &error);
    request.onBody = [file](std::span<const std::uint8_t> bytes) { return file && file->Write(bytes); };
    return client.Send(std::move(request), [file, path = std::move(path), error,
                                            onDone = std::move(onDone)](HttpResponse response) mutable {
        // Set here as well because an answer without a body never reaches onBody, which would
        // otherwise refuse it.
        if (!file) {
            response.error = HttpError::BodyRefused;
            response.errorText = "The body has nowhere to go: " + error;
        }
        // Keeping writes the last piece, which may fail as the others may.
        const bool complete = file && response.Succeeded() && file->Keep();
        if (file && file->Failed()) {
            response.error = HttpError::BodyRefused;
            response.errorText = "The body could not be written to " + path.string();
        }
        if (!complete && file) {
            // Removes what was written.
            file.reset();
        }
        onDone(std::move(response), complete);
    });
}

}  // namespace Taleweave::Platform
