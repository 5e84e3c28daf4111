#include "platform/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace Taleweave::Platform {

namespace {

// Starts writing the file's dirty pages to the device without waiting (`wait` false), or
// writes them and waits until they are there.
void Writeback(int fd, bool wait) {
#ifdef __linux__
    const unsigned flags =
        wait ? SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER : SYNC_FILE_RANGE_WRITE;
    ::sync_file_range(fd, 0, 0, flags);
#else
    if (wait) ::fdatasync(fd);
#endif
}

// Starts the writeback of files written with a deferred flush on a thread of its own (files of
// kMinBytes or more): the start can block while the device is busy, and a writer of many files
// should not wait on it.
// It takes the writer's descriptors (a copy of each) and closes them; past a backlog it closes
// them unstarted, and the flush later writes those pages anyway.
class WritebackStarter {
public:
    static constexpr std::size_t kMaxBacklog = 256;
    // Smaller files are left to the flush, which starts many of them together.
    static constexpr std::size_t kMinBytes = 64 * 1024;

    // One per process: it stands for the one device queue every writer shares.
    static WritebackStarter& Get() {
        static WritebackStarter starter;
        return starter;
    }

    void Start(int fd) {
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return;
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || queue_.size() >= kMaxBacklog) {
                ::close(copy);
                return;
            }
            queue_.push_back(copy);
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        }
        ready_.notify_one();
    }

    ~WritebackStarter() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_one();
        if (thread_.joinable()) thread_.join();
        for (const int fd : queue_) ::close(fd);
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            const int fd = queue_.front();
            queue_.pop_front();
            lock.unlock();
            Writeback(fd, false);
            ::close(fd);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<int> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

Result<std::optional<std::vector<std::uint8_t>>> ReadFileIfPresent(const std::filesystem::path& path,
                                                                   std::uint64_t maxBytes, Links links) {
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::vector<std::uint8_t>>();
        return Fail(errno == ELOOP && links == Links::Refuse ? "a link, not followed" : std::strerror(errno));
    }
    // Closes the file and fails with `why`.
    auto refuse = [fd](std::string why) {
        ::close(fd);
        return Fail(std::move(why));
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return refuse(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return refuse(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode) || st.st_size < 0) return refuse("not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        return refuse("larger than " + std::to_string(maxBytes) + " bytes");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return refuse(std::strerror(errno));
        }
        if (n == 0) break;  // the file shrank while being read
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(at);
    return std::optional<std::vector<std::uint8_t>>(std::move(bytes));
}

Result<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                                                Links links) {
    auto read = ReadFileIfPresent(path, maxBytes, links);
    if (!read) return Fail(read.error());
    if (!*read) return Fail(std::strerror(ENOENT));
    return std::move(**read);
}

int CreateNewFile(const std::filesystem::path& path) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags, 0600);
    if (fd < 0 && errno == EEXIST) {
        // The unlink removes a link itself, never its target; a directory stays and fails the
        // create again.
        ::unlink(path.c_str());
        fd = ::open(path.c_str(), kFlags, 0600);
    }
    return fd;
}

bool WriteAll(int fd, std::span<const std::uint8_t> data) {
    std::size_t at = 0;
    while (at < data.size()) {
        const ssize_t n = ::write(fd, data.data() + at, data.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = 0;  // no progress, and no reason given
            return false;
        }
        at += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> data, Durability durability,
                  FileStamp* stamp, std::string* error) {
    // Closes `fd` (when open) and fails with the reason of the call that failed.
    auto fail = [error](int fd, int code) {
        if (error != nullptr) *error = code != 0 ? std::strerror(code) : "the file cannot be written";
        if (fd >= 0) ::close(fd);
        return false;
    };
    const int fd = CreateNewFile(path);
    if (fd < 0) return fail(fd, errno);
    if (!WriteAll(fd, data)) return fail(fd, errno);
    if (durability == Durability::Flushed) {
        if (::fsync(fd) != 0) return fail(fd, errno);
    } else if (data.size() >= WritebackStarter::kMinBytes) {
        WritebackStarter::Get().Start(fd);
    }
    if (stamp != nullptr) {
        const auto written = StampOf(fd);
        if (!written) return fail(fd, errno);
        *stamp = *written;
    }
    if (::close(fd) != 0) return fail(-1, errno);
    return true;
}

bool WriteWholeFileDurable(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
    return WriteNewFile(path, data, Durability::Flushed);
}

bool ReplaceFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                           const char* tempSuffix, Durability durability, FileStamp* stamp, std::string* error) {
    std::filesystem::path temp = path;
    temp += tempSuffix;
    if (!WriteNewFile(temp, data, durability, stamp, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    return MoveIntoPlace(temp, path, durability, error);
}

bool MoveIntoPlace(const std::filesystem::path& temp, const std::filesystem::path& path, Durability durability,
                   std::string* error) {
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        if (error != nullptr) *error = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (durability == Durability::Flushed) SyncDirectory(path.parent_path());
    return true;
}

void WaitForWriteback(std::span<const std::filesystem::path> files) {
    // In slices of open files: first every file's writeback is started, then each is waited
    // for, so that the device takes them together rather than one after another.
    constexpr std::size_t kSlice = 256;
    std::vector<int> open;
    open.reserve(std::min(kSlice, files.size()));
    for (std::size_t first = 0; first < files.size(); first += kSlice) {
        open.clear();
        for (std::size_t i = first; i < std::min(files.size(), first + kSlice); ++i) {
            const int fd = ::open(files[i].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;
            Writeback(fd, false);
            open.push_back(fd);
        }
        for (const int fd : open) {
            Writeback(fd, true);
            ::close(fd);
        }
    }
}

void SyncDirectory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

namespace {

std::optional<FileStamp> StampOfStat(const struct stat& st) {
    if (!S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FileStamp> StampOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return StampOfStat(st);
}

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return StampOfStat(st);
}

}  // namespace Taleweave::Platform
