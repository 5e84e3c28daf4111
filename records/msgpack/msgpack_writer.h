#pragma once
// MessagePackWriter: writes MessagePack values into a growable byte buffer at an offset, every
// integer, string, binary, array and map header in its shortest form.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::Records {

// The output byte array. Its size() is the array's length; a write may replace it by a longer
// one (see GrownBufferLength). Only the bytes a write reports are the value; the rest is slack.
// An empty buffer counts as no array at all.
using ByteBuffer = std::vector<uint8_t>;

// The greatest length a buffer may grow to (2^31 − 57).
inline constexpr size_t kMaxBufferLength = 2147483591;

// Length that a buffer of `current` bytes takes so that `needed` bytes fit: unchanged when they
// already fit; exactly `needed` when there is no array yet (current 0); 256 when at most 255
// are needed; else the larger of twice the length and `needed`, capped at kMaxBufferLength.
// None when the buffer cannot hold `needed` bytes.
std::optional<size_t> GrownBufferLength(size_t current, size_t needed);

class MessagePackWriter {
public:
    MessagePackWriter(ByteBuffer& buffer, size_t offset) : buffer_(buffer), start_(offset), pos_(offset) {}

    // Bytes written since construction.
    size_t Written() const { return pos_ - start_; }

    void WriteNil() { *Reserve(1) = 0xc0; }
    void WriteBool(bool value) { *Reserve(1) = value ? 0xc3 : 0xc2; }
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteUInt64(uint64_t value);
    void WriteFloat32(float value);
    void WriteFloat64(double value);
    // A text as a MessagePack string of its bytes (an empty text is 0xa0, never nil).
    void WriteString(std::string_view utf8);
    // A null text as nil, else as WriteString.
    void WriteString(const std::optional<std::string>& utf8);
    void WriteStringHeader(uint32_t byteLength);
    void WriteBinaryHeader(uint32_t byteLength);
    void WriteArrayHeader(uint32_t count);
    void WriteMapHeader(uint32_t count);
    // Extension value: fixext for payloads of 1, 2, 4, 8 and 16 bytes, else ext 8/16/32.
    void WriteExtension(int8_t type, std::span<const uint8_t> payload);
    // Copies pre-encoded bytes (an encoded key, a complete value) unchanged.
    void WriteRaw(std::span<const uint8_t> bytes);

private:
    // Makes room for `count` bytes at the write position, advances it, returns where to store.
    uint8_t* Reserve(size_t count) {
        size_t end = pos_ + count;
        if (end > buffer_.size()) Grow(end);
        uint8_t* at = buffer_.data() + pos_;
        pos_ = end;
        return at;
    }
    void Grow(size_t needed);
    void WriteUInt32Form(uint8_t code, uint32_t value);

    ByteBuffer& buffer_;
    size_t start_;
    size_t pos_;
};

}  // namespace Taleweave::Records
