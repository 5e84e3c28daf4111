// The backlog screen and its row list, on the screen made by the scene builder, with the
// deterministic test font (a narrow character is half the size wide).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_world.h"
#include "player/engine/story_context.h"
#include "player/ui/i18n_string.h"
#include "player/ui/interface_services.h"
#include "player/ui/modals/modal_builders.h"

namespace Taleweave::Player::UI {
namespace {

using Platform::UI::Text;
using Platform::UI::ToUtf16;
using Platform::UI::ToUtf8;

std::vector<std::string> Rows(const std::string& text, int n) {
    std::vector<std::string> out;
    for (const auto& row : SplitRows(ToUtf16(text), n)) out.push_back(ToUtf8(row));
    return out;
}

TEST(BacklogRows, CutAtWhiteSpaceWithinTheWidth) {
    struct Case {
        std::string text;
        int n;
        std::vector<std::string> rows;
    };
    const std::string japanese = "今日はとても良い天気ですね。散歩に行\nきましょう。";
    const Case cases[] = {
        {"Host: Hello there\nGuest: Hi\n", 12, {"Host: Hello", "there", "Guest: Hi"}},
        {"a\n\n\nb", 5, {"a", "b"}},
        {"   a\n  b", 5, {"a", "b"}},
        {"abc  def", 4, {"abc ", "def"}},
        {"", 4, {}},
        {" \n\t ", 4, {}},
        {japanese, 18, {"今日はとても良い天気ですね。散歩に行", "きましょう。"}},
        // A run longer than a row is cut into full rows; nothing is lost.
        {"see https://example.com/a/b now", 8, {"see", "https://", "example.", "com/a/b", "now"}},
        // Never between the halves of a surrogate pair.
        {"ab😀c", 3, {"ab", "😀c"}},
        // U+3000 and U+00A0 are white space, a carriage return is not.
        {"ab\u3000cd\u00A0ef", 2, {"ab", "cd", "ef"}},
        {"ab\rcd", 5, {"ab\rcd"}},
        // A width below 1 counts as 1.
        {"ab", 0, {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Rows(c.text, c.n), c.rows) << c.text << " / " << c.n;
}

TEST(BacklogStripStyleTags, RemovesOnlyStyleTags) {
    const std::pair<std::string, std::string> cases[] = {
        {"<color=#ff0000>Host</color>: <b>Hello</b>", "Host: Hello"},
        {"a<i>b</ i >c", "abc"},
        {"a< /i>b", "a< /i>b"},
        {"<sizeable>x</size>", "x"},
        {"<bold>x</bold>", "<bold>x</bold>"},
        {"<Color=red>x</Color>", "<Color=red>x</Color>"},
        {"<u>x</u>", "<u>x</u>"},
        {"a<i><b>b", "ab"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
        {"x <i>y and < z", "x y and < z"},
        {"a < b <i>c</i>", "a < b c"},
        {"", ""},
        {"plain", "plain"},
    };
    for (const auto& [text, stripped] : cases) EXPECT_EQ(BacklogUI::StripStyleTags(text), stripped) << text;
}

// Tag removal as it was first written: each style tag erased from the text where it stands.
std::string ErasedStyleTags(std::string s) {
    const auto trim = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t pos = 0;
    while (true) {
        const size_t open = s.find('<', pos);
        if (open == std::string::npos) break;
        const size_t close = s.find('>', open + 1);
        if (close == std::string::npos) break;
        size_t a = open + 1;
        if (a < close && s[a] == '/') ++a;
        size_t b = close;
        while (a < b && trim(s[a])) ++a;
        while (b > a && trim(s[b - 1])) --b;
        const std::string_view name(s.data() + a, b - a);
        if (name == "i" || name == "b" || name.starts_with("size") || name.starts_with("color")) {
            s.erase(open, close - open + 1);
            pos = open;
        } else {
            pos = open + 1;
        }
    }
    return s;
}

TEST(BacklogStripStyleTags, RemovesWhatErasingEachTagRemoved) {
    const std::vector<std::string> pieces = {"<",
                                             ">",
                                             "/",
                                             " ",
                                             "\n",
                                             "i",
                                             "b",
                                             "size",
                                             "color",
                                             "=#fff",
                                             "x",
                                             "<i>",
                                             "</b>",
                                             "< /i>",
                                             "</ i >",
                                             "<b >",
                                             "<color=#ff0000>",
                                             "</color>",
                                             "<sizeable>",
                                             "<bold>",
                                             "<Color>",
                                             "\xE3\x81\x82"};
    std::uint32_t state = 99;
    for (int sample = 0; sample < 2000; ++sample) {
        std::string text;
        state = state * 1664525u + 1013904223u;
        const size_t length = (state >> 8) % 40;
        for (size_t k = 0; k < length; ++k) {
            state = state * 1664525u + 1013904223u;
            text += pieces[(state >> 8) % pieces.size()];
        }
        ASSERT_EQ(BacklogUI::StripStyleTags(text), ErasedStyleTags(text)) << text;
    }
}

class BacklogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::UI::UiWorld::Of(world_).defaultFont = Platform::UI::FakeFontMetric::Instance();
        canvas_ = &Platform::UI::Build::MakeCanvas(world_, "Canvas");
        backlog_ = &Build::BacklogScreen(canvas_->GetObject());
        list_ = backlog_->_scrollView.Get();
    }
    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) world_.Tick(1.0f / 60.0f);
    }
    // Row views shown now, by row index.
    std::map<int, std::string> ShownRows() const {
        std::map<int, std::string> shown;
        for (const auto& view : list_->RowViews()) {
            if (!view || !view->ActiveSelf()) continue;
            shown[list_->RowOf(*view)] = view->FindChild("Label")->GetComponent<Text>()->GetText();
        }
        return shown;
    }
    std::vector<Text*> RowLabels() const { return list_->GetObject().GetComponentsInChildren<Text>(false); }

    static std::string Numbered(int lines, const std::string& prefix = "Line") {
        std::string text;
        for (int i = 0; i < lines; ++i) text += prefix + " " + std::to_string(i) + "\n";
        return text;
    }

    // First, so that each test runs in a story context of its own that outlives the world.
    InterfaceServices::Scope story_;
    std::shared_ptr<Platform::CaptureSink> sink_ = std::make_shared<Platform::CaptureSink>();
    Platform::World world_{sink_};
    Platform::UI::Canvas* canvas_ = nullptr;
    BacklogUI* backlog_ = nullptr;
    DynamicVScrollText* list_ = nullptr;
};

TEST_F(BacklogTest, RowsAreTheConvertedCutsOfTheText) {
    backlog_->SetVisible(true);
    Frames(1);
    // Well-formed text (taken as it stands) and text with a byte that is no UTF-8 (which
    // comes out as U+FFFD, as converting each row does).
    const std::string texts[] = {
        "Caf\xC3\xA9 \xF0\x9F\x98\x80 ok and \xE3\x81\x82\xE3\x81\x84 a longer line to cut in rows, and on and on "
        "until it takes more than one row of the list\n\nlast",
        "bad \xFF byte in a line that is long enough to be cut, as it goes on past the width of one row\nand \xE3\x81 "
        "cut short",
    };
    for (const std::string& text : texts) {
        list_->Load(text);
        std::vector<std::string> expected;
        for (const auto& row : SplitRows(ToUtf16(text), list_->CharsPerRow())) expected.push_back(ToUtf8(row));
        ASSERT_TRUE(list_->Lines().has_value());
        EXPECT_EQ(*list_->Lines(), expected);
        EXPECT_GT(expected.size(), 2u);
    }
}

TEST_F(BacklogTest, RowWidthComesFromTheListWidthAndTheAdvanceOfT) {
    // A list 600 wide whose "T" advances 20: 400 / 20 = 20 characters a row.
    Platform::UI::RectTransform& rect = Platform::UI::RectTransform::Of(list_->GetObject());
    rect.Place({0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 400.0f});
    Text* label = list_->RowTemplate()->FindChild("Label")->GetComponent<Text>();
    label->SetFontSize(40);
    backlog_->SetVisible(true);
    Frames(1);
    EXPECT_EQ(list_->GetLineWidth(), 400);
    EXPECT_EQ(list_->GetCharWidth(), 20);
    EXPECT_EQ(label->GetText(), "TEST");
    EXPECT_EQ(list_->CharsPerRow(), 20);
    // Measured once: a new font size changes nothing.
    label->SetFontSize(10);
    EXPECT_EQ(list_->GetCharWidth(), 20);
}

TEST_F(BacklogTest, TextBeforeTheStartIsLoadedThenAndOpensAtTheNewestLine) {
    backlog_->SetVisible(true);
    backlog_->SetText("an older text");
    backlog_->SetText(Numbered(60));  // only the last one before the start counts
    EXPECT_FALSE(list_->Lines().has_value());
    Frames(1);  // the screen starts
    ASSERT_TRUE(list_->Lines().has_value());
    ASSERT_EQ(list_->Lines()->size(), 60u);
    EXPECT_EQ(list_->LoadedText(), Numbered(60));
    Platform::UI::Scrollbar* bar = backlog_->_scrollbar.Get();
    EXPECT_FLOAT_EQ(bar->Value(), 1.0f);
    Frames(3);
    EXPECT_FLOAT_EQ(bar->Value(), 0.0f);
    const auto shown = ShownRows();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.rbegin()->first, 59);
    EXPECT_EQ(shown.rbegin()->second, "Line 59");
    EXPECT_EQ(shown.count(0), 0u);
    // Only a screenful of row views exists.
    EXPECT_LT(list_->RowViews().size(), 30u);
}

TEST_F(BacklogTest, RowsShareTheSmallestBestFitSize) {
    backlog_->SetVisible(true);
    Frames(1);
    // Short rows fit at the largest size, the row of wide characters only smaller.
    const std::string wide = "あいうえおかきくけこさしすせそたちつてとなにぬねのは";
    backlog_->SetText("Hi\n" + wide + "\nOk\n");
    const auto labels = RowLabels();
    ASSERT_GE(labels.size(), 3u);
    int size = -1;
    for (Text* label : labels) {
        EXPECT_FALSE(label->ResizeTextForBestFit());
        if (size < 0) size = label->FontSize();
        EXPECT_EQ(label->FontSize(), size);
    }
    EXPECT_GE(size, 12);
    EXPECT_LT(size, 22);
    // The long row fits at that size and not one larger.
    for (Text* label : labels) {
        if (label->GetText() != wide) continue;
        const Platform::Rect r = label->Rect().GetRect();
        Platform::UI::TextGenerator generator;
        auto settings = label->GetGenerationSettings({r.width, r.height});
        settings.sizeScale = 1.0f;
        generator.Populate(label->GetText16(), settings);
        EXPECT_TRUE(generator.Fitted());
        settings.fontSize = size + 1;
        generator.Populate(label->GetText16(), settings);
        EXPECT_FALSE(generator.Fitted());
    }

    // An empty text: no rows, the size pass changes nothing (the new row views keep the
    // template's best fit), the bar still goes to 1 and then 0.
    backlog_->SetText("");
    for (Text* label : list_->GetObject().GetComponentsInChildren<Text>(true)) {
        EXPECT_TRUE(label->ResizeTextForBestFit());
    }
    EXPECT_EQ(list_->RowCount(), 0);
    EXPECT_TRUE(ShownRows().empty());
    EXPECT_FLOAT_EQ(list_->GetContentSize(), 0.0f);
    EXPECT_FLOAT_EQ(backlog_->_scrollbar->Value(), 1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(backlog_->_scrollbar->Value(), 0.0f);
}

TEST_F(BacklogTest, ScrollingReusesRowViewsAndANewTextReplacesAllRows) {
    backlog_->SetVisible(true);
    backlog_->SetText(Numbered(200));
    Frames(3);
    const int created = list_->RowViewsCreated();
    list_->SetContentPosition(-list_->RowHeight() * 100.0f);  // scrolled down: below 0
    Frames(2);
    const auto middle = ShownRows();
    ASSERT_TRUE(middle.count(100) == 1);
    EXPECT_EQ(middle.at(100), "Line 100");
    EXPECT_EQ(list_->RowViewsCreated(), created);

    backlog_->SetText(Numbered(3, "New"));
    list_->SetContentPosition(0.0f);
    Frames(2);
    EXPECT_EQ(list_->Lines()->size(), 3u);
    const auto shown = ShownRows();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.at(0), "New 0");
}

TEST_F(BacklogTest, HidingCallsOnClosedEveryTime) {
    int closed = 0;
    backlog_->onClosed = [&] { ++closed; };
    backlog_->SetVisible(false);  // already hidden
    EXPECT_EQ(closed, 1);
    backlog_->SetVisible(true);
    Frames(1);
    EXPECT_TRUE(backlog_->IsVisible());
    auto* close = world_.Find("Canvas/Backlog/BtnClose")->GetComponent<Platform::UI::Button>();
    close->Press();
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(backlog_->IsVisible());
    EXPECT_TRUE(backlog_->onClosed != nullptr);  // kept after the call
}

}  // namespace
}  // namespace Taleweave::Player::UI
