#include "player/engine/modules/richtext/rich_text.h"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>
#include <vector>

#include "common/testing/allocation_counter.h"
#include "platform/core/log.h"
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
        RevealCase{"<color=#ff0000>red</color>!", 4, "red!", 2, "<color=#ff0000>re</color>" + kHide + "d!" + kEnd},
        // An open tag b does not match a close tag bold.
        RevealCase{"<b>x</bold>y", 2, "xy", 1, "<b>x</bold>" + kHide + "y" + kEnd},
        // A further "<" inside a tag belongs to it; nothing is emitted twice.
        RevealCase{"<<b>x</b>", 1, "x", 1, "<<b>x</b>"}, RevealCase{"<<b>xy", 2, "xy", 1, "<<b>x" + kHide + "y" + kEnd},
        // Positions count UTF-16 units: あ is one unit, the emoji two.
        RevealCase{"あ<b>い</b>", 2, "あい", 1, "あ" + kHide + "い" + kEnd}));

TEST(RichText, RevealNeverSplitsASurrogatePair) {
    // a, U+1F600 (two units), b: four visible units.
    RichText text(
        "a\xF0\x9F\x98\x80"
        "b");
    ASSERT_EQ(text.VisibleLength(), 4);
    EXPECT_EQ(text.Reveal(1), "a" + kHide +
                                  "\xF0\x9F\x98\x80"
                                  "b" +
                                  kEnd);
    // Count 2 falls between the halves: the pair is held back whole.
    EXPECT_EQ(text.Reveal(2), "a" + kHide +
                                  "\xF0\x9F\x98\x80"
                                  "b" +
                                  kEnd);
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

// The reveal as every part builds it from the start (what Reveal answered before it kept
// its text between calls).
std::u16string RebuiltReveal(const RichText& text, const std::u16string& source, std::int32_t count) {
    if (count < 1) return {};
    if (count >= text.VisibleLength() || text.Parts().empty()) return source;
    std::u16string out;
    for (const auto& part : text.Parts()) part->AppendVisible(out, count);
    out += RichText::kHiddenOpen;
    for (const auto& part : text.Parts()) part->AppendHidden(out, count);
    out += RichText::kHiddenClose;
    return out;
}

TEST(RichText, KeptRevealsMatchTheRebuiltOnesInAnyOrderOfCounts) {
    const char16_t high = 0xD83D, low = 0xDE00;
    const std::u16string lone = {u'a', high, u'<', u'b', u'>', low, u'c', u'<', u'/', u'b', u'>', high};
    std::u16string periodic;
    for (int i = 0; i < 40; ++i) periodic += (i % 3 == 0 ? u"<b>ab</b>" : i % 3 == 1 ? u"<i>cd" : u"ef</i>\U0001F600");
    const std::vector<std::u16string> sources = {
        u"<b>Hello</b> world",
        u"<b>a<b>b</b>c</b>d",          // nested, one name
        u"<b>x<i>y</b>z</i>w",          // crossing names
        u"Hello</b> and </i>more",      // close tags never opened
        u"<b>never closed <i>twice",    // open tags never closed
        u"ab<i></i><b></b>cd<u>e</u>",  // empty pairs between runs
        u"<color=#ff0000>\u3042\u3044</color><size=20>\u3046</size>",
        u"<b><i><u>deep</u></i></b>",               // tags only at the ends
        u"\U0001F600<b>\U0001F601</b>\U0001F602x",  // pairs at run edges
        u"a < b > c <<b>d</b> x<y",                 // no tags, a "<" in a tag, a lone "<"
        u"<>x</>y</b>",
        lone,  // halves without their other half
        periodic,
    };
    for (const std::u16string& source : sources) {
        SCOPED_TRACE(ToUtf8(source));
        RichText text(source);
        const std::string narrowSource = ToUtf8(source);
        RichText narrow(narrowSource);
        const std::int32_t n = text.VisibleLength();
        std::vector<std::int32_t> counts;
        for (std::int32_t c = -1; c <= n + 1; ++c) counts.push_back(c);  // typing forward
        for (std::int32_t c = n; c >= 0; --c) counts.push_back(c);       // and back
        std::uint32_t state = 12345;
        for (int k = 0; k < 200; ++k) {  // and anywhere
            state = state * 1664525u + 1013904223u;
            counts.push_back(static_cast<std::int32_t>(state >> 8) % (n + 2));
        }
        for (std::int32_t c = 1; c < n; c += 3) counts.push_back(c);  // forward in leaps
        for (std::int32_t count : counts) {
            const std::u16string expected = RebuiltReveal(text, source, count);
            ASSERT_EQ(text.Reveal16(count), expected) << count;
            ASSERT_EQ(text.Reveal(count), ToUtf8(expected)) << count;
            ASSERT_EQ(narrow.Reveal(count), ToUtf8(RebuiltReveal(narrow, ToUtf16(narrowSource), count))) << count;
        }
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

// Whatever allocation of parsing, the plain text or a reveal fails, the failure is not silent:
// it leaves the call as std::bad_alloc, or the text is still shown and one warning says what
// could not be done. Each of the three fallbacks is reached.
TEST(RichText, AnAllocationThatFailsIsNeverSilent) {
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger logger(sink);
    const Platform::ProcessLogBinding binding(logger);
    std::set<std::string> fallbacks;
    for (long nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        sink->Clear();
        bool escaped = false;
        Common::Testing::FailAllocation(nth);
        try {
            RichText text("<b>A lantern</b> for each <i>wish</i> made under the festival sky");
            (void)text.PlainText();
            for (std::int32_t count = 1; count < 60; count += 7) (void)text.Reveal(count);
        } catch (const std::bad_alloc&) {
            escaped = true;
        }
        const bool failed = Common::Testing::AllocationFailed();
        Common::Testing::FailAllocation(0);
        if (!failed) break;  // past the last allocation of the run
        const auto entries = sink->Entries();
        if (escaped) {
            EXPECT_EQ(entries.size(), 0u);
            continue;
        }
        ASSERT_EQ(entries.size(), 1u) << "the failed allocation went unsaid";
        EXPECT_EQ(entries[0].level, Platform::LogLevel::Warning);
        const std::string& line = entries[0].text;
        EXPECT_NE(line.find("(std::bad_alloc)"), std::string::npos) << line;
        fallbacks.insert(line.substr(0, line.find_first_of("0123456789")));
    }
    EXPECT_EQ(fallbacks, (std::set<std::string>{"RichText: a text of ", "RichText: the first ",
                                                "RichText: the plain text of a text of "}));
}

}  // namespace
}  // namespace Taleweave::Player
