#include "player/engine/modules/richtext/utf16.h"

#include <gtest/gtest.h>

namespace Taleweave::Player {
namespace {

TEST(Utf16, RoundTripsBmpAndAstralText) {
    const std::string text = "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80";  // a, é, あ, U+1F600
    const std::u16string wide = ToUtf16(text);
    ASSERT_EQ(wide.size(), 5u);
    EXPECT_EQ(wide[2], u'\u3042');
    EXPECT_TRUE(IsHighSurrogate(wide[3]));
    EXPECT_TRUE(IsLowSurrogate(wide[4]));
    EXPECT_EQ(ToUtf8(wide), text);
    EXPECT_EQ(Utf16Length(text), 5);
    EXPECT_EQ(Utf16Length(""), 0);
}

TEST(Utf16, IllFormedInputBecomesReplacementCharacters) {
    EXPECT_EQ(ToUtf16("a\xFF"
                      "b"),
              u"a\uFFFDb");
    EXPECT_EQ(ToUtf16("\xE3\x81"), u"\uFFFD");
    const std::u16string lone = {u'x', static_cast<char16_t>(0xD800)};
    EXPECT_EQ(ToUtf8(lone), "x\xEF\xBF\xBD");
}

TEST(Utf16, AppendingGivesWhatConvertingGives) {
    const char16_t high = 0xD83D, low = 0xDE00;
    const std::u16string cases[] = {
        u"",
        u"plain",
        u"\u00e9\u3042\uffff\U0001F600",
        {high, low},                   // a pair
        {low, high},                   // the halves the wrong way round
        {u'a', high},                  // a high half at the end
        {low, u'a', high, u'b', low},  // lone halves between letters
        {high, high, low},             // a lone high half before a pair
    };
    for (const std::u16string& text : cases) {
        std::string appended = "x";
        AppendUtf8(appended, text);
        EXPECT_EQ(appended, "x" + ToUtf8(text));
    }
}

}  // namespace
}  // namespace Taleweave::Player
