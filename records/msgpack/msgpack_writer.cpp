/*
 * Encodes values as MessagePack into a growing buffer. Integers and the headers of strings,
 * binaries, arrays, maps and extensions take the shortest form that holds them, while floats keep
 * the width the caller chose. Each write asks Reserve for the number of bytes it is about to fill
 * and stores them big-endian. Array, map and binary headers only announce a count, so the caller
 * must write exactly that much content next. Sizes are limited by kMaxBufferLength, and exceeding
 * it throws MessagePackError.
 */
#include "records/msgpack/msgpack_writer.h"

#include <bit>
#include <cstring>

#include "records/msgpack/msgpack_error.h"

namespace Taleweave::Records {

namespace {

// The casts keep the low eight bits, so 300 is stored as 01 2c. The caller must have reserved the
// bytes.
void StoreBE16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v >> 8);
    at[1] = static_cast<uint8_t>(v);
}

void StoreBE32(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}

void StoreBE64(uint8_t* at, uint64_t v) {
    StoreBE32(at, static_cast<uint32_t>(v >> 32));
    StoreBE32(at + 4, static_cast<uint32_t>(v));
}

}  // namespace

// Returns the new total length, not the increase, or nothing when the limit forbids it. An empty
// buffer gets exactly what is needed, and a small one jumps to 256. After that the length doubles
// unless more is needed: from 256, a need of 300 gives 512 and a need of 1000 gives 1000.
std::optional<size_t> GrownBufferLength(size_t current, size_t needed) {
    if (needed <= current) return current;
    if (needed > kMaxBufferLength) return std::nullopt;
    if (current == 0) return needed;
    if (needed <= 255) return size_t{256};
    if (current >= kMaxBufferLength) return std::nullopt;
    size_t doubled = current * 2;
    if (doubled > 2147483647u) doubled = kMaxBufferLength;  // twice the length leaves int32 range
    return doubled > needed ? doubled : needed;
}

// The throw comes before the resize, so a refused request leaves the buffer as it was. Resizing
// may move the storage, so a pointer from Reserve must be used up before the next reservation.
void MessagePackWriter::Grow(size_t needed) {
    std::optional<size_t> length = GrownBufferLength(buffer_.size(), needed);
    if (!length) throw MessagePackError("MessagePack write buffer has reached its greatest size");
    buffer_.resize(*length);
}

// Shared by every form made of a code and four bytes: 32-bit integers, float 32 and the 32-bit
// length headers.
void MessagePackWriter::WriteUInt32Form(uint8_t code, uint32_t value) {
    uint8_t* at = Reserve(5);
    at[0] = code;
    StoreBE32(at + 1, value);
}

// Non-negative values use the unsigned forms and negative ones the signed forms. 200 becomes cc
// c8, 300 becomes cd 01 2c, and -33, just past the one-byte range, becomes d0 df.
void MessagePackWriter::WriteInt32(int32_t value) {
    if (value >= 0) {
        uint32_t v = static_cast<uint32_t>(value);
        if (v <= 0x7f) {
            *Reserve(1) = static_cast<uint8_t>(v);
        } else if (v <= 0xff) {
            uint8_t* at = Reserve(2);
            at[0] = 0xcc;
            at[1] = static_cast<uint8_t>(v);
        } else if (v <= 0xffff) {
            uint8_t* at = Reserve(3);
            at[0] = 0xcd;
            StoreBE16(at + 1, static_cast<uint16_t>(v));
        } else {
            WriteUInt32Form(0xce, v);
        }
        return;
    }
    // The low byte of -32 to -1 is 0xe0 to 0xff, which is already the one-byte code, so nothing
    // needs to be added.
    if (value >= -32) {
        *Reserve(1) = static_cast<uint8_t>(value);
    } else if (value >= -128) {
        uint8_t* at = Reserve(2);
        at[0] = 0xd0;
        at[1] = static_cast<uint8_t>(value);
    } else if (value >= -32768) {
        uint8_t* at = Reserve(3);
        at[0] = 0xd1;
        // The unsigned cast keeps the two's-complement bits: -200 is stored as ff 38.
        StoreBE16(at + 1, static_cast<uint16_t>(value));
    } else {
        WriteUInt32Form(0xd2, static_cast<uint32_t>(value));
    }
}

void MessagePackWriter::WriteInt64(int64_t value) {
    // Values in the int32 range take the narrow path, so a small number is encoded the same
    // whichever width the caller used. This matters to ReadInt32, which refuses the 64-bit forms.
    if (value >= INT32_MIN && value <= INT32_MAX) {
        WriteInt32(static_cast<int32_t>(value));
    } else if (value > 0) {
        WriteUInt64(static_cast<uint64_t>(value));
    } else {
        // Only values below INT32_MIN get here, and no shorter signed form holds them.
        uint8_t* at = Reserve(9);
        at[0] = 0xd3;
        StoreBE64(at + 1, static_cast<uint64_t>(value));
    }
}

void MessagePackWriter::WriteUInt64(uint64_t value) {
    if (value <= 0xffffffffu) {
        if (value <= 0x7fffffff) {
            WriteInt32(static_cast<int32_t>(value));
        } else {
            // Values from 2147483648 to 4294967295 do not fit WriteInt32's signed parameter but
            // still fit the five-byte unsigned form.
            WriteUInt32Form(0xce, static_cast<uint32_t>(value));
        }
        return;
    }
    uint8_t* at = Reserve(9);
    at[0] = 0xcf;
    StoreBE64(at + 1, value);
}

// The bits are copied, not converted, so negative zero and NaN patterns are kept.
void MessagePackWriter::WriteFloat32(float value) { WriteUInt32Form(0xca, std::bit_cast<uint32_t>(value)); }

void MessagePackWriter::WriteFloat64(double value) {
    uint8_t* at = Reserve(9);
    at[0] = 0xcb;
    StoreBE64(at + 1, std::bit_cast<uint64_t>(value));
}

// n counts bytes, not characters. The one-byte header has five bits for it, hence the limit of 31.
void MessagePackWriter::WriteStringHeader(uint32_t n) {
    if (n <= 31) {
        *Reserve(1) = static_cast<uint8_t>(0xa0 | n);
    } else if (n <= 0xff) {
        uint8_t* at = Reserve(2);
        at[0] = 0xd9;
        at[1] = static_cast<uint8_t>(n);
    } else if (n <= 0xffff) {
        uint8_t* at = Reserve(3);
        at[0] = 0xda;
        StoreBE16(at + 1, static_cast<uint16_t>(n));
    } else {
        WriteUInt32Form(0xdb, n);
    }
}

void MessagePackWriter::WriteString(std::string_view utf8) {
    // Checked before the length is narrowed to 32 bits for the header. The text itself is not
    // tested for valid UTF-8.
    if (utf8.size() > kMaxBufferLength) throw MessagePackError("MessagePack string is too long");
    size_t n = utf8.size();
    // One reservation for header and bytes keeps short strings cheap.
    if (n <= 31) {
        uint8_t* at = Reserve(1 + n);
        at[0] = static_cast<uint8_t>(0xa0 | n);
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes. The longer path below needs no such test, as n is at least 32 there.
        if (n) std::memcpy(at + 1, utf8.data(), n);
        return;
    }
    WriteStringHeader(static_cast<uint32_t>(n));
    std::memcpy(Reserve(n), utf8.data(), n);
}

// A missing string becomes nil and an empty one becomes a0, the distinction ReadString preserves.
void MessagePackWriter::WriteString(const std::optional<std::string>& utf8) {
    if (utf8) {
        WriteString(std::string_view(*utf8));
    } else {
        WriteNil();
    }
}

// Binary has no one-byte header, so even an empty one takes two bytes, c4 00.
void MessagePackWriter::WriteBinaryHeader(uint32_t n) {
    if (n <= 0xff) {
        uint8_t* at = Reserve(2);
        at[0] = 0xc4;
        at[1] = static_cast<uint8_t>(n);
    } else if (n <= 0xffff) {
        uint8_t* at = Reserve(3);
        at[0] = 0xc5;
        StoreBE16(at + 1, static_cast<uint16_t>(n));
    } else {
        WriteUInt32Form(0xc6, n);
    }
}

void MessagePackWriter::WriteArrayHeader(uint32_t n) {
    if (n <= 15) {
        *Reserve(1) = static_cast<uint8_t>(0x90 | n);
    } else if (n <= 0xffff) {
        uint8_t* at = Reserve(3);
        at[0] = 0xdc;
        StoreBE16(at + 1, static_cast<uint16_t>(n));
    } else {
        WriteUInt32Form(0xdd, n);
    }
}

// n counts pairs, so 2n values must follow, each key directly before its value.
void MessagePackWriter::WriteMapHeader(uint32_t n) {
    if (n <= 15) {
        *Reserve(1) = static_cast<uint8_t>(0x80 | n);
    } else if (n <= 0xffff) {
        uint8_t* at = Reserve(3);
        at[0] = 0xde;
        StoreBE16(at + 1, static_cast<uint16_t>(n));
    } else {
        WriteUInt32Form(0xdf, n);
    }
}

void MessagePackWriter::WriteExtension(int8_t type, std::span<const uint8_t> payload) {
    size_t n = payload.size();
    if (n > kMaxBufferLength) throw MessagePackError("MessagePack extension is too long");
    // Zero stands for no fixed form, which works because none of the codes below is zero. Lengths
    // 1, 2, 4, 8 and 16 have their own code; a length of 3 becomes c7 03 and then the type, and an
    // empty payload takes the same route.
    uint8_t fixCode = 0;
    switch (n) {
        case 1: fixCode = 0xd4; break;
        case 2: fixCode = 0xd5; break;
        case 4: fixCode = 0xd6; break;
        case 8: fixCode = 0xd7; break;
        case 16: fixCode = 0xd8; break;
        default: break;
    }
    if (fixCode) {
        uint8_t* at = Reserve(2);
        at[0] = fixCode;
        at[1] = static_cast<uint8_t>(type);
    } else if (n <= 0xff) {
        uint8_t* at = Reserve(3);
        at[0] = 0xc7;
        at[1] = static_cast<uint8_t>(n);
        at[2] = static_cast<uint8_t>(type);
    } else if (n <= 0xffff) {
        uint8_t* at = Reserve(4);
        at[0] = 0xc8;
        StoreBE16(at + 1, static_cast<uint16_t>(n));
        at[3] = static_cast<uint8_t>(type);
    } else {
        uint8_t* at = Reserve(6);
        at[0] = 0xc9;
        StoreBE32(at + 1, static_cast<uint32_t>(n));
        at[5] = static_cast<uint8_t>(type);
    }
    WriteRaw(payload);
}

// Appends the bytes as they are, with no header, so the caller is responsible for the output still
// being well-formed. The empty case returns early because the span's pointer may be null.
void MessagePackWriter::WriteRaw(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
}

}  // namespace Taleweave::Records
