#include "player/engine/modules/richtext/japanese_line_breaker.h"

#include <algorithm>

#include "platform/text/unicode.h"
#include "player/engine/modules/richtext/utf16.h"

namespace Taleweave::Player::UI {
namespace {

constexpr std::u16string_view kNoStart = u"っ？！。、…：；）°ー〜";

bool IsPunctuation(char16_t c) { return Platform::IsPunctuation(c); }

bool IsSeparatorOrNumber(char16_t c) { return Platform::IsSeparator(c) || Platform::IsNumber(c); }

bool InJapaneseRange(char16_t c) {
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FBF) || (c >= 0xFF00 && c <= 0xFFEF);
}

void RemoveAll(std::u16string& text, char16_t c) { std::erase(text, c); }

}  // namespace

bool JapaneseLineBreaker::CanStartLine(char16_t c) {
    // The second half of a surrogate pair never begins a line: the pair stays whole.
    if (IsLowSurrogate(c)) return false;
    return !IsPunctuation(c) && kNoStart.find(c) == std::u16string_view::npos;
}

bool JapaneseLineBreaker::IsJapaneseText(std::u16string_view text) {
    std::int64_t japanese = 0;
    std::int64_t other = 0;
    for (const char16_t c : text) {
        if (c < 0x21 || c == kZeroWidthSpace || IsSeparatorOrNumber(c) || IsPunctuation(c)) continue;
        if (InJapaneseRange(c)) {
            ++japanese;
        } else {
            ++other;
        }
    }
    return other < 2 * japanese;
}

bool JapaneseLineBreaker::IsJapaneseText(std::string_view text) { return IsJapaneseText(ToUtf16(text)); }

std::u16string JapaneseLineBreaker::BreakLines(std::u16string text, std::int32_t charsPerLine) {
    if (charsPerLine < 1 || text.empty()) return text;
    RemoveAll(text, kZeroWidthSpace);
    std::u16string ellipsized;
    ellipsized.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, u"...") == 0) {
            ellipsized += u'…';
            i += 2;
        } else {
            ellipsized += text[i];
        }
    }
    text = std::move(ellipsized);
    RemoveAll(text, u'\r');
    RemoveAll(text, u'\n');

    // The lines are copied out one after another: the text after a break is never moved.
    const auto n = static_cast<std::size_t>(charsPerLine);
    std::u16string broken;
    broken.reserve(text.size() + text.size() / n + 1);
    std::size_t start = 0;  // the first character of the line being placed
    while (start + n < text.size()) {
        std::size_t i = n;
        while (!CanStartLine(text[start + i]) && i >= 1) {
            --i;
            if (i == 0) break;
        }
        // A line keeps at least half its width; a search that found nothing (i = 0) breaks at
        // the full width too, which also keeps a width of 1 from breaking before the same
        // character for ever.
        std::size_t at = (i == 0 || i < n / 2) ? start + n : start + i;
        if (IsLowSurrogate(text[at]) && IsHighSurrogate(text[at - 1])) {
            at = at - 1 > start ? at - 1 : at + 1;
        }
        if (at >= text.size()) break;
        broken.append(text, start, at - start);
        broken += u'\n';
        start = at;
    }
    broken.append(text, start);
    return broken;
}

std::string JapaneseLineBreaker::BreakLines(std::string_view text, std::int32_t charsPerLine) {
    if (charsPerLine < 1 || text.empty()) return std::string(text);
    return ToUtf8(BreakLines(ToUtf16(text), charsPerLine));
}

std::u16string TextSpaces::ToNoBreakSpaces(std::u16string text) {
    std::replace(text.begin(), text.end(), u' ', u'\u00A0');
    return text;
}

std::string TextSpaces::ToNoBreakSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (const char c : text) {
        if (c == ' ') {
            out += "\xC2\xA0";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace Taleweave::Player::UI
