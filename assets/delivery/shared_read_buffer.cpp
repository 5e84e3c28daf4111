#include "assets/delivery/shared_read_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <new>

namespace Taleweave::App {

namespace {

// One per process: spare buffers are memory, reused by whoever reads next, as the heap's are.
SharedReadBuffer::Pool& AppWidePool() {
    static SharedReadBuffer::Pool pool;
    return pool;
}

// A page-aligned array, not cleared. The kernel copies file pages into a page-aligned buffer at
// full speed, where some processors take several times as long into one that is 16 bytes off.
constexpr std::align_val_t kPage{4096};

std::shared_ptr<std::uint8_t[]> NewArray(std::size_t length) {
    auto* bytes = static_cast<std::uint8_t*>(::operator new(length == 0 ? 1 : length, kPage));
    return std::shared_ptr<std::uint8_t[]>(bytes, [](std::uint8_t* array) { ::operator delete(array, kPage); });
}

}  // namespace

SharedReadBuffer::SharedReadBuffer(std::int64_t requiredSize) : SharedReadBuffer(requiredSize, AppWidePool()) {}

SharedReadBuffer::SharedReadBuffer(std::int64_t requiredSize, Pool& pool) {
    if (requiredSize < 0 || requiredSize > std::numeric_limits<std::int32_t>::max()) return;
    size_ = static_cast<std::int32_t>(requiredSize);
    if (requiredSize > kMaxSharedBytes || pool.inUse_) {
        capacity_ = static_cast<std::size_t>(requiredSize);
        array_ = NewArray(capacity_);
        return;
    }
    pool.inUse_ = true;
    pool_ = &pool;
    ownsShared_ = true;
    if (pool.array_ && static_cast<std::int64_t>(pool.length_) > requiredSize) {
        array_ = pool.array_;
        capacity_ = pool.length_;
        return;
    }
    const std::int64_t length =
        requiredSize <= kSharedStep ? kSharedStep : (requiredSize + kSharedStep - 1) / kSharedStep * kSharedStep;
    pool.length_ = static_cast<std::size_t>(length);
    pool.array_ = NewArray(pool.length_);
    array_ = pool.array_;
    capacity_ = pool.length_;
}

SharedReadBuffer::~SharedReadBuffer() { Dispose(); }

void SharedReadBuffer::Dispose() {
    if (!ownsShared_) return;
    ownsShared_ = false;
    pool_->inUse_ = false;
    pool_ = nullptr;
    array_.reset();
}

std::size_t SharedReadBuffer::SharedLength() { return AppWidePool().length(); }

bool SharedReadBuffer::SharedInUse() { return AppWidePool().InUse(); }

std::unique_ptr<SharedReadBuffer> SharedReadBuffer::ReadFile(const std::filesystem::path& path,
                                                             Common::FileStamp* stamp) {
    // As the app's own files are read: a link there is not followed, and a FIFO or a device is
    // opened without waiting for a writer, then refused as no regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > std::numeric_limits<std::int32_t>::max()) {
        ::close(fd);
        return nullptr;
    }
    if (stamp != nullptr) {
        *stamp = {static_cast<std::uint64_t>(info.st_size),
                  static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
    }
    auto buffer = std::make_unique<SharedReadBuffer>(static_cast<std::int64_t>(info.st_size));
    std::int64_t done = 0;
    while (done < buffer->size()) {
        const ssize_t got = ::read(fd, buffer->data() + done, static_cast<std::size_t>(buffer->size() - done));
        if (got < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return nullptr;
        }
        if (got == 0) break;
        done += got;
    }
    ::close(fd);
    buffer->SetSize(static_cast<std::int32_t>(done));
    return buffer;
}

}  // namespace Taleweave::App
