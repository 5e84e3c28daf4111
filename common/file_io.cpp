/*
 * Reads and writes whole files through POSIX calls and stamps them by size and modification time.
 * Every write goes through WriteNewFile, which makes a fresh file at the name;
 * ReplaceFileAtomically runs it on a temporary name and renames the result over the target.
 * Flushed writes wait for the device before they return, while deferred ones only start the
 * writeback on Linux, and WaitForWriteback waits for it later.
 */
#include "common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace Taleweave::Common {

namespace {

// Starts writing the file's dirty pages to the device without waiting (`wait` false), or
// writes them and waits until they are there.
void Writeback(int fd, bool wait) {
#ifdef __linux__
    const unsigned flags = wait ? SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER
                                : SYNC_FILE_RANGE_WRITE;
    ::sync_file_range(fd, 0, 0, flags);
#else
    if (wait) ::fdatasync(fd);
#endif
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::uint64_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Checked on the open descriptor, so the size and type belong to the very file that is read,
    // even if the name is replaced meanwhile. The limit is tested before the buffer is allocated.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0) {
            // A signal that came before any byte was read; the same read is tried again.
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;  // the file shrank while being read
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(at);
    return bytes;
}

bool WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> data, Durability durability) {
    // The unlink removes a link itself, never its target; a directory stays and fails the create.
    ::unlink(path.c_str());
    // O_EXCL makes the create fail if something takes the name again after the unlink, so an
    // existing file is never opened and overwritten here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t at = 0;
    while (at < data.size()) {
        const ssize_t n = ::write(fd, data.data() + at, data.size() - at);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        // A write may take fewer bytes than asked; the loop goes on from where it stopped.
        at += static_cast<std::size_t>(n);
    }
    bool synced = true;
    if (durability == Durability::Flushed) {
        synced = ::fsync(fd) == 0;
    } else {
        Writeback(fd, false);
    }
    const bool closed = ::close(fd) == 0;
    return synced && closed;
}

bool WriteWholeFileDurable(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
    return WriteNewFile(path, data, Durability::Flushed);
}

bool ReplaceFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                           const char* tempSuffix, Durability durability) {
    std::filesystem::path temp = path;
    temp += tempSuffix;
    // The temporary file lies in the target's own directory ("c" gives "c.tmp"), since rename
    // cannot cross file systems. Until the rename succeeds the old target is untouched, and a
    // failure at either step removes the temporary file.
    if (!WriteNewFile(temp, data, durability) || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is a change to the directory, so it needs a sync of its own after the file's
    // contents. SyncDirectory reports no failure, and the result stays true.
    if (durability == Durability::Flushed) SyncDirectory(path.parent_path());
    return true;
}

void WaitForWriteback(std::span<const std::filesystem::path> files) {
    for (const auto& file : files) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        Writeback(fd, true);
        ::close(fd);
    }
}

void SyncDirectory(const std::filesystem::path& directory) {
    // A bare file name has an empty parent path, which stands for the current directory.
    const int fd = ::open(directory.empty() ? "." : directory.c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

namespace {

std::optional<FileStamp> StampOfStat(const struct stat& st) {
    if (!S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
    // The time is in nanoseconds: 2 s and 5 ns give 2'000'000'005.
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
    // lstat looks at the link itself, which is no regular file, so a link has no stamp.
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return StampOfStat(st);
}

}  // namespace Taleweave::Common
