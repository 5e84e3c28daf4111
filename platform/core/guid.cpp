/*
 * Turns 16-byte identifiers into hex text and back, and makes new ones from the system's random
 * bytes or a seeded engine. Both sources fill an array and finish in Guid::FromRandomBytes, which
 * alone sets the fixed bits. Bytes are written and parsed in order, high nibble first.
 */
#include "platform/core/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace Taleweave::Platform {
namespace {

constexpr char kHex[] = "0123456789abcdef";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsHyphenPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

std::string Guid::ToString() const {
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 land at characters 8, 13, 18 and 23, the positions
        // Parse demands.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0f];
    }
    return out;
}

std::string Guid::ToCompactString() const {
    std::string out;
    out.reserve(32);
    for (uint8_t b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0f];
    }
    return out;
}

std::optional<Guid> Guid::Parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Guid guid;
    size_t nibble = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int v = HexValue(text[i]);
        if (v < 0) return std::nullopt;
        uint8_t& b = guid.bytes[nibble / 2];
        // For "a7" the first digit stores 0xa0 and the second makes it 0xa7.
        b = static_cast<uint8_t>(nibble % 2 == 0 ? v << 4 : b | v);
        ++nibble;
    }
    return guid;
}

Guid Guid::FromRandomBytes(std::array<uint8_t, 16> bytes) {
    // The low bits stay random: 0xff becomes 0x4f here and 0xbf in byte 8.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
    return Guid{bytes};
}

Guid SystemGuidSource::NewGuid() {
    std::array<uint8_t, 16> bytes{};
    size_t got = 0;
    // getrandom may be interrupted or return fewer bytes than asked, so the loop continues behind
    // those already filled.
    while (got < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no secure random bytes for a GUID");
        }
        got += static_cast<size_t>(n);
    }
    return Guid::FromRandomBytes(bytes);
}

Guid SeededGuidSource::NewGuid() {
    std::array<uint8_t, 16> bytes{};
    // Held over both draws, so concurrent callers cannot split a pair of engine values.
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < bytes.size(); i += 8) {
        const uint64_t v = engine_();
        for (size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    return Guid::FromRandomBytes(bytes);
}

}  // namespace Taleweave::Platform
