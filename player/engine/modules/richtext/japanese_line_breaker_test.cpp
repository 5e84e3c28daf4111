#include "player/engine/modules/richtext/japanese_line_breaker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player/engine/modules/richtext/utf16.h"

namespace Taleweave::Player::UI {
namespace {

struct BreakCase {
    std::string text;
    std::int32_t width;
    std::string broken;
};

class BreakLinesTable : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakLinesTable, Breaks) {
    const BreakCase& c = GetParam();
    EXPECT_EQ(JapaneseLineBreaker::BreakLines(c.text, c.width), c.broken);
}

INSTANTIATE_TEST_SUITE_P(Examples, BreakLinesTable,
                         ::testing::Values(BreakCase{"あいうえおかきくけこ", 4, "あいうえ\nおかきく\nけこ"},
                                           BreakCase{"あいう。えおか", 3, "あい\nう。え\nおか"},
                                           BreakCase{"あいうえ、。おか", 4, "あいう\nえ、。お\nか"},
                                           BreakCase{"あ。。。。い", 4, "あ。。。\n。い"},
                                           BreakCase{"こんにちは...元気？", 4, "こんにち\nは…元\n気？"},
                                           BreakCase{"ab\r\ncdefgh", 3, "abc\ndef\ngh"},
                                           BreakCase{"あいうえおかき", 7, "あいうえおかき"},
                                           BreakCase{"あいう", 0, "あいう"}, BreakCase{"", 4, ""},
                                           BreakCase{"a\xE2\x80\x8B"
                                                     "bcd",
                                                     2, "ab\ncd"}));

TEST(JapaneseLineBreaker, NeverBreaksInsideASurrogatePair) {
    // あ, U+20BB7 (a pair), い, う: a width of 2 units would cut the pair after あ and its
    // first half.
    const std::string text = "あ\xF0\xA0\xAE\xB7いう";
    const std::string broken = JapaneseLineBreaker::BreakLines(text, 2);
    EXPECT_EQ(broken.find("\xEF\xBF\xBD"), std::string::npos);
    std::string joined = broken;
    std::erase(joined, '\n');
    EXPECT_EQ(joined, text);
}

TEST(JapaneseLineBreaker, WidthOneEnds) {
    // A width of one with no-start characters would otherwise break before the same
    // character for ever.
    EXPECT_EQ(JapaneseLineBreaker::BreakLines("あ。い", 1), "あ\n。\nい");
}

std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(JapaneseLineBreaker, ShortLinesAndReplacements) {
    // Exactly n characters, or fewer, get no break; four full stops are an ellipsis and one
    // full stop; every character up to n a no-start one keeps the full width.
    EXPECT_EQ(JapaneseLineBreaker::BreakLines("あいうえ", 4), "あいうえ");
    EXPECT_EQ(JapaneseLineBreaker::BreakLines("あ\nい", 4), "あい");
    EXPECT_EQ(JapaneseLineBreaker::BreakLines("あ....", 18), "あ….");
    EXPECT_EQ(JapaneseLineBreaker::BreakLines("。。。。。い", 4), "。。。。\n。い");
}

TEST(JapaneseLineBreaker, LinesKeepAtLeastHalfTheirWidth) {
    // With 18 per line a search ending below 9 gives a full line; at 9 the line is shortened.
    const std::string full = Repeat("あ", 9) + Repeat("。", 10) + "い";
    EXPECT_EQ(JapaneseLineBreaker::BreakLines(full, 18), Repeat("あ", 9) + Repeat("。", 9) + "\n。い");
    const std::string shortened = Repeat("あ", 10) + Repeat("。", 9) + "い";
    EXPECT_EQ(JapaneseLineBreaker::BreakLines(shortened, 18), Repeat("あ", 9) + "\nあ" + Repeat("。", 9) + "い");
    // With 16 the limit is 8.
    const std::string full16 = Repeat("あ", 8) + Repeat("。", 9) + "い";
    EXPECT_EQ(JapaneseLineBreaker::BreakLines(full16, 16), Repeat("あ", 8) + Repeat("。", 8) + "\n。い");
    const std::string shortened16 = Repeat("あ", 9) + Repeat("。", 8) + "い";
    EXPECT_EQ(JapaneseLineBreaker::BreakLines(shortened16, 16), Repeat("あ", 8) + "\nあ" + Repeat("。", 8) + "い");
}

// The breaking as it was first written: a line feed inserted into the text at each break.
std::u16string InsertedBreaks(std::u16string text, std::int32_t charsPerLine) {
    if (charsPerLine < 1 || text.empty()) return text;
    std::erase(text, JapaneseLineBreaker::kZeroWidthSpace);
    std::u16string ellipsized;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, u"...") == 0) {
            ellipsized += u'\u2026';
            i += 2;
        } else {
            ellipsized += text[i];
        }
    }
    text = std::move(ellipsized);
    std::erase(text, u'\r');
    std::erase(text, u'\n');
    const auto n = static_cast<std::size_t>(charsPerLine);
    std::size_t start = 0;
    while (start + n < text.size()) {
        std::size_t i = n;
        while (!JapaneseLineBreaker::CanStartLine(text[start + i]) && i >= 1) {
            --i;
            if (i == 0) break;
        }
        std::size_t at = (i == 0 || i < n / 2) ? start + n : start + i;
        if (IsLowSurrogate(text[at]) && IsHighSurrogate(text[at - 1])) at = at - 1 > start ? at - 1 : at + 1;
        if (at >= text.size()) break;
        text.insert(at, 1, u'\n');
        start = at + 1;
    }
    return text;
}

TEST(JapaneseLineBreaker, BreaksAsInsertingEachBreakDid) {
    // Kana, kanji, the no-start characters, punctuation, Latin, digits, spaces, a surrogate
    // pair, full stops (ellipses), line breaks and zero-width spaces, mixed at random.
    const std::vector<std::u16string> alphabet = {u"\u3042", u"\u6F22",     u"\u3063", u"\uFF1F", u"\uFF01", u"\u3002",
                                                  u"\u3001", u"\u2026",     u"\uFF1A", u"\uFF1B", u"\uFF09", u"\u00B0",
                                                  u"\u30FC", u"\u301C",     u"(",      u",",      u"a",      u"7",
                                                  u" ",      u"\U00020BB7", u".",      u"\r",     u"\n",     u"\u200B"};
    std::uint32_t state = 2024;
    for (int sample = 0; sample < 300; ++sample) {
        std::u16string text;
        state = state * 1664525u + 1013904223u;
        const std::size_t length = (state >> 8) % 120;
        for (std::size_t k = 0; k < length; ++k) {
            state = state * 1664525u + 1013904223u;
            text += alphabet[(state >> 8) % alphabet.size()];
        }
        for (std::int32_t width : {1, 2, 3, 4, 7, 16, 18}) {
            ASSERT_EQ(JapaneseLineBreaker::BreakLines(text, width), InsertedBreaks(text, width))
                << ToUtf8(text) << " / " << width;
        }
    }
}

TEST(TextSpaces, MakesEverySpaceNoBreak) {
    EXPECT_EQ(TextSpaces::ToNoBreakSpaces("Mr. Green  Tea"), "Mr.\u00A0Green\u00A0\u00A0Tea");
    EXPECT_EQ(TextSpaces::ToNoBreakSpaces(u"a b\tc"), u"a\u00A0b\tc");
    EXPECT_EQ(TextSpaces::ToNoBreakSpaces(""), "");
}

TEST(JapaneseLineBreaker, IsJapaneseText) {
    EXPECT_TRUE(JapaneseLineBreaker::IsJapaneseText("こんにちは"));
    EXPECT_TRUE(JapaneseLineBreaker::IsJapaneseText("ABCあい"));
    EXPECT_FALSE(JapaneseLineBreaker::IsJapaneseText("Hello 世界"));
    EXPECT_FALSE(JapaneseLineBreaker::IsJapaneseText("あいabcd"));
    EXPECT_TRUE(JapaneseLineBreaker::IsJapaneseText("12345あ"));
    EXPECT_FALSE(JapaneseLineBreaker::IsJapaneseText("！？。"));
    EXPECT_FALSE(JapaneseLineBreaker::IsJapaneseText(""));
    // Full-width digits are numbers, not counted.
    EXPECT_FALSE(JapaneseLineBreaker::IsJapaneseText("１２３"));
}

}  // namespace
}  // namespace Taleweave::Player::UI
