#include "assets/delivery/shared_read_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <new>

namespace Taleweave::App {

namespace {

struct SharedState {
    std::shared_ptr<std::uint8_t[]> array;
    std::size_t length = 0;
    bool inUse = false;
};

SharedState& Shared() {
    static SharedState state;
    return state;
}

// A page-aligned array, not cleared. The kernel copies file pages into a page-aligned buffer at
// full speed, where some processors take several times as long into one that is 16 bytes off.
constexpr std::align_val_t kPage{4096};

std::shared_ptr<std::uint8_t[]> NewArray(std::size_t length) {
    auto* bytes = static_cast<std::uint8_t*>(::operator new(length == 0 ? 1 : length, kPage));
    return std::shared_ptr<std::uint8_t[]>(bytes, [](std::uint8_t* array) { ::operator delete(array, kPage); });
}

}  // namespace

SharedReadBuffer::SharedReadBuffer(std::int64_t requiredSize) {
    if (requiredSize < 0 || requiredSize > std::numeric_limits<std::int32_t>::max()) return;
    size_ = static_cast<std::int32_t>(requiredSize);
    auto& shared = Shared();
    if (requiredSize > kMaxSharedBytes || shared.inUse) {
        capacity_ = static_cast<std::size_t>(requiredSize);
        array_ = NewArray(capacity_);
        return;
    }
    shared.inUse = true;
    ownsShared_ = true;
    if (shared.array && static_cast<std::int64_t>(shared.length) > requiredSize) {
        array_ = shared.array;
        capacity_ = shared.length;
        return;
    }
    const std::int64_t length =
        requiredSize <= kSharedStep ? kSharedStep : (requiredSize + kSharedStep - 1) / kSharedStep * kSharedStep;
    shared.length = static_cast<std::size_t>(length);
    shared.array = NewArray(shared.length);
    array_ = shared.array;
    capacity_ = shared.length;
}

SharedReadBuffer::~SharedReadBuffer() { Dispose(); }

void SharedReadBuffer::Dispose() {
    if (!ownsShared_) return;
    ownsShared_ = false;
    Shared().inUse = false;
    array_.reset();
}

std::size_t SharedReadBuffer::SharedLength() {
    return Shared().array ? Shared().length : 0;
}

bool SharedReadBuffer::SharedInUse() { return Shared().inUse; }

std::unique_ptr<SharedReadBuffer> SharedReadBuffer::ReadFile(const std::filesystem::path& path,
                                                             Common::FileStamp* stamp) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
    buffer->setSize(static_cast<std::int32_t>(done));
    return buffer;
}

}  // namespace Taleweave::App
