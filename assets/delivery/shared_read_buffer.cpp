#include "assets/delivery/shared_read_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace Taleweave::App {

namespace {

struct SharedState {
    std::shared_ptr<std::vector<std::uint8_t>> array;
    bool inUse = false;
};

SharedState& Shared() {
    static SharedState state;
    return state;
}

}  // namespace

SharedReadBuffer::SharedReadBuffer(std::int64_t requiredSize) {
    if (requiredSize < 0 || requiredSize > std::numeric_limits<std::int32_t>::max()) return;
    size_ = static_cast<std::int32_t>(requiredSize);
    auto& shared = Shared();
    if (requiredSize > kMaxSharedBytes || shared.inUse) {
        array_ = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(requiredSize));
        return;
    }
    shared.inUse = true;
    ownsShared_ = true;
    if (shared.array && static_cast<std::int64_t>(shared.array->size()) > requiredSize) {
        array_ = shared.array;
        return;
    }
    const std::int64_t length =
        requiredSize <= kSharedStep ? kSharedStep : (requiredSize + kSharedStep - 1) / kSharedStep * kSharedStep;
    shared.array = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(length));
    array_ = shared.array;
}

SharedReadBuffer::~SharedReadBuffer() { Dispose(); }

void SharedReadBuffer::Dispose() {
    if (!ownsShared_) return;
    ownsShared_ = false;
    Shared().inUse = false;
    array_.reset();
}

std::size_t SharedReadBuffer::SharedLength() {
    const auto& array = Shared().array;
    return array ? array->size() : 0;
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
        const auto opened = Common::StampOf(fd);
        if (!opened) {
            ::close(fd);
            return nullptr;
        }
        *stamp = *opened;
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
