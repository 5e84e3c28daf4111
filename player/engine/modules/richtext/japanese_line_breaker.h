#pragma once
// JapaneseLineBreaker: places the line breaks of plain Japanese text laid out in fixed-width
// lines (a line never starts with punctuation or one of "っ？！。、…：；）°ー〜" unless it would
// get too short), and tells whether a text counts as Japanese. Counts UTF-16 code units.
// Kept below the user interface because the story's backlog wraps its lines with it too.

#include <cstdint>
#include <string>
#include <string_view>

namespace Taleweave::Player::UI {

class JapaneseLineBreaker {
public:
    static constexpr char16_t kZeroWidthSpace = u'\u200B';

    // True when more than a third of the counted characters (not controls, spaces, U+200B,
    // separators, numbers or punctuation) lie in the Japanese ranges; false for empty text.
    static bool IsJapaneseText(std::string_view text);
    static bool IsJapaneseText(std::u16string_view text);

    // The text without its own line breaks, zero-width spaces and "..." (made "…"), broken
    // into lines of at most `charsPerLine` units; unchanged for a width below 1 or empty text.
    // A break never falls between the halves of a surrogate pair.
    static std::string BreakLines(std::string_view text, std::int32_t charsPerLine);
    static std::u16string BreakLines(std::u16string text, std::int32_t charsPerLine);

    // False for punctuation and the characters that may not begin a line.
    static bool CanStartLine(char16_t c);
};

// Makes a text control keep a text's words together: every space (U+0020) becomes a no-break
// space (U+00A0); nothing else changes.
class TextSpaces {
public:
    static std::string ToNoBreakSpaces(std::string_view text);
    static std::u16string ToNoBreakSpaces(std::u16string text);
};

}  // namespace Taleweave::Player::UI
