// Text layout with the fake metric (narrow characters half the size wide, wide ones the whole
// size, lines one size high), and the real font chain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/font_chain.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_generator.h"
#include "platform/ui/ui_world.h"

namespace Taleweave::Platform::UI {
namespace {

TextGenerationSettings Fake(int size, float width, float height = 1000.0f) {
    TextGenerationSettings s;
    s.font = FakeFontMetric::Instance();
    s.fontSize = size;
    s.generationExtents = {width, height};
    return s;
}

// The lines of a layout as UTF-16 strings of their characters.
std::vector<std::u16string> Lines(const TextGenerator& g, std::u16string_view source) {
    std::vector<std::u16string> out;
    const auto& chars = g.Characters();
    const auto& lines = g.Lines();
    for (size_t l = 0; l < lines.size(); ++l) {
        const size_t end = l + 1 < lines.size() ? static_cast<size_t>(lines[l + 1].startCharIdx) : chars.size();
        std::u16string line;
        for (size_t c = static_cast<size_t>(lines[l].startCharIdx); c < end; ++c) {
            const auto at = static_cast<size_t>(chars[c].sourceIndex);
            const bool pair = source[at] >= 0xD800 && source[at] <= 0xDBFF;
            line += source.substr(at, pair ? 2 : 1);
        }
        out.push_back(line);
    }
    return out;
}

TEST(TextWrapTest, BreaksAtSpacesNeverAtNoBreakSpacesAndAnywhereInCjk) {
    struct Case {
        std::u16string text;
        float width;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {u"aa bb cc", 30, {u"aa bb ", u"cc"}},
        {u"aa bb\u00A0cc", 30, {u"aa ", u"bb\u00A0cc"}},
        {u"abcdefgh", 20, {u"abcd", u"efgh"}},  // a word wider than the line breaks inside
        {u"あいうえお", 25, {u"あい", u"うえ", u"お"}},
        {u"ab\u3042\u3044cd", 25, {u"ab\u3042", u"\u3044cd"}},
        {u"one\ntwo", 1000, {u"one", u"two"}},
        {u"aaa   bbb", 20, {u"aaa   ", u"bbb"}},  // spaces hang at the end of a line
    };
    for (const Case& c : cases) {
        TextGenerator g;
        ASSERT_TRUE(g.Populate(c.text, Fake(10, c.width)));
        EXPECT_EQ(Lines(g, c.text), c.lines) << ToUtf8(c.text);
    }
}

TEST(TextWrapTest, HangingSpacesTakeNoWidthAndAlignmentUsesTheRest) {
    TextGenerator g;
    TextGenerationSettings s = Fake(10, 40);
    s.alignment = TextAnchor::UpperRight;
    ASSERT_TRUE(g.Populate(u"aa bb", s));
    ASSERT_EQ(g.Lines().size(), 1u);
    EXPECT_FLOAT_EQ(g.Lines()[0].width, 25);
    EXPECT_FLOAT_EQ(g.Characters()[0].cursorPos.x, 15);
    s.alignment = TextAnchor::LowerCenter;
    s.generationExtents = {40, 50};
    ASSERT_TRUE(g.Populate(u"aa", s));
    EXPECT_FLOAT_EQ(g.Characters()[0].cursorPos.x, 15);
    EXPECT_FLOAT_EQ(g.Lines()[0].topY, 40);
}

TEST(RichTextTest, KnownTagsStyleAndOthersShowLiterally) {
    const Color base{0.1f, 0.2f, 0.3f, 1.0f};
    const auto parse = [&](std::u16string_view t) { return ParseRichText(t, true, 10, KStyleNormal, base); };

    auto chars = parse(u"a<b>b</b><i>c</i>");
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].style, KStyleNormal);
    EXPECT_EQ(chars[1].style, KStyleBold);
    EXPECT_EQ(chars[2].style, KStyleItalic);
    EXPECT_EQ(chars[2].sourceIndex, 12);  // UTF-16 index in the tagged source

    chars = parse(u"<size=30>x</size>y<color=#FF000080>r</color><color=#00ff00>g</color>");
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_EQ(chars[0].size, 30);
    EXPECT_EQ(chars[1].size, 10);
    EXPECT_EQ(chars[2].color, (Color{1, 0, 0, 128.0f / 255.0f}));
    EXPECT_EQ(chars[3].color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(parse(u"<b><color=#FFFFFF>w</color>z</b>")[1].color, base);

    for (std::u16string_view literal :
         {u"<u>x</u>", u"</b>x", u"<size=abc>", u"<color=red>", u"<color=#12345>", u"a<b"}) {
        EXPECT_EQ(parse(literal).size(), literal.size()) << ToUtf8(literal);
    }
    EXPECT_EQ(ParseRichText(u"<b>x</b>", false, 10, 0, base).size(), 8u);
    EXPECT_EQ(StripRichTextTags(u"<b>Hi</b> <i>there</i><u>!</u>"), u"Hi there<u>!</u>");

    // A character outside the basic plane is one character of two units.
    chars = parse(u"\U0001F600a");
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].character, U'\U0001F600');
    EXPECT_EQ(chars[1].sourceIndex, 2);
}

TEST(RichTextTest, SizeTagsSetTheLineHeight) {
    TextGenerator g;
    ASSERT_TRUE(g.Populate(u"a<size=30>b</size>\nc", Fake(10, 1000)));
    ASSERT_EQ(g.Lines().size(), 2u);
    EXPECT_FLOAT_EQ(g.Lines()[0].height, 30);
    EXPECT_FLOAT_EQ(g.Lines()[1].topY, 30);
    EXPECT_FLOAT_EQ(g.Characters()[1].charWidth, 15);
}

TEST(BestFitTest, PicksTheLargestSizeThatFits) {
    struct Case {
        std::u16string text;
        Vector2 box;
        int expected;
    };
    const Case cases[] = {
        {u"abcd", {40, 100}, 20},     // four narrow characters of (s + 1) / 2; a word is never cut
        {u"ab\ncd", {1000, 30}, 15},  // two lines of s
        {u"aa aa", {30, 40}, 20},     // wraps to two lines: 2 x 20 <= 40, each line 20 wide
        {u"abcd", {4, 4}, 5},         // nothing fits: the minimum
        {u"a", {1000, 1000}, 40},     // everything fits: the maximum
    };
    for (const Case& c : cases) {
        TextGenerationSettings s = Fake(14, c.box.x, c.box.y);
        s.resizeTextForBestFit = true;
        s.resizeTextMinSize = 5;
        s.resizeTextMaxSize = 40;
        TextGenerator g;
        ASSERT_TRUE(g.Populate(c.text, s));
        EXPECT_EQ(g.FontSizeUsedForBestFit(), c.expected) << ToUtf8(c.text);
    }
}

TEST(TextSizeTest, PreferredSizesAndCharacterInfo) {
    TextGenerator g;
    EXPECT_FLOAT_EQ(g.GetPreferredWidth(u"ab cd", Fake(10, 15)), 25);
    EXPECT_FLOAT_EQ(g.GetPreferredHeight(u"ab cd", Fake(10, 15)), 20);
    EXPECT_FLOAT_EQ(g.GetPreferredWidth(u"<b>ab</b>\u3042", Fake(10, 0)), 20);

    CharacterInfo info;
    EXPECT_TRUE(FakeFontMetric::Instance()->GetCharacterInfo(U'a', info, 13));
    EXPECT_EQ(info.advance, 7);
    EXPECT_TRUE(FakeFontMetric::Instance()->GetCharacterInfo(U'\u3042', info, 13));
    EXPECT_EQ(info.advance, 13);

    TextGenerationSettings truncated = Fake(10, 100, 25);
    ASSERT_TRUE(g.Populate(u"1\n2\n3", truncated));
    EXPECT_EQ(g.Lines().size(), 2u);
    EXPECT_FALSE(g.Fitted());
    EXPECT_FALSE(g.Populate(u"x", TextGenerationSettings{}));  // no font
}

// A text starts with the font its world's owner gave, else with its world's default chain, one
// for all the world's texts; a copy keeps its original's font.
TEST(TextFontTest, ATextStartsWithTheFontOfItsWorld) {
    World given(std::make_shared<CaptureSink>());
    World plain(std::make_shared<CaptureSink>());
    UiWorld::Of(given).defaultFont = FakeFontMetric::Instance();
    const Text& fake = given.CreateObject("a").AddComponent<Text>();
    const Text& first = plain.CreateObject("b").AddComponent<Text>();
    const Text& second = plain.CreateObject("c").AddComponent<Text>();
    EXPECT_EQ(fake.GetFont(), FakeFontMetric::Instance());
    const auto* chain = dynamic_cast<const FontChain*>(first.GetFont().get());
    ASSERT_TRUE(chain) << (first.GetFont() ? first.GetFont()->Name() : "no font");
    EXPECT_FALSE(chain->Faces().empty());
    EXPECT_EQ(second.GetFont(), first.GetFont());
    Text& own = plain.CreateObject("d").AddComponent<Text>();
    own.SetFont(FakeFontMetric::Instance());
    Object* copy = plain.Instantiate(own.GetObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetComponent<Text>()->GetFont(), FakeFontMetric::Instance());
}

TEST(FontChainTest, FallsBackToTheJapaneseFace) {
    auto chain = FontChain::Default();
    ASSERT_TRUE(chain);
    ASSERT_FALSE(chain->Faces().empty()) << "no UI fonts found";
    for (char32_t c : {U'A', U'\u0416', U'\u3042', U'\u4E16'}) {
        EXPECT_TRUE(chain->HasCharacter(c)) << static_cast<uint32_t>(c);
        CharacterInfo info;
        chain->GetCharacterInfo(c, info, 20);
        EXPECT_GT(info.advance, 0);
        EXPECT_FALSE(chain->Ink(c, 20, KStyleNormal).coverage.empty());
    }
    // A Japanese character is about a whole em wide; a Latin one about half.
    EXPECT_NEAR(chain->Advance(U'\u3042', 20, KStyleNormal), 20, 1);
    EXPECT_LT(chain->Advance(U'i', 20, KStyleNormal), 12);
    EXPECT_EQ(chain->Advance(U'a', 20, KStyleBold) >= chain->Advance(U'a', 20, KStyleNormal), true);
}

// A text laid out in units in a box it just fits, then drawn at pixel densities that are not
// whole numbers: every character the units show is placed, and every line has ink.
TEST(TextRenderTest, ScaledPictureShowsEveryLineTheUnitsShow) {
    struct Case {
        const char* what;
        std::shared_ptr<const IFontMetric> font;
        std::u16string text;
        int size;
        float width;  // 0: the widest line
        bool bestFit = false;
    };
    const std::shared_ptr<const IFontMetric> fake = FakeFontMetric::Instance();
    const auto chain = FontChain::Default();
    ASSERT_TRUE(chain && !chain->Faces().empty()) << "no UI fonts found";
    const std::shared_ptr<const IFontMetric> real = chain;
    const Case cases[] = {
        // 17 x 4/3 = 22.7 and 17 x 0.75 = 12.75: rounded up, three lines no longer fit.
        {"three lines", fake, u"aaaa\nbbbb\ncccc", 17, 0},
        // 16 x 4/3 = 21.3: the narrow advance of 11 makes the long word wider than its line.
        {"a word as wide as its line", fake, u"aaaaaaaaaa bbbb", 16, 80},
        {"a best fit at its smallest size", fake, u"aaaa\nbbbb\ncccc", 17, 0, true},
        {"sizes of size tags", fake, u"aa\n<size=17>bbbb</size>\ncc", 12, 0},
        {"Latin", real, u"The service is under maintenance until noon. We are sorry for the wait.", 20, 300},
        {"Japanese", real, u"ただいまメンテナンス中です。終了までしばらくお待ちください。", 20, 260},
    };
    for (const Case& c : cases) {
        TextGenerationSettings s;
        s.font = c.font;
        s.fontSize = c.size;
        s.resizeTextForBestFit = c.bestFit;
        s.resizeTextMinSize = c.size;
        s.resizeTextMaxSize = c.size + 10;
        s.generationExtents = {c.width > 0 ? c.width : 1000.0f, 1000.0f};
        TextGenerator units;
        ASSERT_TRUE(units.Populate(c.text, s));
        s.generationExtents = {c.width > 0 ? c.width : units.TextSize().x, units.TextSize().y};
        ASSERT_TRUE(units.Populate(c.text, s));
        ASSERT_TRUE(units.Fitted()) << c.what;
        ASSERT_GE(units.Lines().size(), 2u) << c.what;
        for (const float scale : {720.0f / 540.0f, 0.75f, 2.0f}) {
            const std::string what = std::string(c.what) + " at " + std::to_string(scale);
            TextGenerator pixels;
            ASSERT_TRUE(pixels.PopulateScaled(c.text, s, scale, units));
            EXPECT_EQ(pixels.CharacterCountVisible(), units.CharacterCountVisible()) << what;
            const int w = static_cast<int>(std::ceil(s.generationExtents.x * scale));
            const int h = static_cast<int>(std::ceil(s.generationExtents.y * scale));
            EXPECT_LE(pixels.TextSize().x, static_cast<float>(w)) << what;
            EXPECT_LE(pixels.TextSize().y, static_cast<float>(h)) << what;
            const PixelImage picture = pixels.Render(*c.font, w, h);
            ASSERT_EQ(picture.height, h) << what;
            for (const UILineInfo& line : pixels.Lines()) {
                int ink = 0;
                for (int y = static_cast<int>(line.topY); y < std::min(h, static_cast<int>(line.topY + line.height));
                     ++y)
                    for (int x = 0; x < w; ++x) ink += picture.At(x, y)[3] > 0 ? 1 : 0;
                EXPECT_GT(ink, 0) << what << ": no ink in the line at " << line.topY;
            }
        }
    }
}

TEST(TextRenderTest, PictureHoldsRunColours) {
    TextGenerator g;
    TextGenerationSettings s = Fake(10, 40, 10);
    s.color = {0, 0, 1, 1};
    ASSERT_TRUE(g.Populate(u"a<color=#FF0000>b</color>", s));
    const PixelImage picture = g.Render(*FakeFontMetric::Instance(), 40, 10);
    ASSERT_EQ(picture.width, 40);
    // The fake ink is a box from the top of the ascender to the baseline, one pixel narrower
    // than the advance.
    EXPECT_EQ(picture.At(1, 5), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(picture.At(6, 5), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(picture.At(12, 5)[3], 0);
}

TEST(Utf16Test, ConvertsBothWaysAndRepairsBadBytes) {
    EXPECT_EQ(ToUtf16("a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80"), u"a\u00E9\u3042\U0001F600");
    EXPECT_EQ(ToUtf8(u"a\u00E9\u3042\U0001F600"), "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
    EXPECT_EQ(ToUtf16("a\xFF"
                      "b\xE3\x81"),
              u"a\uFFFDb\uFFFD\uFFFD");
    EXPECT_EQ(ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
    // Well-formed: what converting there and back leaves as it is.
    const std::string texts[] = {"",
                                 "plain",
                                 "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80",
                                 "\xEF\xBF\xBD stays",
                                 "a\xFF",
                                 "\xE3\x81",
                                 "\xC0\xAF",
                                 "\xED\xA0\x80",
                                 "\xF4\x90\x80\x80",
                                 "\x80x"};
    for (const std::string& text : texts) EXPECT_EQ(IsWellFormedUtf8(text), ToUtf8(ToUtf16(text)) == text) << text;
}

}  // namespace
}  // namespace Taleweave::Platform::UI
