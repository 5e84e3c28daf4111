// The in-game screen as built by BuildGameUI, driven the way the story module drives it: the
// text box (typing, finishing, Japanese layout, the speaker's box, background alpha), the
// choice list, the view (canvas fitting, backlog, Japanese switch) and localized labels.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/font_chain.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_world.h"
#include "player/engine/story_context.h"
#include "player/ui/i18n_string.h"
#include "player/ui/ingame/game_ui_builder.h"
#include "player/ui/ingame/testing_fakes.h"
#include "player/ui/interface_services.h"

namespace Taleweave::Player::UI {
namespace {

using Platform::UI::Text;

// Gives each test a fresh world holding one complete in-game screen, and steps it by hand one
// frame at a time. The raw pointers to the view, the text box and the choice list point at objects
// of that world, so they are valid only until TearDown resets it.
class InGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::WorldOptions options;
        options.logSink = log_;
        world_ = std::make_unique<Platform::World>(std::move(options));
        // The widths expected below, such as 16 units for a full-width character at size 16, rest
        // on this font's fixed advances.
        Platform::UI::UiWorld::Of(*world_).defaultFont = Platform::UI::FakeFontMetric::Instance();
        view_ = &BuildGameUI(*world_);
        box_ = view_->_textBox.Get();
        questions_ = view_->_questions.Get();
        Frame();
    }
    void TearDown() override { world_.reset(); }
    void Frame() { world_->Tick(1.0f / 60.0f); }
    // Takes the path from the root and also reaches inactive objects: the first test finds the
    // hidden TextBox this way and reads false from ActiveSelf.
    Platform::Object& Find(std::string_view path) {
        Platform::Object* o = world_->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    Text& TextAt(std::string_view path) { return *Find(path).GetComponent<Text>(); }

    // First, so that each test runs in a story context of its own that outlives the world.
    InterfaceServices::Scope story_;
    std::shared_ptr<Platform::CaptureSink> log_ = std::make_shared<Platform::CaptureSink>();
    std::unique_ptr<Platform::World> world_;
    GameUIView* view_ = nullptr;
    GameTextUI* box_ = nullptr;
    QuestionUI* questions_ = nullptr;
};

TEST_F(InGameTest, ALineTypedAsTheStoryEngineDrivesTheBox) {
    EXPECT_EQ(GameUIView::Instance(), view_);
    box_->SetVisible(false);
    box_->SetReadyIcon(false);
    EXPECT_FALSE(Find("GameUI/TextBox").ActiveSelf());

    // Speaker and text are set while the box is hidden, and the box is shown afterwards. Showing
    // must not finish the typing: the control is still empty and fills up only as frames pass.
    box_->SetSpeaker("Mr Green");
    box_->SetText("Hi <b>you</b>!");
    box_->SetVisible(true);
    // The space becomes U+00A0, at which a line cannot break, so the name stays in one piece.
    EXPECT_EQ(TextAt("GameUI/TextBox/SpeakerBox/SpeakerBg/Speaker").GetText(), "Mr\u00A0Green");
    EXPECT_TRUE(Find("GameUI/TextBox/SpeakerBox").ActiveSelf());
    EXPECT_EQ(TextAt("GameUI/TextBox/Text").GetText(), "");
    EXPECT_FALSE(box_->IsTypingDone());

    // 100 characters a second over frames of 1/60 s: 1, 3, 5 (or 4), ... visible characters,
    // the rest laid out hidden.
    std::vector<std::string> typed;
    // Each entry is the text after one frame. A frame adds 100 / 60 = 1.67 characters and the
    // fraction carries over: 1.67, 3.33, 5.0, 6.67, 8.33, cut to whole characters.
    while (!box_->IsTypingDone()) {
        Frame();
        typed.push_back(TextAt("GameUI/TextBox/Text").GetText());
    }
    ASSERT_GE(typed.size(), 3u);
    // The visible part keeps its tags and closes them before the hidden tail begins. The tail
    // loses its own, so the bold tag appears only once a bold character is visible.
    EXPECT_EQ(typed[0], "H<color=#00000000>i you!</color>");
    EXPECT_EQ(typed[1], "Hi <color=#00000000>you!</color>");
    EXPECT_EQ(typed[2], "Hi <b>yo</b><color=#00000000>u!</color>");
    EXPECT_EQ(typed.back(), "Hi <b>you</b>!");
    EXPECT_EQ(typed.size(), 5u);  // 7 visible characters: 1, 3, 5, 6, 8
    // False because nothing was being typed any more; the call during typing further down returns
    // true.
    EXPECT_FALSE(box_->FinishTyping());

    // A tap during typing shows the whole source at once; hiding while typing does too.
    box_->SetText("A second <i>line</i>.");
    Frame();
    EXPECT_TRUE(box_->FinishTyping());
    EXPECT_EQ(TextAt("GameUI/TextBox/Text").GetText(), "A second <i>line</i>.");
    EXPECT_TRUE(box_->IsTypingDone());
    box_->SetText("Third");
    Frame();
    box_->SetVisible(false);
    EXPECT_EQ(TextAt("GameUI/TextBox/Text").GetText(), "Third");
    box_->SetVisible(true);

    // Without typing, at once; an empty text empties the control and types nothing.
    box_->UseTypeAnimation = false;
    box_->SetText("Whole");
    EXPECT_EQ(TextAt("GameUI/TextBox/Text").GetText(), "Whole");
    EXPECT_TRUE(box_->IsTypingDone());
    box_->UseTypeAnimation = true;
    box_->SetText("");
    EXPECT_EQ(TextAt("GameUI/TextBox/Text").GetText(), "");
    EXPECT_TRUE(box_->IsTypingDone());

    // An empty name hides the whole speaker box, not just its label.
    box_->SetSpeaker("");
    EXPECT_FALSE(Find("GameUI/TextBox/SpeakerBox").ActiveSelf());
}

TEST_F(InGameTest, ReadyIconAutoButtonsAndBackgroundAlpha) {
    box_->SetReadyIcon(true);
    EXPECT_TRUE(Find("GameUI/TextBox/ReadyIcon").ActiveSelf());
    box_->SetAutoButtons(true);
    EXPECT_TRUE(Find("GameUI/TextBox/BtnAutoOn").ActiveSelf());
    EXPECT_FALSE(Find("GameUI/TextBox/BtnAutoOff").ActiveSelf());
    box_->SetAutoButtons(false);
    EXPECT_FALSE(Find("GameUI/TextBox/BtnAutoOn").ActiveSelf());
    EXPECT_TRUE(Find("GameUI/TextBox/BtnAutoOff").ActiveSelf());

    // One call sets both backgrounds, and values outside 0 to 1 are clamped: 1.5 gives 1 and -1
    // gives 0.
    for (const auto& [given, applied] :
         std::vector<std::pair<float, float>>{{0.4f, 0.4f}, {1.5f, 1.0f}, {-1.0f, 0.0f}}) {
        box_->SetBackgroundAlpha(given);
        EXPECT_FLOAT_EQ(box_->BackgroundAlpha(), applied);
        EXPECT_FLOAT_EQ(Find("GameUI/TextBox/TextBg").GetComponent<Platform::UI::Image>()->GetColor().a, applied);
        EXPECT_FLOAT_EQ(Find("GameUI/TextBox/SpeakerBox/SpeakerBg").GetComponent<Platform::UI::Image>()->GetColor().a,
                        applied);
    }
    // The colour itself is kept.
    EXPECT_GT(Find("GameUI/TextBox/SpeakerBox/SpeakerBg").GetComponent<Platform::UI::Image>()->GetColor().r, 0.5f);
}

// Covers the three cases for the background's width: held at the minimum of 120, fitted to the
// name, and capped at the box's 300.
TEST_F(InGameTest, SpeakerBoxFitsTheName) {
    Platform::Object& bg = Find("GameUI/TextBox/SpeakerBox/SpeakerBg");
    auto* fitter = bg.GetComponent<Platform::UI::ContentSizeFitter>();
    auto& rect = Platform::UI::RectTransform::Of(bg);
    Text& name = TextAt("GameUI/TextBox/SpeakerBox/SpeakerBg/Speaker");

    // Narrower than the first width of the background: that width is kept.
    box_->SetSpeaker("Ann");
    EXPECT_FLOAT_EQ(box_->SpeakerMinWidth(), 120.0f);
    // The fitter must be off while the width is fixed, or it would size the background to the name
    // again.
    EXPECT_FALSE(fitter->Enabled());
    EXPECT_FLOAT_EQ(rect.SizeDelta().x, 120.0f);
    // In between: the fitter sizes the background to the name at its largest size.
    box_->SetSpeaker("Mr Green Tea");
    EXPECT_TRUE(fitter->Enabled());
    EXPECT_FALSE(name.ResizeTextForBestFit());
    EXPECT_EQ(name.FontSize(), 24);
    // Wider than the box: as wide as the box, and best fit shrinks the name.
    box_->SetSpeaker("The Honourable Lady Wintermoore III");
    EXPECT_FALSE(fitter->Enabled());
    EXPECT_FLOAT_EQ(rect.SizeDelta().x, 300.0f);
    EXPECT_TRUE(name.ResizeTextForBestFit());
}

// The speaker width is the text boxes' shared value: a box copied from the view's shares it,
// and a box cannot be made without one.
TEST_F(InGameTest, TextBoxesShareTheSpeakerWidthTheyAreMadeWith) {
    Platform::Object* copy = world_->Instantiate(Find("GameUI/TextBox"), &Find("GameUI"));
    ASSERT_NE(copy, nullptr);
    GameTextUI* other = copy->GetComponent<GameTextUI>();
    ASSERT_NE(other, nullptr);
    EXPECT_FLOAT_EQ(other->SpeakerMinWidth(), 0.0f);  // no speaker shown yet
    // Only the original is given a speaker, yet the copy reports 120 too: the minimum is recorded
    // when a first name is shown, and both boxes read the same value.
    box_->SetSpeaker("Ann");
    EXPECT_FLOAT_EQ(other->SpeakerMinWidth(), 120.0f);

    Platform::Object& bare = world_->CreateObject("bare");
    EXPECT_THAT([&] { bare.AddComponent<GameTextUI>(nullptr); },
                ::testing::ThrowsMessage<std::invalid_argument>(::testing::HasSubstr("speaker width")));
    EXPECT_EQ(bare.GetComponent<GameTextUI>(), nullptr);
}

TEST_F(InGameTest, JapaneseModeShowsBrokenPlainTextAtAFittedSize) {
    view_->SetJapanese(true);
    EXPECT_TRUE(view_->IsJapanese());
    EXPECT_TRUE(questions_->_japanese);
    EXPECT_FALSE(Find("GameUI/TextBox/Text").ActiveSelf());
    EXPECT_TRUE(Find("GameUI/TextBox/TextJp").ActiveSelf());

    box_->SetText("<b>あいうえお</b>かきくけこさしすせそたちつ。てと");
    Frame();
    EXPECT_NE(TextAt("GameUI/TextBox/TextJp").GetText().find("<color=#00000000>"), std::string::npos);
    EXPECT_TRUE(box_->FinishTyping());
    // 18 per line; the line may not start with "。", so it ends one earlier.
    EXPECT_EQ(TextAt("GameUI/TextBox/TextJp").GetText(), "あいうえおかきくけこさしすせそたち\nつ。てと");
    // 18 full-width characters at size 16 measure 288 units; the control is 468 wide.
    EXPECT_EQ(TextAt("GameUI/TextBox/TextJp").FontSize(), 26);
    // Five characters would fit at a far larger size, but the size belongs to a full line of 18:
    // 16 * 468 / 288 = 26. It therefore stays the same from one text to the next.
    box_->SetText("もうひとつ");
    EXPECT_EQ(TextAt("GameUI/TextBox/TextJp").FontSize(), 26);

    view_->SetJapanese(false);
    EXPECT_FALSE(view_->IsJapanese());
    EXPECT_FALSE(questions_->_japanese);
}

// A font in which nothing has a width.
class ZeroWidthFont final : public Platform::UI::IFontMetric {
public:
    std::string Name() const override { return "zero"; }
    bool HasCharacter(char32_t) const override { return false; }
    int Advance(char32_t, int, unsigned) const override { return 0; }
    // Line heights and glyph bitmaps still come from the fake font, so the width is the only thing
    // missing.
    Platform::FontMetrics Vertical(int size) const override { return fake_.Vertical(size); }
    Platform::GlyphBitmap Ink(char32_t c, int size, unsigned style) const override { return fake_.Ink(c, size, style); }

private:
    Platform::UI::FakeFontMetric fake_;
};

TEST_F(InGameTest, AJapaneseFontThatMeasuresNothingKeepsItsSize) {
    view_->SetJapanese(true);
    Text& jp = TextAt("GameUI/TextBox/TextJp");
    // Swapped in before any text is shown, since the size is worked out from the font in use when
    // a text is set.
    jp.SetFont(std::make_shared<ZeroWidthFont>());
    // A size that differs from the measuring size of 16, so the check below can tell that the
    // measuring took place.
    jp.SetFontSize(22);
    box_->UseTypeAnimation = false;
    box_->SetText("あいう");
    box_->SetText("えお");
    EXPECT_EQ(jp.GetText(), "えお");
    EXPECT_EQ(jp.FontSize(), 16);  // the size it was measured at, not a division by zero
    // Two texts were set but the warning is logged once, so such a font does not fill the log line
    // by line.
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "Japanese text"), 1u);
}

// Buttons share one running number across both templates, so the premium answer is number 1
// between the plain 0 and 2.
TEST_F(InGameTest, ChoiceListBuildsOrderedButtonsFromTwoTemplates) {
    int stay = 0;
    int buy = 0;
    questions_->SetVisible(true);
    questions_->AddChoice("Stay", 0, [&] { ++stay; });
    questions_->AddChoice("Buy the <b>key</b>", 5, [&] { ++buy; });
    // A price below 0 is treated like 0 and takes the plain template. The missing callback makes a
    // press on this button do nothing.
    questions_->AddChoice("Leave", -3, nullptr);
    Platform::Object& content = Find("GameUI/Questions/Content");
    ASSERT_EQ(content.ChildCount(), 3u);
    EXPECT_EQ(content.Child(0)->Name(), "Choice 0");
    EXPECT_EQ(content.Child(1)->Name(), "PremiumChoice 1");
    EXPECT_EQ(content.Child(2)->Name(), "Choice 2");
    EXPECT_EQ(TextAt("GameUI/Questions/Content/PremiumChoice 1/Text").GetText(), "Buy the <b>key</b>");
    EXPECT_EQ(TextAt("GameUI/Questions/Content/PremiumChoice 1/Price").GetText(), "5");
    EXPECT_EQ(Find("GameUI/Questions/Content/Choice 0").FindChild("Price"), nullptr);

    // Each press runs the callback, every time; the list itself changes nothing.
    auto* premium = Find("GameUI/Questions/Content/PremiumChoice 1").GetComponent<Platform::UI::Button>();
    premium->Press();
    premium->Press();
    Find("GameUI/Questions/Content/Choice 0").GetComponent<Platform::UI::Button>()->Press();
    Find("GameUI/Questions/Content/Choice 2").GetComponent<Platform::UI::Button>()->Press();
    EXPECT_EQ(buy, 2);
    EXPECT_EQ(stay, 1);
    EXPECT_EQ(content.ChildCount(), 3u);
    EXPECT_TRUE(questions_->GetObject().ActiveSelf());

    // The handle is copied, not referenced, because Clear empties the vector it sits in. It turns
    // false once its button is destroyed.
    const auto first = questions_->Choices().front();
    questions_->Clear();
    EXPECT_FALSE(first);
    EXPECT_EQ(content.ChildCount(), 0u);
    EXPECT_TRUE(questions_->Choices().empty());
    EXPECT_FALSE(questions_->GetObject().ActiveSelf());
    questions_->Clear();  // empty: only hides
    EXPECT_FALSE(questions_->GetObject().ActiveSelf());
}

TEST_F(InGameTest, JapaneseChoiceTexts) {
    questions_->SetVisible(true);
    questions_->_japanese = true;
    // At 4 a line the five kana split after the fourth. The tags are dropped before counting and
    // the space becomes U+00A0.
    questions_->_jpCharsPerLine = 4;
    questions_->AddChoice("<b>あいうえお</b> か", 0, nullptr);
    EXPECT_EQ(TextAt("GameUI/Questions/Content/Choice 0/Text").GetText(), "あいうえ\nお\u00A0か");
    // 0 turns the line breaking off even in Japanese mode: tags and the ordinary space pass
    // through unchanged.
    questions_->_jpCharsPerLine = 0;
    questions_->AddChoice("<b>あいうえお</b> か", 0, nullptr);
    EXPECT_EQ(TextAt("GameUI/Questions/Content/Choice 1/Text").GetText(), "<b>あいうえお</b> か");
}

TEST_F(InGameTest, FitCanvasForEachScalerMode) {
    using Mode = Platform::UI::CanvasScaler::ScaleMode;
    auto* canvas = view_->_canvas.Get();
    canvas->SetDrivesRoot(false);
    auto* scaler = canvas->GetComponent<Platform::UI::CanvasScaler>();
    auto& rect = Platform::UI::RectTransform::Of(canvas->GetObject());

    // The reference and the 1280 x 720 screen are both 16:9, so the canvas comes out at exactly
    // the reference size.
    scaler->SetReferenceResolution({1920.0f, 1080.0f});
    view_->FitCanvas(1280, 720);
    EXPECT_NEAR(rect.GetRect().width, 1920.0f, 1e-3f);
    EXPECT_NEAR(rect.GetRect().height, 1080.0f, 1e-3f);
    // The orthographic size is half the height the camera sees, so doubling it and dividing by
    // 1080 gives world units per canvas unit.
    const float s = 2.0f * view_->_camera->OrthographicSize() / 1080.0f;
    EXPECT_FLOAT_EQ(rect.LocalScale().x, s);
    EXPECT_FLOAT_EQ(rect.LocalScale().z, s);

    scaler->SetUiScaleMode(Mode::ConstantPixelSize);
    scaler->SetScaleFactor(1.0f);
    view_->FitCanvas(1280, 720);
    // The rect is centred, so it reaches half the screen each way: 1280 / 2 = 640 and 720 / 2 =
    // 360.
    EXPECT_FLOAT_EQ(rect.OffsetMin().x, -640.0f);
    EXPECT_FLOAT_EQ(rect.OffsetMin().y, -360.0f);
    EXPECT_FLOAT_EQ(rect.OffsetMax().x, 640.0f);
    EXPECT_FLOAT_EQ(rect.OffsetMax().y, 360.0f);
    EXPECT_FLOAT_EQ(rect.LocalScale().x, 10.0f / 720.0f);
    EXPECT_FLOAT_EQ(rect.LocalScale().z, 0.0f);
    scaler->SetScaleFactor(2.0f);
    view_->FitCanvas(1280, 720);
    // Factor 2 halves the canvas, 640 / 2 = 320, and doubles its scale from 10 / 720 to 20 / 720,
    // so it covers the same area in the world.
    EXPECT_FLOAT_EQ(rect.OffsetMax().x, 320.0f);
    EXPECT_FLOAT_EQ(rect.LocalScale().y, 20.0f / 720.0f);

    scaler->SetUiScaleMode(Mode::ConstantPhysicalSize);
    view_->FitCanvas(640, 480);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "Canvas Scaler mode not supported."), 1u);
    // Still the extent from the fit before. With factor 2 a width of 640 would give 160, so the
    // unsupported mode has logged its error and left the rect alone.
    EXPECT_FLOAT_EQ(rect.OffsetMax().x, 320.0f);
}

TEST_F(InGameTest, BacklogButtonReportsAndTheScreenCloseReportsBack) {
    std::vector<bool> toggles;
    view_->OnBacklogBtn();  // nobody listening: nothing
    view_->BacklogToggled = [&](bool open) { toggles.push_back(open); };
    auto& screen = world_->CreateObject("backlog").AddComponent<Testing::FakeBacklogScreen>();
    view_->SetBacklogScreen(&screen, &screen);

    ASSERT_TRUE(world_->Find("GameUI/BtnBacklog"));
    world_->Find("GameUI/BtnBacklog")->GetComponent<Platform::UI::Button>()->Press();
    // The button only reports the request; opening the screen takes the separate ShowBacklog call.
    EXPECT_EQ(toggles, std::vector<bool>{true});
    view_->ShowBacklog(nullptr);
    EXPECT_TRUE(screen.shown);
    EXPECT_EQ(screen.text, "");
    screen.SetVisible(false);
    EXPECT_EQ(toggles, (std::vector<bool>{true, false}));

    // Opened without a press, the close still reports.
    view_->ShowBacklog("Ann: hello\n");
    EXPECT_EQ(screen.text, "Ann: hello\n");
    screen.SetVisible(false);
    EXPECT_EQ(toggles, (std::vector<bool>{true, false, false}));

    world_->Destroy(&screen);
    EXPECT_EQ(view_->Backlog(), nullptr);
    view_->ShowBacklog("gone");  // a destroyed screen is none
}

TEST_F(InGameTest, ButtonLabelsFollowTheLanguageTable) {
    Text& label = TextAt("GameUI/TextBox/BtnAutoOff/Text");
    EXPECT_EQ(label.GetText(), "INGAME_AUTO");
    I18NString::SetI18N(std::map<std::string, std::string>{{"INGAME_AUTO", "Auto"}, {"INGAME_BACKLOG", "Log"}});
    EXPECT_EQ(label.GetText(), "Auto");
    EXPECT_EQ(TextAt("GameUI/BtnBacklog/Text").GetText(), "Log");
    // A new table replaces the old one as a whole. INGAME_BACKLOG is absent here, so that label
    // falls back to its key instead of keeping the earlier text.
    I18NString::SetI18N(std::map<std::string, std::string>{{"INGAME_AUTO", "Automatik"}});
    EXPECT_EQ(label.GetText(), "Automatik");
    EXPECT_EQ(TextAt("GameUI/BtnBacklog/Text").GetText(), "INGAME_BACKLOG");
}

}  // namespace
}  // namespace Taleweave::Player::UI
