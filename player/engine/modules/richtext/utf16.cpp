/*
 * Converts between UTF-8 and UTF-16, handing whole texts to the platform library and encoding here
 * only when appending to a string that already has content. The appending loop has to give the
 * same bytes as ToUtf8, replacement characters included.
 */
#include "player/engine/modules/richtext/utf16.h"

#include <limits>

#include "platform/text/unicode.h"

namespace Taleweave::Player {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool Fits(std::size_t size) { return size <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()); }

}  // namespace

std::u16string ToUtf16(std::string_view utf8) { return Platform::Utf8ToUtf16(utf8); }

std::string ToUtf8(std::u16string_view utf16) { return Platform::Utf16ToUtf8(utf16); }

void AppendUtf8(std::string& out, std::u16string_view utf16) {
    // Beyond 2147483647 units nothing is appended and `out` stays as it was.
    if (!Fits(utf16.size())) return;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // The bounds check comes before the look at the next unit, so a high half at the very end
        // falls through to the replacement.
        if (IsHighSurrogate(utf16[i]) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            // For D83D DE00: 0x3D << 10 is 0xF400, plus 0x200 and 0x10000 gives 0x1F600, written
            // below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;  // a surrogate without its other half
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

std::int32_t Utf16Length(std::string_view utf8) { return Platform::Utf16LengthOfUtf8(utf8); }

}  // namespace Taleweave::Player
