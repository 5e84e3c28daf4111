#include "common/utf8.h"

#include <cstdint>
#include <cstring>

namespace Taleweave::Common {
namespace {

// Length of the well-formed sequence starting at `i`, or the length of the maximal
// ill-formed subpart (at least 1) negated.
int SequenceAt(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    if (b0 < 0x80) return 1;
    int need = 0;
    std::uint8_t lo = 0x80;
    std::uint8_t hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    int got = 0;
    for (int k = 1; k <= need; ++k) {
        if (i + static_cast<std::size_t>(k) >= s.size()) return -(got + 1);
        const auto b = static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]);
        const std::uint8_t l = (k == 1) ? lo : 0x80;
        const std::uint8_t h = (k == 1) ? hi : 0xBF;
        if (b < l || b > h) return -(got + 1);
        ++got;
    }
    return need + 1;
}

// Index of the first non-ASCII byte at or after `i`, eight bytes at a time (hot for decoders).
std::size_t SkipAscii(std::string_view s, std::size_t i) {
    while (i + 8 <= s.size()) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if (word & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < s.size() && static_cast<std::uint8_t>(s[i]) < 0x80) ++i;
    return i;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = SkipAscii(text, 0); i < text.size(); i = SkipAscii(text, i)) {
        const int n = SequenceAt(text, i);
        if (n < 0) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t end = SkipAscii(text, i); end > i) {
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        const int n = SequenceAt(text, i);
        if (n > 0) {
            out.append(text.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
        } else {
            out.append("\xEF\xBF\xBD");
            i += static_cast<std::size_t>(-n);
        }
    }
    return out;
}

std::size_t CountCodePoints(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const int n = SequenceAt(text, i);
        i += static_cast<std::size_t>(n > 0 ? n : -n);
    }
    return count;
}

std::string_view TakeCodePoints(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t taken = 0; i < text.size() && taken < count; ++taken) {
        const int n = SequenceAt(text, i);
        i += static_cast<std::size_t>(n > 0 ? n : -n);
    }
    return text.substr(0, i);
}

}  // namespace Taleweave::Common
