// End to end, headless: a chapter played by the real story engine asks a yes/no question
// through the in-game modal host, ends with the chapter-end modal, and the reader opens the
// backlog, scrolls it and leaves it with the back key, all by clicks on paths. The modal and
// the scrolled backlog are compared with their expected pictures.
// TW_UPDATE_EXPECTED=1 writes the expected pictures anew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/guid.h"
#include "platform/core/input.h"
#include "platform/host/png_file.h"
#include "platform/render/testing/render_test_support.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_test_driver.h"
#include "player/engine/command_types.h"
#include "player/engine/commands/ui.h"
#include "player/engine/engine.h"
#include "player/engine/general.h"
#include "player/engine/modules/backlog/backlog.h"
#include "player/engine/modules/content/content.h"
#include "player/engine/story_context.h"
#include "player/engine/testing/chapter_builders.h"
#include "player/ui/i18n_string.h"
#include "player/ui/interface_services.h"
#include "player/ui/modals/modal_builders.h"

namespace Taleweave::Player::UI {
namespace {

using Platform::Object;
using Platform::PixelImage;
using Platform::UI::Text;
using Player::Testing::Cmd;
using Player::Testing::MakeChapter;
using Player::Testing::State;
namespace UiBuild = Platform::UI::Build;

// The canvas, the render target and the story's input surface share this size, and ExpectPicture
// refuses a screenshot of any other, so changing a number here means new expected pictures.
constexpr int kWidth = 360;
constexpr int kHeight = 640;

// Builds one spoken line for a chapter state. The id names the command and the time places it
// within its state, so lines given rising times are played in that order.
std::shared_ptr<Commands::UI::Text> Line(std::string id, float time, std::string speaker, std::string text) {
    auto c = Cmd<Commands::UI::Text>(std::move(id), time);
    c->speaker = std::move(speaker);
    c->text = std::move(text);
    return c;
}

// The smallest game screen the story needs here: a text box, the backlog button, the modal
// host and the backlog screen, with the story's view and listener bound to them.
struct GameScreen final : Content::IView, Content::IStoryListener {
    // None of these four is owned here. BuildScreen fills them before Content gets the screen; the
    // first three point into the world and must not be used once TearDown has reset it, while the
    // backlog's story is a member of the fixture.
    GameModalUI* modals = nullptr;
    BacklogUI* backlog = nullptr;
    Text* line = nullptr;
    Backlog* story = nullptr;
    // The events in the order they came. The test waits for the first entry and later reads the
    // last one, so a new event recorded here can change what those checks see.
    std::vector<std::string> heard;

    // Content::IView
    void SetTextBoxVisible(bool) override {}
    void ShowText(const std::string& speaker, const std::string& text) override {
        // A line without a speaker is shown bare, the others as "Mira: We went home.".
        line->SetText(speaker.empty() ? text : speaker + ": " + text);
    }
    void SetTextBoxOpacity(float) override {}
    void CompleteText() override {}
    // ShowText sets the whole line at once, so there is no gradual reveal to wait for.
    bool IsTextComplete() override { return true; }
    void SetAutoIndicator(bool) override {}
    void SetReadyIndicator(bool) override {}
    void ClearQuestions() override {}
    void AddQuestion(const std::string&, const std::string&, std::function<void()>) override {}
    void CloseModals() override { modals->CloseAll(); }
    void ShowPopup(const std::string& title, const std::string& text, std::function<void()> onClose) override {
        modals->ShowMessage(title, text, std::move(onClose));
    }
    void ShowYesNoModal(const std::string& title, const std::string& text, std::function<void()> onYes,
                        std::function<void()> onNo) override {
        // The question lands on ModalConfirm, whose OK button runs onYes. The callbacks are moved
        // on to the host, so nothing of the question is kept here.
        modals->ShowYesNoModal(title, text, std::move(onYes), std::move(onNo));
    }

    // Content::IStoryListener
    void OnInput(const std::string&) override {}
    bool OnChoice(const std::string&, const std::string&, const std::string&) override { return true; }
    void OnChapterEnd(const std::string& commandId) override {
        heard.push_back("chapterEnd(" + commandId + ")");
        // The first argument asks for the free restart button instead of the ticket one. An end
        // modal's buttons do not close it, which is why the continue callback has to call CloseAll
        // itself.
        modals->ShowChapterEnd(
            true, [this] { heard.push_back("restart"); },
            [this] {
                heard.push_back("continue");
                modals->CloseAll();  // the caller takes the end modal down
            },
            [this] { heard.push_back("dramaList"); });
    }
    void OnJumpToChapter(const std::string&, const std::string&) override {}
    void OnStoryHeld() override {}
    void OnEpisodeEnd(const std::string&) override {}
    void OnPause(bool) override {}

    void OnBacklogBtn() {
        // The text is fetched at each press, so the screen shows what the story has gathered up to
        // that moment. The closing callback is set again on each opening too.
        backlog->SetVisible(true);
        backlog->SetText(story->GetText());
        backlog->onClosed = [this] { heard.push_back("backlogClosed"); };
    }
};

// Runs the real Engine, General and Content objects in one world and draws it into a render
// target. Content calls GameScreen as view and listener, GameScreen opens the modals, and their
// callbacks lead back into the story or into its event list. The test acts through the driver,
// which steps frames and clicks on object paths.
class ModalsEndToEndTest : public Platform::Testing::RenderTest {
protected:
    void SetUp() override {
        // The base fixture goes first because members it provides, such as the log sink, are used
        // further down.
        Platform::Testing::RenderTest::SetUp();
        auto fonts = Platform::UI::FontChain::Default();
        // The chapter holds a Japanese line and the pictures contain real glyphs. A fatal failure
        // in SetUp keeps the test body from running, so missing fonts are reported here and not as
        // a picture mismatch.
        ASSERT_TRUE(fonts && fonts->HasCharacter(U'\u3042')) << "the UI fonts are missing";
        // Fixed texts for the labels, set before any panel is built, keep the pictures and the
        // "Next chapter" check independent of the real translations.
        I18NString::SetI18N(std::map<std::string, std::string>{
            {"BUTTON_YES", "Yes"},
            {"BUTTON_NO", "No"},
            {"CHAPTER_END_MESSAGE", "The chapter is over."},
            {"BUTTON_RESTART", "Read again"},
            {"BUTTON_RESTART_TICKET", "Read again (1 ticket)"},
            {"BUTTON_CONTINUE", "Next chapter"},
            {"BUTTON_DRAMA_LIST", "Back to the dramas"},
            {"BUTTON_CLOSE", "Close"},
        });

        RegisterCommandTypes();
        Platform::WorldOptions options;
        options.logSink = logSink_;
        // With a fixed seed the world hands out the same ids on each run.
        options.guids = std::make_shared<Platform::SeededGuidSource>(7);
        world_ = std::make_unique<Platform::World>(std::move(options));
        driver_ = std::make_unique<Platform::UI::UiTestDriver>(*world_, kWidth, kHeight);
        driver_->SetTarget(Target(kWidth, kHeight));
        // Tells the story's input how large the screen is and whether the pointer lies over the
        // UI. The context outlives the world, so the raw world pointer captured here is valid only
        // until TearDown resets world_.
        StoryContext::Current().inputSurface =
            Engine::InputSurface{[] {
                                     return std::pair<std::int32_t, std::int32_t>{kWidth, kHeight};
                                 },
                                 [world = world_.get()] { return Platform::UI::EventSystem::PointerOverUI(*world); }};
        world_->CreateObject("engine").AddComponent<Engine>();
        world_->CreateObject("general").AddComponent<General>();
        // The engine gets the fixture's own Backlog, the same object the screen reads, so lines
        // recorded during play are the ones the backlog button shows.
        Engine::RegisterModule<Backlog>(story_, true, 0);

        // The screen's pointers must be filled before Content can call it, so building comes
        // before SetView and SetListener, and the Content component comes last.
        BuildScreen();
        Content::SetView(screen_);
        Content::SetListener(screen_);
        world_->CreateObject("content").AddComponent<Content>();
    }
    void TearDown() override {
        // The driver was built on a reference to the world, so it goes before the world, and the
        // base fixture goes last.
        driver_.reset();
        world_.reset();
        Platform::Testing::RenderTest::TearDown();
    }

    // Makes the children from back to front, the modal host last. The test relies on that host
    // covering the backlog button: a click on the button has to fail while a question is open.
    void BuildScreen() {
        Platform::UI::Canvas& canvas = UiBuild::MakeCanvas(*world_, "Game");
        Object& root = canvas.GetObject();
        UiBuild::Panel(root, "Scene", {0.30f, 0.42f, 0.55f, 1.0f});
        Platform::UI::Image& box = UiBuild::Panel(root, "TextBox", {0.08f, 0.08f, 0.12f, 0.85f});
        Platform::UI::RectTransform::Of(box.GetObject()).Place({0.5f, 0.0f}, {0.0f, 130.0f}, {520.0f, 200.0f});
        Text& line = UiBuild::Label(box.GetObject(), "Line", "", 26, {1.0f, 1.0f, 1.0f, 1.0f});
        Platform::UI::RectTransform::Of(line.GetObject()).Stretch();
        // Stretch fills the box and the two offsets then pull each edge in by 20 units, which
        // leaves 480 by 160 of the 520 by 200 box for the text.
        Platform::UI::RectTransform::Of(line.GetObject()).SetOffsetMin({20.0f, 20.0f});
        Platform::UI::RectTransform::Of(line.GetObject()).SetOffsetMax({-20.0f, -20.0f});
        // The label takes no pointer hits, so it does not stand in the way of what lies behind it.
        line.SetRaycastTarget(false);
        Platform::UI::Button& backlogButton = UiBuild::MakeButton(root, "BtnBacklog", "Log", 22);
        Platform::UI::RectTransform::Of(backlogButton.GetObject())
            .Place({1.0f, 1.0f}, {-70.0f, -40.0f}, {120.0f, 50.0f});
        backlogButton.OnClick().AddPersistentListener([this] { screen_->OnBacklogBtn(); });

        screen_->line = &line;
        screen_->story = &story_;
        screen_->backlog = &Build::BacklogScreen(root);
        screen_->modals = &Build::GameModals(root);
    }

    // Frames until `done` holds (at most `limit`).
    bool StepUntil(const std::function<bool()>& done, int limit = 600) {
        // The condition is tested before each frame, so one that already holds costs no frame, and
        // once more after the loop, so the last frame still counts. It is called repeatedly and
        // must have no side effects.
        for (int i = 0; i < limit && !done(); ++i) driver_->Step();
        return done();
    }

    void ExpectPicture(const PixelImage& shot, const std::string& name) {
        // A wrong size ends this helper before the comparison. The assertion returns from the
        // helper alone; the calling test goes on.
        ASSERT_EQ(shot.width, kWidth);
        ASSERT_EQ(shot.height, kHeight);
        EXPECT_TRUE(Platform::Testing::MatchesExpectedPicture(shot, name));
    }

    // First, so that each test runs in a story context of its own that outlives the world.
    InterfaceServices::Scope context_;
    // Members are destroyed in reverse order, so the backlog and the screen outlive the world that
    // uses them, and the driver goes before the world.
    Backlog story_;
    std::shared_ptr<GameScreen> screen_ = std::make_shared<GameScreen>();
    std::unique_ptr<Platform::World> world_;
    std::unique_ptr<Platform::UI::UiTestDriver> driver_;
};

// Plays one chapter through its branches: the state "walk" ends in a question, Yes leads to
// "climb" with the chapter end, and No would lead to "leave". The backlog is then opened over the
// finished chapter.
TEST_F(ModalsEndToEndTest, QuestionChapterEndAndBacklogByClicks) {
    std::vector<std::shared_ptr<Command>> opening;
    const char* speakers[] = {"Mira", "Guide"};
    for (int i = 0; i < 24; ++i) {
        std::string text = "Line " + std::to_string(i + 1) + " of the walk to the old lighthouse.";
        // Indices 0, 5, 10, 15 and 20 are bold and 3, 10 and 17 coloured, so index 10 carries both
        // tags nested. The backlog check thus meets plain, single and nested markup.
        if (i % 5 == 0) text = "<b>" + text + "</b>";
        if (i % 7 == 3) text = "<color=#ffcc00>" + text + "</color>";
        opening.push_back(Line("t" + std::to_string(i), 0.1f * static_cast<float>(i), speakers[i % 2], text));
    }
    auto ask = Cmd<Commands::UI::PopupYesNo>("ask", 2.6f);
    ask->title = "The lighthouse";
    ask->text = "Climb the stairs to the lamp room?";
    // These ids must match the state names below. Only "climb" holds a chapter end, so a click
    // that answered No would leave the event list empty and the later wait would run out.
    ask->nextYesID = "climb";
    ask->nextNoID = "leave";
    opening.push_back(ask);
    Engine::SetChapter(
        MakeChapter("tale", {State("walk", opening),
                             State("climb", {Line("c1", 0.0f, "Mira", "We climbed all the way up. 灯台の上だ。"),
                                             Cmd<Commands::UI::ChapterEnd>("end", 0.6f)}),
                             State("leave", {Line("l1", 0.0f, "Mira", "We went home.")})}),
        nullptr);
    Engine::Load(std::nullopt, nullptr);

    // The question: the confirmation panel over the game, answered Yes by a click.
    GameModalUI& modals = *screen_->modals;
    // Fatal, because the lines below dereference the panel they look up.
    ASSERT_TRUE(StepUntil([&] { return modals.HasOpenModals(); }));
    driver_->Step(2);
    EXPECT_TRUE(driver_->Find("Game/GameModals/ModalConfirm")->ActiveInHierarchy());
    EXPECT_EQ(driver_->Find("Game/GameModals/ModalConfirm/Message")->GetComponent<Text>()->GetText(),
              "Climb the stairs to the lamp room?");
    // The layer blocks the screen below it.
    EXPECT_FALSE(driver_->Click("Game/BtnBacklog"));
    ASSERT_TRUE(driver_->Click("Game/GameModals/ModalConfirm/BtnOK")) << driver_->LastError();

    // The chapter end, shown by the story's listener.
    ASSERT_TRUE(StepUntil([&] { return !screen_->heard.empty(); }));
    EXPECT_EQ(screen_->heard, std::vector<std::string>{"chapterEnd(end)"});
    driver_->Step(3);
    EXPECT_TRUE(driver_->Find("Game/GameModals/ModalChapterEnd/BtnRestartFree")->ActiveInHierarchy());
    EXPECT_FALSE(driver_->Find("Game/GameModals/ModalChapterEnd/BtnRestartTicket")->ActiveInHierarchy());
    EXPECT_EQ(driver_->Find("Game/GameModals/ModalChapterEnd/BtnContinue/Text")->GetComponent<Text>()->GetText(),
              "Next chapter");
    ExpectPicture(driver_->Screenshot(), "chapter_end_modal.png");
    driver_->PressKey(Platform::Key::kBack);  // the end modal stays
    EXPECT_TRUE(modals.HasOpenModals());
    ASSERT_TRUE(driver_->Click("Game/GameModals/ModalChapterEnd/BtnContinue")) << driver_->LastError();
    // Recorded by the callback before it calls CloseAll; that call is what empties the modal stack
    // checked next.
    EXPECT_EQ(screen_->heard.back(), "continue");
    EXPECT_FALSE(modals.HasOpenModals());

    // The backlog opens at the newest line, without the style tags.
    ASSERT_TRUE(driver_->Click("Game/BtnBacklog")) << driver_->LastError();
    driver_->Step(3);
    BacklogUI& backlog = *screen_->backlog;
    ASSERT_TRUE(backlog.IsVisible());
    DynamicVScrollText& list = *backlog._scrollView;
    ASSERT_TRUE(list.Lines().has_value());
    // 24 lines of the walk and the one of "climb" make at least 25 rows; a wrapped line adds more.
    EXPECT_GT(list.Lines()->size(), 24u);
    EXPECT_EQ(list.Lines()->front().rfind("Mira: Line 1 of", 0), 0u) << list.Lines()->front();
    for (const auto& row : *list.Lines()) EXPECT_EQ(row.find('<'), std::string::npos) << row;
    // Value 0 is the newest end of the list; scrolling back raises it.
    EXPECT_FLOAT_EQ(backlog._scrollbar->Value(), 0.0f);
    // Row views may be null or inactive, so only active ones count. The highest row they show must
    // be the last line; with no active view the result stays -1 and the check fails.
    int newest = -1;
    for (const auto& view : list.RowViews()) {
        if (view && view->ActiveSelf()) newest = std::max(newest, list.RowOf(*view));
    }
    EXPECT_EQ(newest, static_cast<int>(list.Lines()->size()) - 1);

    // Scrolled back a little by the wheel, then compared.
    const float before = list.GetContentPosition();
    // A positive wheel amount moves towards older lines, so both the content position and the
    // scrollbar value have to grow.
    ASSERT_TRUE(driver_->Scroll("Game/Backlog/ScrollView", 3.0f)) << driver_->LastError();
    driver_->Step(3);
    EXPECT_GT(list.GetContentPosition(), before);
    EXPECT_GT(backlog._scrollbar->Value(), 0.0f);
    ExpectPicture(driver_->Screenshot(), "backlog_scrolled.png");

    // The back key closes it.
    driver_->PressKey(Platform::Key::kBack);
    driver_->Step();
    EXPECT_FALSE(backlog.IsVisible());
    EXPECT_EQ(screen_->heard.back(), "backlogClosed");
}

}  // namespace
}  // namespace Taleweave::Player::UI
