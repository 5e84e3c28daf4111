/*
 * Decodes big-endian MessagePack values straight from a byte span that the reader views and does
 * not own. Each read peeks the type byte, steps past it once the form is recognised, and fetches
 * length and payload through Take, the bounds check these reads share. Spans returned for strings,
 * binaries and extensions point into the input, so that input must outlive them. Array and map
 * headers yield only a count, and the caller then reads that many elements or pairs. A failed read
 * can leave the position in the middle of a value, so reading cannot resume after an exception.
 * Skip walks a whole value recursively under the same nesting limit that EnterNesting applies.
 */
#include "records/msgpack/msgpack_reader.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "common/utf8.h"

namespace Taleweave::Records {

namespace {

// The Load helpers check no bounds. Their callers pass a pointer from Take, which has already
// confirmed that the bytes exist. Bytes 01 2c give 0x012c, which is 300.
uint16_t LoadBE16(const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }

// Each byte is widened to uint32_t before shifting. Left as a promoted int, a first byte of 0x80
// or more would be shifted into the sign bit.
uint32_t LoadBE32(const uint8_t* at) {
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

uint64_t LoadBE64(const uint8_t* at) { return (uint64_t{LoadBE32(at)} << 32) | LoadBE32(at + 4); }

// Truncates toward zero into the int32 range; beyond it the nearest limit, NaN 0.
int32_t SaturateToInt32(double value) {
    // NaN compares false with both limits below, so without this line it would reach the cast,
    // where the conversion is undefined.
    if (std::isnan(value)) return 0;
    // Both limits are tested before the cast because converting an out-of-range double to int32_t
    // is undefined. The infinities end here as well.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Decoded memory a reader allows. Every element takes at least one input byte, and the
// largest element a record list holds (a nil standing for a whole record) is a few hundred
// bytes in memory, so a list of nil records is the costliest honest answer per input byte; the
// per-byte allowance covers it. The absolute cap bounds what any input, however long, makes us
// allocate; counts are checked against the bytes left and nesting is bounded besides.
constexpr size_t kBudgetPerInputByte = 512;
// The fixed part, 1 MiB, gives very short inputs room to decode whatever their length.
constexpr size_t kBudgetBase = size_t{1} << 20;
constexpr size_t kBudgetCap = size_t{256} << 20;

}  // namespace

// The range tests run in ascending order and each relies on the ones before it. Once both fixint
// ranges are gone, code lies in 0x80 to 0xdf, so a single upper bound is enough: 0x93 fails the
// map test and passes the array test.
MessagePackType MessagePackTypeOf(uint8_t code) {
    if (code <= 0x7f || code >= 0xe0) return MessagePackType::Integer;
    if (code <= 0x8f) return MessagePackType::Map;
    if (code <= 0x9f) return MessagePackType::Array;
    if (code <= 0xbf) return MessagePackType::String;
    switch (code) {
        case 0xc0: return MessagePackType::Nil;
        case 0xc1: return MessagePackType::NeverUsed;
        case 0xc2:
        case 0xc3: return MessagePackType::Boolean;
        case 0xc4:
        case 0xc5:
        case 0xc6: return MessagePackType::Binary;
        case 0xc7:
        case 0xc8:
        case 0xc9:
        case 0xd4:
        case 0xd5:
        case 0xd6:
        case 0xd7:
        case 0xd8: return MessagePackType::Extension;
        case 0xca:
        case 0xcb: return MessagePackType::Float;
        case 0xd9:
        case 0xda:
        case 0xdb: return MessagePackType::String;
        case 0xdc:
        case 0xdd: return MessagePackType::Array;
        case 0xde:
        case 0xdf: return MessagePackType::Map;
        default: return MessagePackType::Integer;  // 0xcc-0xd3
    }
}

// An offset past the end is clamped to the end. This keeps pos_ at or below size_, which the
// unsigned subtraction in Remaining and Take depends on.
MessagePackReader::MessagePackReader(std::span<const uint8_t> bytes, size_t offset)
    : data_(bytes.data()), size_(bytes.size()), pos_(offset > bytes.size() ? bytes.size() : offset) {
    // The limit is compared by division so that the multiplication below runs only when it cannot
    // overflow. The cap takes over from 522240 input bytes; an input of 1000 bytes gets 1048576 +
    // 512000 = 1560576. The whole span counts, even when offset skips part of it.
    budget_ = bytes.size() >= (kBudgetCap - kBudgetBase) / kBudgetPerInputByte
                  ? kBudgetCap
                  : kBudgetBase + bytes.size() * kBudgetPerInputByte;
}

void MessagePackReader::ThrowTooDeep() {
    throw MessagePackError("MessagePack data nests deeper than " + std::to_string(kMaxNestingDepth) + " levels");
}

void MessagePackReader::ThrowOverBudget() {
    throw MessagePackError("MessagePack data expands beyond the decode memory limit");
}

uint32_t MessagePackReader::ReadMapHeader() {
    uint8_t code = PeekCode();
    uint32_t count;
    if (code >= 0x80 && code <= 0x8f) {
        ++pos_;
        // The low four bits hold the count, so 0x83 announces three pairs.
        count = code & 0x0f;
    } else if (code == 0x90) {
        ++pos_;
        return 0;
    } else if (code == 0xde) {
        ++pos_;
        count = LoadBE16(Take(2));
    } else if (code == 0xdf) {
        ++pos_;
        count = LoadBE32(Take(4));
        // Tested ahead of the remaining-bytes check, so a count beyond int32 is reported as an
        // overflow and not as truncated input.
        if (count > 0x7fffffffu) ThrowOverflow();
    } else {
        ThrowInvalidCode(code);
    }
    // A key and a value take at least one byte each. Two entries with three bytes left fail here,
    // since 4 > 3, before a caller can act on the count.
    if (uint64_t{count} * 2 > Remaining()) ThrowTruncated();
    return count;
}

uint32_t MessagePackReader::ReadArrayHeader() {
    uint8_t code = PeekCode();
    uint32_t count;
    if (code >= 0x90 && code <= 0x9f) {
        ++pos_;
        count = code & 0x0f;
    } else if (code == 0xdc) {
        ++pos_;
        count = LoadBE16(Take(2));
    } else if (code == 0xdd) {
        ++pos_;
        count = LoadBE32(Take(4));
        if (count > 0x7fffffffu) ThrowOverflow();
    } else {
        ThrowInvalidCode(code);
    }
    // An element takes at least one byte, so an accepted count is never larger than the unread
    // input.
    if (count > Remaining()) ThrowTruncated();
    return count;
}

// Handles what the inline ReadInt32 leaves over once both fixint ranges are dealt with. The code
// was peeked and not consumed, so each case steps over it before taking its payload.
int32_t MessagePackReader::ReadInt32Slow(uint8_t code) {
    switch (code) {
        case 0xcc: {
            ++pos_;
            return *Take(1);
        }
        case 0xcd: {
            ++pos_;
            return LoadBE16(Take(2));
        }
        case 0xce: {
            ++pos_;
            uint32_t v = LoadBE32(Take(4));
            // Integers that do not fit fail, whereas floats saturate. 0x80000000 throws here
            // instead of wrapping to a negative number.
            if (v > 0x7fffffffu) ThrowOverflow();
            return static_cast<int32_t>(v);
        }
        case 0xd0: {
            ++pos_;
            // The cast to int8_t restores the sign before widening: byte 0x80 becomes -128, not
            // 128.
            return static_cast<int8_t>(*Take(1));
        }
        case 0xd1: {
            ++pos_;
            return static_cast<int16_t>(LoadBE16(Take(2)));
        }
        case 0xd2: {
            ++pos_;
            return static_cast<int32_t>(LoadBE32(Take(4)));
        }
        case 0xca: {
            ++pos_;
            // Widening float to double is exact, so both float widths share the same truncation
            // and limits.
            return SaturateToInt32(std::bit_cast<float>(LoadBE32(Take(4))));
        }
        case 0xcb: {
            ++pos_;
            return SaturateToInt32(std::bit_cast<double>(LoadBE64(Take(8))));
        }
        // uint 64 and int 64 land here even when their value is small, because the form decides
        // and not the number.
        default: ThrowInvalidCode(code);
    }
}

bool MessagePackReader::ReadBool() {
    uint8_t code = PeekCode();
    if (code == 0xc2 || code == 0xc3) {
        ++pos_;
        return code == 0xc3;
    }
    ThrowInvalidCode(code);
}

// Expects the position to be just past the type byte. The length is not compared with the input
// here; the Take that follows does that.
uint32_t MessagePackReader::ReadLength(uint32_t width) {
    switch (width) {
        case 1: return *Take(1);
        case 2: return LoadBE16(Take(2));
        default: return LoadBE32(Take(4));
    }
}

// Nil is consumed and gives no value, while an empty string gives a span of length zero, so
// callers can tell them apart. A code of another type throws before anything is consumed.
std::optional<std::span<const uint8_t>> MessagePackReader::ReadStringSegment() {
    uint8_t code = PeekCode();
    uint32_t length;
    if (code >= 0xa0 && code <= 0xbf) {
        ++pos_;
        length = code & 0x1f;
    } else if (code == 0xd9) {
        ++pos_;
        length = ReadLength(1);
    } else if (code == 0xda) {
        ++pos_;
        length = ReadLength(2);
    } else if (code == 0xdb) {
        ++pos_;
        length = ReadLength(4);
    } else if (code == 0xc0) {
        ++pos_;
        return std::nullopt;
    } else {
        ThrowInvalidCode(code);
    }
    const uint8_t* at = Take(length);
    return std::span<const uint8_t>(at, length);
}

std::optional<std::string> MessagePackReader::ReadString() {
    std::optional<std::span<const uint8_t>> segment = ReadStringSegment();
    if (!segment) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(segment->data()), segment->size());
    // Valid text is copied unchanged, and only text that fails the check goes through the
    // repairing path.
    if (Common::IsValidUtf8(text)) return std::string(text);
    return Common::SanitizeUtf8(text);
}

MessagePackReader::Integer MessagePackReader::ReadInteger() {
    uint8_t code = PeekCode();
    if (code <= 0x7f) {
        ++pos_;
        return {false, code};
    }
    if (code >= 0xe0) {
        ++pos_;
        // The byte is sign-extended to 64 bits before it becomes unsigned, so 0xff yields -1 with
        // all 64 bits set.
        return {true, static_cast<uint64_t>(int64_t{static_cast<int8_t>(code)})};
    }
    // The flag follows the value and not the form: d0 05 is a signed form but gives negative =
    // false with bits 5.
    auto fromSigned = [](int64_t v) { return Integer{v < 0, static_cast<uint64_t>(v)}; };
    switch (code) {
        case 0xcc: ++pos_; return {false, *Take(1)};
        case 0xcd: ++pos_; return {false, LoadBE16(Take(2))};
        case 0xce: ++pos_; return {false, LoadBE32(Take(4))};
        case 0xcf: ++pos_; return {false, LoadBE64(Take(8))};
        case 0xd0: ++pos_; return fromSigned(static_cast<int8_t>(*Take(1)));
        case 0xd1: ++pos_; return fromSigned(static_cast<int16_t>(LoadBE16(Take(2))));
        case 0xd2: ++pos_; return fromSigned(static_cast<int32_t>(LoadBE32(Take(4))));
        case 0xd3: ++pos_; return fromSigned(static_cast<int64_t>(LoadBE64(Take(8))));
        default: ThrowInvalidCode(code);
    }
}

// The flag is stored before the payload is taken, so it means nothing if the read throws. A float
// 32 widens to double without loss.
double MessagePackReader::ReadFloat(bool* isFloat32) {
    uint8_t code = PeekCode();
    if (code == 0xca) {
        ++pos_;
        if (isFloat32) *isFloat32 = true;
        return std::bit_cast<float>(LoadBE32(Take(4)));
    }
    if (code == 0xcb) {
        ++pos_;
        if (isFloat32) *isFloat32 = false;
        return std::bit_cast<double>(LoadBE64(Take(8)));
    }
    ThrowInvalidCode(code);
}

std::span<const uint8_t> MessagePackReader::ReadBinary() {
    uint8_t code = PeekCode();
    uint32_t width;
    switch (code) {
        case 0xc4: width = 1; break;
        case 0xc5: width = 2; break;
        case 0xc6: width = 4; break;
        default: ThrowInvalidCode(code);
    }
    // The type byte is consumed only after the switch has accepted it, so a wrong type leaves the
    // position unchanged.
    ++pos_;
    uint32_t length = ReadLength(width);
    return {Take(length), length};
}

// The five fixed forms imply their length, while the other three carry it in 1, 2 or 4 bytes ahead
// of the type. In both layouts the type byte comes next and is not counted in the length.
MessagePackReader::Extension MessagePackReader::ReadExtension() {
    uint8_t code = PeekCode();
    uint32_t length;
    switch (code) {
        case 0xd4:
            ++pos_;
            length = 1;
            break;
        case 0xd5:
            ++pos_;
            length = 2;
            break;
        case 0xd6:
            ++pos_;
            length = 4;
            break;
        case 0xd7:
            ++pos_;
            length = 8;
            break;
        case 0xd8:
            ++pos_;
            length = 16;
            break;
        case 0xc7:
            ++pos_;
            length = ReadLength(1);
            break;
        case 0xc8:
            ++pos_;
            length = ReadLength(2);
            break;
        case 0xc9:
            ++pos_;
            length = ReadLength(4);
            break;
        default: ThrowInvalidCode(code);
    }
    int8_t type = static_cast<int8_t>(*Take(1));
    return {type, {Take(length), length}};
}

// Starts from the depth already entered, so skipped data shares the limit with the records around
// it. With 60 levels entered, a skipped value may nest four more non-empty levels.
void MessagePackReader::Skip() { SkipAtDepth(depth_); }

void MessagePackReader::SkipAtDepth(int depth) {
    uint8_t code = PeekCode();
    ++pos_;
    uint64_t values = 0;  // nested values that follow
    if (code <= 0x7f || code >= 0xe0) return;
    if (code <= 0x8f) {
        // A map entry is two values, so 0x83 leaves six to skip.
        values = uint64_t{code & 0x0fu} * 2;
    } else if (code <= 0x9f) {
        values = code & 0x0fu;
    } else if (code <= 0xbf) {
        Take(code & 0x1fu);
        return;
    } else {
        switch (code) {
            case 0xc0:
            case 0xc2:
            case 0xc3: return;
            case 0xc1: ThrowInvalidCode(code);
            case 0xc4:
            case 0xd9: Take(ReadLength(1)); return;
            case 0xc5:
            case 0xda: Take(ReadLength(2)); return;
            case 0xc6:
            case 0xdb: Take(ReadLength(4)); return;
            // The extra byte is the extension type. The sum is made in 64 bits because a 32-bit
            // length of 0xffffffff plus one would wrap to zero.
            case 0xc7: Take(uint64_t{ReadLength(1)} + 1); return;
            case 0xc8: Take(uint64_t{ReadLength(2)} + 1); return;
            case 0xc9: Take(uint64_t{ReadLength(4)} + 1); return;
            case 0xcc:
            case 0xd0: Take(1); return;
            case 0xcd:
            case 0xd1: Take(2); return;
            case 0xca:
            case 0xce:
            case 0xd2: Take(4); return;
            case 0xcb:
            case 0xcf:
            case 0xd3: Take(8); return;
            // Fixed extensions skip the type byte plus 1, 2, 4, 8 or 16 payload bytes, hence 2, 3,
            // 5, 9 and 17.
            case 0xd4: Take(2); return;
            case 0xd5: Take(3); return;
            case 0xd6: Take(5); return;
            case 0xd7: Take(9); return;
            case 0xd8: Take(17); return;
            case 0xdc: values = LoadBE16(Take(2)); break;
            case 0xdd: {
                uint32_t n = LoadBE32(Take(4));
                if (n > 0x7fffffffu) ThrowOverflow();
                values = n;
                break;
            }
            case 0xde: values = uint64_t{LoadBE16(Take(2))} * 2; break;
            default: {  // 0xdf
                uint32_t n = LoadBE32(Take(4));
                if (n > 0x7fffffffu) ThrowOverflow();
                values = uint64_t{n} * 2;
                break;
            }
        }
    }
    // An array or a map: its elements, or keys and values, follow.
    if (values > Remaining()) ThrowTruncated();
    // An empty array or map returns before the depth check, so it is accepted even at the deepest
    // level.
    if (values == 0) return;
    // Checked before descending, which also bounds the call stack. The 64th nested array arrives
    // with depth 63 and passes; the 65th arrives with 64 and throws.
    if (depth + 1 > kMaxNestingDepth) ThrowTooDeep();
    for (uint64_t i = 0; i < values; ++i) SkipAtDepth(depth + 1);
}

}  // namespace Taleweave::Records
