#include "player/engine/modules/richtext/rich_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/engine/modules/richtext/utf16.h"

namespace Taleweave::Player {
namespace {

const std::string kHide = "<color=#00000000>";
const std::string kEnd = "</color>";

struct RevealCase {
    std::string source;
    std::int32_t visibleLength;
    std::string plain;
    std::int32_t count;
    std::string revealed;
};

class RichTextReveal : public ::testing::TestWithParam<RevealCase> {};

TEST_P(RichTextReveal, ParsesAndReveals) {
    const RevealCase& c = GetParam();
    RichText text(c.source);
    EXPECT_EQ(text.VisibleLength(), c.visibleLength);
    EXPECT_EQ(text.PlainText(), c.plain);
    EXPECT_EQ(text.Reveal(c.count), c.revealed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RichTextReveal,
    ::testing::Values(
        // The worked example: tags balanced, the tail transparent and without tags.
        RevealCase{"<b>Hello</b> world", 11, "Hello world", 3, "<b>Hel</b>" + kHide + "lo world" + kEnd},
        RevealCase{"", 0, "", 0, ""}, RevealCase{"", 0, "", 5, ""},
        // Only tags: nothing visible, the source comes back whole.
        RevealCase{"<b></b>", 0, "", 1, "<b></b>"},
        // Whitespace between the brackets: no tag.
        RevealCase{"a < b > c", 9, "a < b > c", 2, "a " + kHide + "< b > c" + kEnd},
        // A "<" without ">" after it is text.
        RevealCase{"x<y", 3, "x<y", 1, "x" + kHide + "<y" + kEnd},
        // Tag names outside any vocabulary are tags.
        RevealCase{"<wave>hi</wave>", 2, "hi", 1, "<wave>h</wave>" + kHide + "i" + kEnd},
        // An unmatched close tag is emitted in every reveal.
        RevealCase{"Hello</b>", 5, "Hello", 1, "H</b>" + kHide + "ello" + kEnd},
        RevealCase{"Hello</b>", 5, "Hello", 4, "Hell</b>" + kHide + "o" + kEnd},
        // Nested tags of one name pair innermost first.
        RevealCase{"<b>a<b>b</b>c</b>", 3, "abc", 2, "<b>a<b>b</b></b>" + kHide + "c" + kEnd},
        // An open tag appears once the first character after it is shown.
        RevealCase{"ab<i>cd</i>", 4, "abcd", 2, "ab" + kHide + "cd" + kEnd},
        RevealCase{"ab<i>cd</i>", 4, "abcd", 3, "ab<i>c</i>" + kHide + "d" + kEnd},
        // Empty brackets are an open tag that matches "</>".
        RevealCase{"<>x</>y", 2, "xy", 1, "<>x</>" + kHide + "y" + kEnd},
        // Line breaks and spaces are visible.
        RevealCase{"a\nb c", 5, "a\nb c", 3, "a\nb" + kHide + " c" + kEnd},
        // A count of VisibleLength gives the source itself.
        RevealCase{"<b>Hello</b> world", 11, "Hello world", 11, "<b>Hello</b> world"},
        RevealCase{"<b>Hello</b>", 5, "Hello", 0, ""},
        // Colour tag with a value matches its plain close tag.
        RevealCase{"<color=#ff0000>red</color>!", 4, "red!", 2,
                   "<color=#ff0000>re</color>" + kHide + "d!" + kEnd},
        // An open tag b does not match a close tag bold.
        RevealCase{"<b>x</bold>y", 2, "xy", 1, "<b>x</bold>" + kHide + "y" + kEnd},
        // A further "<" inside a tag belongs to it; nothing is emitted twice.
        RevealCase{"<<b>x</b>", 1, "x", 1, "<<b>x</b>"},
        RevealCase{"<<b>xy", 2, "xy", 1, "<<b>x" + kHide + "y" + kEnd},
        // Positions count UTF-16 units: あ is one unit, the emoji two.
        RevealCase{"あ<b>い</b>", 2, "あい", 1, "あ" + kHide + "い" + kEnd}));

TEST(RichText, RevealNeverSplitsASurrogatePair) {
    // a, U+1F600 (two units), b: four visible units.
    RichText text("a\xF0\x9F\x98\x80" "b");
    ASSERT_EQ(text.VisibleLength(), 4);
    EXPECT_EQ(text.Reveal(1), "a" + kHide + "\xF0\x9F\x98\x80" "b" + kEnd);
    // Count 2 falls between the halves: the pair is held back whole.
    EXPECT_EQ(text.Reveal(2), "a" + kHide + "\xF0\x9F\x98\x80" "b" + kEnd);
    EXPECT_EQ(text.Reveal(3), "a\xF0\x9F\x98\x80" + kHide + "b" + kEnd);
    // No replacement character appears at any count.
    for (std::int32_t n = 0; n <= 4; ++n) {
        EXPECT_EQ(text.Reveal(n).find("\xEF\xBF\xBD"), std::string::npos) << n;
    }
}

TEST(RichText, RevealKeepsEveryCharacterOnceAtEveryCount) {
    const std::string source = "<b>Hi</b> <color=#fff>there</color>, <i>x<y</i> \xF0\x9F\x98\x80!";
    RichText text(source);
    const std::u16string plain = text.PlainText16();
    for (std::int32_t n = 1; n < text.VisibleLength(); ++n) {
        const std::u16string shown = text.Reveal16(n);
        RichText again(shown);
        // Shown and hidden characters together are the plain text once (the two colour tags
        // added around the tail carry no visible characters).
        EXPECT_EQ(again.PlainText16(), plain) << n;
    }
}

TEST(RichText, PartsAndTagMatching) {
    RichText text("<color=#00000000>a</color><b>b</bold>");
    const auto& parts = text.Parts();
    ASSERT_EQ(parts.size(), 6u);
    const auto* open = dynamic_cast<const RichText::OpenTag*>(parts[0].get());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->nameLength, 5);
    const auto* close = dynamic_cast<const RichText::CloseTag*>(parts[2].get());
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->IsMatched());
    EXPECT_EQ(close->position, 0);
    const auto* bold = dynamic_cast<const RichText::CloseTag*>(parts[5].get());
    ASSERT_NE(bold, nullptr);
    EXPECT_FALSE(bold->IsMatched());
    EXPECT_EQ(bold->position, -1);
}

TEST(RichText, Utf16ConstructorGivesTheSameResult) {
    RichText narrow("<b>Hello</b> world");
    RichText wide(std::u16string(u"<b>Hello</b> world"));
    EXPECT_EQ(narrow.Reveal(3), wide.Reveal(3));
    EXPECT_EQ(wide.Reveal16(11), u"<b>Hello</b> world");
}

}  // namespace
}  // namespace Taleweave::Player
