#pragma once
// SharedReadBuffer: reads of cached files of up to 4 MiB borrow one app-wide array (whole MiB
// long, only ever grown) instead of allocating per read; bigger reads, and reads while the
// array is lent out, get an array of their own. Main thread only. A Pool of one's own holds
// such an array apart from the app-wide one.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "common/file_io.h"

namespace Taleweave::App {

class SharedReadBuffer {
public:
    static constexpr std::int64_t kMaxSharedBytes = 4'194'304;
    static constexpr std::int64_t kSharedStep = 1'048'576;

    // The array small reads borrow. It outlives every buffer that borrowed from it.
    class Pool {
    public:
        // Length of the array (0 before the first small read), and whether it is lent.
        std::size_t length() const { return array_ ? length_ : 0; }
        bool InUse() const { return inUse_; }

    private:
        friend class SharedReadBuffer;
        std::shared_ptr<std::uint8_t[]> array_;
        std::size_t length_ = 0;
        bool inUse_ = false;
    };

    // A buffer for `requiredSize` bytes; a negative size gives one without an array. Small
    // reads borrow from `pool`, the app-wide one unless given.
    explicit SharedReadBuffer(std::int64_t requiredSize);
    SharedReadBuffer(std::int64_t requiredSize, Pool& pool);
    ~SharedReadBuffer();
    SharedReadBuffer(const SharedReadBuffer&) = delete;
    SharedReadBuffer& operator=(const SharedReadBuffer&) = delete;

    // The array; only the first size() bytes are the file's. Null without an array.
    std::uint8_t* data() const { return array_.get(); }
    std::int32_t size() const { return size_; }
    void SetSize(std::int32_t size) { size_ = size; }
    // Length of the array (may exceed size()).
    std::size_t capacity() const { return array_ ? capacity_ : 0; }
    bool OwnsShared() const { return ownsShared_; }

    // Gives the shared array back (and drops this buffer's hold on it); harmless twice.
    void Dispose();

    // Length of the app-wide array (0 before the first small read), and whether it is lent.
    static std::size_t SharedLength();
    static bool SharedInUse();

    // The file at `path` read into a buffer; none when it is missing, unreadable, above 2 GiB
    // or no regular file (a link, which is not followed, a FIFO, which is not waited on). A
    // file that shrinks while read gives the bytes that were there. With `stamp`, it receives
    // the file's size and modification time as it was opened.
    static std::unique_ptr<SharedReadBuffer> ReadFile(const std::filesystem::path& path,
                                                      Common::FileStamp* stamp = nullptr);

private:
    // Arrays are not cleared when made: a read fills what it hands out.
    std::shared_ptr<std::uint8_t[]> array_;
    std::size_t capacity_ = 0;
    std::int32_t size_ = 0;
    bool ownsShared_ = false;
    Pool* pool_ = nullptr;  // while this buffer holds the pool's array
};

}  // namespace Taleweave::App
