#pragma once
// ByteReader: bounded reads of little- and big-endian integers from bytes held in memory, for
// the picture readers. Every read checks the remaining length first; a read that does not fit
// fails (returns false, nothing consumed) and marks the reader as overrun, so a reader of many
// fields can test once at the end. Positions and sizes are 64-bit.

#include <cstddef>
#include <cstdint>
#include <span>

namespace Taleweave::App {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint64_t Position() const { return pos_; }
    std::uint64_t Size() const { return data_.size(); }
    std::uint64_t Remaining() const { return data_.size() - pos_; }
    bool Overrun() const { return overrun_; }

    // Moves to an absolute position; one past the end is allowed, beyond it fails.
    bool Seek(std::uint64_t position) {
        if (position > data_.size()) return Fail();
        pos_ = position;
        return true;
    }
    bool Skip(std::uint64_t count) {
        if (count > Remaining()) return Fail();
        pos_ += count;
        return true;
    }
    // The next `count` bytes, consumed; empty with the overrun mark when they are not there.
    std::span<const std::uint8_t> Bytes(std::uint64_t count) {
        if (count > Remaining()) {
            Fail();
            return {};
        }
        const auto out = data_.subspan(static_cast<std::size_t>(pos_), static_cast<std::size_t>(count));
        pos_ += count;
        return out;
    }

    bool U8(std::uint8_t& out) { return Read(1, false, out); }
    bool U16(std::uint16_t& out) { return Read(2, false, out); }
    bool U32(std::uint32_t& out) { return Read(4, false, out); }
    bool I32(std::int32_t& out) {
        std::uint32_t value = 0;
        if (!U32(value)) return false;
        out = static_cast<std::int32_t>(value);
        return true;
    }

    // Reads at an absolute offset without moving; 0 when the bytes are not all there.
    static std::uint32_t PeekLE(std::span<const std::uint8_t> data, std::uint64_t at, int bytes) {
        return Peek(data, at, bytes, false);
    }
    static std::uint32_t PeekBE(std::span<const std::uint8_t> data, std::uint64_t at, int bytes) {
        return Peek(data, at, bytes, true);
    }

private:
    bool Fail() {
        overrun_ = true;
        return false;
    }
    template <class T>
    bool Read(int bytes, bool bigEndian, T& out) {
        if (static_cast<std::uint64_t>(bytes) > Remaining()) return Fail();
        out = static_cast<T>(Peek(data_, pos_, bytes, bigEndian));
        pos_ += static_cast<std::uint64_t>(bytes);
        return true;
    }
    static std::uint32_t Peek(std::span<const std::uint8_t> data, std::uint64_t at, int bytes, bool bigEndian) {
        if (at > data.size() || static_cast<std::uint64_t>(bytes) > data.size() - at) return 0;
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const std::uint32_t byte = data[static_cast<std::size_t>(at) + static_cast<std::size_t>(i)];
            value |= bigEndian ? byte << (8 * (bytes - 1 - i)) : byte << (8 * i);
        }
        return value;
    }

    std::span<const std::uint8_t> data_;
    std::uint64_t pos_ = 0;
    bool overrun_ = false;
};

}  // namespace Taleweave::App
