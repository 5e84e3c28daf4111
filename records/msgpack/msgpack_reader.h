#pragma once
// MessagePackReader: reads MessagePack values from a byte span with the tolerances that every
// server record shares: 0x90 read as an empty map; integers of every form that fits 32 bits
// except uint 64 / int 64; floats truncated and saturated (NaN gives 0); invalid UTF-8 replaced
// by U+FFFD; counts checked against the bytes that remain, nesting and decoded memory bounded.
// Every failure throws MessagePackError and ends the whole read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/msgpack/msgpack_error.h"

namespace Taleweave::Records {

enum class MessagePackType { Nil, Boolean, Integer, Float, String, Binary, Array, Map, Extension, NeverUsed };

// Type family of a MessagePack type byte.
MessagePackType MessagePackTypeOf(uint8_t code);

// Deepest nesting of arrays, maps and records that a read accepts.
inline constexpr int kMaxNestingDepth = 64;

class MessagePackReader {
public:
    // Reads from `offset` of `bytes`. The decoded-memory budget is a multiple of the input size,
    // never more than an absolute cap (see Charge).
    explicit MessagePackReader(std::span<const uint8_t> bytes, size_t offset = 0);

    size_t Position() const { return pos_; }
    size_t Remaining() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ >= size_; }

    // The type byte at the read position (fails at the end of the input).
    uint8_t PeekCode() const {
        if (pos_ >= size_) ThrowTruncated();
        return data_[pos_];
    }
    MessagePackType PeekType() const { return MessagePackTypeOf(PeekCode()); }
    bool PeekNil() const { return PeekCode() == 0xc0; }
    // Consumes a nil and answers true; answers false (consuming nothing) for any other value.
    bool TryReadNil() {
        if (PeekCode() != 0xc0) return false;
        ++pos_;
        return true;
    }

    // Map header: fixmap, the single byte 0x90 (an empty map), map 16, map 32. The count must
    // leave two bytes per entry in the remaining input.
    uint32_t ReadMapHeader();
    // Array header: fixarray, array 16, array 32. The count must leave one byte per element.
    uint32_t ReadArrayHeader();

    // A 32-bit signed integer from any integer form but uint 64 / int 64, or from a float
    // (truncated toward zero, saturated to the int32 range, NaN 0).
    int32_t ReadInt32() {
        uint8_t code = PeekCode();
        if (code <= 0x7f) {
            ++pos_;
            return code;
        }
        if (code >= 0xe0) {
            ++pos_;
            return static_cast<int8_t>(code);
        }
        return ReadInt32Slow(code);
    }
    bool ReadBool();

    // A map key or string as its raw bytes, not decoded. None for nil; fails for other types.
    std::optional<std::span<const uint8_t>> ReadStringSegment();
    // A string, invalid UTF-8 sequences replaced by U+FFFD; none for nil.
    std::optional<std::string> ReadString();

    // Generic reads (used to render any value as JSON).
    // Any integer form. Negative values come as `negative` with their two's-complement bits.
    struct Integer {
        bool negative;
        uint64_t bits;
    };
    Integer ReadInteger();
    // float 32 or float 64.
    double ReadFloat(bool* isFloat32 = nullptr);
    std::span<const uint8_t> ReadBinary();
    struct Extension {
        int8_t type;
        std::span<const uint8_t> payload;
    };
    Extension ReadExtension();

    // Skips one complete value of any type, nested arrays and maps included.
    void Skip();

    // Bound on nesting: records and collections call Enter before reading their contents and
    // Leave after.
    void EnterNesting() {
        if (++depth_ > kMaxNestingDepth) ThrowTooDeep();
    }
    void LeaveNesting() { --depth_; }

    // Charges `bytes` of memory that decoding is about to allocate; fails once the total passes
    // the budget fixed by the input size, so that a small input cannot make a large allocation.
    void Charge(size_t bytes) {
        if (bytes > budget_) ThrowOverBudget();
        budget_ -= bytes;
    }

private:
    int32_t ReadInt32Slow(uint8_t code);
    const uint8_t* Take(size_t count) {
        if (count > size_ - pos_) ThrowTruncated();
        const uint8_t* at = data_ + pos_;
        pos_ += count;
        return at;
    }
    uint32_t ReadLength(uint32_t width);
    void SkipAtDepth(int depth);
    [[noreturn]] static void ThrowTooDeep();
    [[noreturn]] static void ThrowOverBudget();

    const uint8_t* data_;
    size_t size_;
    size_t pos_;
    int depth_ = 0;
    size_t budget_;
};

}  // namespace Taleweave::Records
