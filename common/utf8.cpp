/*
 * Checks, repairs, measures and writes UTF-8, and turns resource bytes of several encodings into
 * it. SequenceAt alone judges a sequence, and the checking, repairing, counting and cutting
 * functions all step through text by its result, so they agree on where characters and damaged
 * stretches end. DecodeResourceText picks an encoding from the leading bytes; its UTF-16 and
 * UTF-32 readers build their output with AppendUtf8, while UTF-8 goes through SanitizeUtf8.
 */
#include "common/utf8.h"

#include <algorithm>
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
        // Only the second byte has narrowed limits. After E0 and F0 they keep out encodings longer
        // than needed, after ED the surrogates, and after F4 values above 10FFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    // Counts the good bytes after the lead, so that a failure covers just those and the lead: E2
    // 82 41 gives -2, leaving 41 to be read on its own, and E2 82 at the end of the text gives -2
    // too.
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
        // memcpy reads the word at any alignment. The mask tests the top bit of all eight bytes at
        // once, which works in either byte order; the byte loop below then finds the exact place.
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

// A damaged stretch counts as one, matching the single mark SanitizeUtf8 puts in its place.
std::size_t CountCodePoints(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const int n = SequenceAt(text, i);
        i += static_cast<std::size_t>(n > 0 ? n : -n);
    }
    return count;
}

// Returns a view into `text`, valid only as long as that storage. The cut falls on a sequence
// boundary, and a count beyond the text gives all of it.
std::string_view TakeCodePoints(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t taken = 0; i < text.size() && taken < count; ++taken) {
        const int n = SequenceAt(text, i);
        i += static_cast<std::size_t>(n > 0 ? n : -n);
    }
    return text.substr(0, i);
}

void AppendUtf8(std::string& out, char32_t c) {
    // Surrogates and values above 10FFFF have no UTF-8 form. Utf16 relies on this for unpaired
    // halves and Utf32Le for out-of-range values.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

namespace {

std::string Utf16(const std::uint8_t* p, std::size_t n, bool bigEndian) {
    std::string out;
    std::size_t i = 0;
    auto unit = [&](std::size_t at) -> char32_t {
        return bigEndian ? static_cast<char32_t>((p[at] << 8) | p[at + 1])
                         : static_cast<char32_t>((p[at + 1] << 8) | p[at]);
    };
    for (; i + 1 < n; i += 2) {
        const char32_t u = unit(i);
        // The second unit is read only if all of it lies within `n`. In hex, D83D DE00 gives 10000
        // + (3D << 10) + 200 = 1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, u);
    }
    if (i < n) AppendUtf8(out, 0xFFFD);  // an odd byte left over
    return out;
}

std::string Utf32Le(const std::uint8_t* p, std::size_t n) {
    std::string out;
    std::size_t i = 0;
    for (; i + 3 < n; i += 4) {
        AppendUtf8(out, static_cast<char32_t>(p[i]) | (static_cast<char32_t>(p[i + 1]) << 8) |
                            (static_cast<char32_t>(p[i + 2]) << 16) | (static_cast<char32_t>(p[i + 3]) << 24));
    }
    if (i < n) AppendUtf8(out, 0xFFFD);
    return out;
}

std::string Utf8(const std::uint8_t* p, std::size_t n) {
    return SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(p), n));
}

}  // namespace

std::optional<std::string> DecodeResourceText(const std::uint8_t* data, std::size_t size) {
    if (!data) return std::nullopt;
    const std::size_t length = size;
    std::size_t count = length;
    while (count > 0 && data[count - 1] == 0) --count;
    // Empty input and input of zeros only give an empty string; only a null pointer gives no
    // value.
    if (count == 0) return std::string();
    // Units of UTF-16 and UTF-32 can end in zero bytes that the trim above took; they are read
    // back up to the whole unit.
    auto whole = [&](std::size_t unit) { return std::min(length, (count + unit - 1) / unit * unit); };
    if (count >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) return Utf8(data + 3, count - 3);
    if (count >= 2 && data[0] == 0xFE && data[1] == 0xFF) return Utf16(data + 2, whole(2) - 2, true);
    if (data[0] == 0xEF || data[0] == 0xFE || data[0] == 0xFF) {
        // A byte-order-mark test over what is left (the marks above need more bytes than there are).
        if (whole(4) >= 4 && data[0] == 0xFF && data[1] == 0xFE && data[2] == 0 && data[3] == 0) {
            // Tested before the two-byte mark FF FE, with which this one begins; the other way
            // round, UTF-32 text would be read as UTF-16.
            return Utf32Le(data + 4, whole(4) - 4);
        }
        if (count >= 2 && data[0] == 0xFF && data[1] == 0xFE) return Utf16(data + 2, whole(2) - 2, false);
    }
    return Utf8(data, count);
}

}  // namespace Taleweave::Common
