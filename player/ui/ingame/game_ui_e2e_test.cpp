// A chapter played through the real engine, the story module and the in-game screen, drawn
// headless in the real fonts and driven by clicks by path: a speaker's typed lines, a tap that
// finishes a line and one that goes on, the hidden box, auto mode, a choice with one premium
// answer bought through the store, and a Japanese line. Pictures in the middle of typing and
// at the choice are compared with their expected pictures; TW_UPDATE_EXPECTED=1 writes them.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/guid.h"
#include "platform/host/png_file.h"
#include "platform/render/testing/render_test_support.h"
#include "platform/ui/font_chain.h"
#include "platform/ui/ui_test_driver.h"
#include "player/engine/command_types.h"
#include "player/engine/commands/flow.h"
#include "player/engine/commands/ui.h"
#include "player/engine/engine.h"
#include "player/engine/general.h"
#include "player/engine/modules/content/testing_view.h"
#include "player/engine/modules/richtext/japanese_line_breaker.h"
#include "player/engine/story_context.h"
#include "player/engine/testing/chapter_builders.h"
#include "player/ui/i18n_string.h"
#include "player/ui/ingame/game_ui_builder.h"
#include "player/ui/ingame/testing_fakes.h"
#include "player/ui/interface_services.h"

namespace Taleweave::Player::UI {
namespace {

using Player::Testing::Cmd;
using Player::Testing::MakeChapter;
using Player::Testing::State;

constexpr int kWidth = 360;
constexpr int kHeight = 640;
const std::string kJapanese = "扉の向こうには、誰もいない古い部屋が静かに広がっていた。";

std::shared_ptr<Commands::Content> Say(std::string id, float time, std::string speaker, std::string text) {
    auto c = Cmd<Commands::Content>(std::move(id), time);
    c->speaker = std::move(speaker);
    c->text = std::move(text);
    return c;
}
std::shared_ptr<Commands::UI::Choice> Pick(std::string id, std::string text, std::string next,
                                           std::optional<std::string> purchase = std::nullopt) {
    auto c = Cmd<Commands::UI::Choice>(std::move(id), 0.0f);
    c->SetText(std::move(text));
    c->nextID = std::move(next);
    c->SetPurchaseID(std::move(purchase));
    return c;
}

std::shared_ptr<Chapter> HouseChapter() {
    return MakeChapter(
        "house", {State("intro", {Say("l1", 0.0f, "Guide", "Welcome to the <b>old</b> house on the hill."),
                                  Say("l2", 0.5f, "Guide", "Nobody has lived here for years."),
                                  Say("l3", 1.0f, "Guide", "Shall we go in?")}),
                  State("ask", {Pick("stay", "Stay outside", "outside"),
                                Pick("enter", "Open the door", "inside", std::string("premium.door"))}),
                  State("inside", {Say("j1", 0.0f, "", kJapanese), Cmd<Commands::UI::ChapterEnd>("end", 0.0f)}),
                  State("outside",
                        {Say("o1", 0.0f, "", "You wait in the rain."), Cmd<Commands::UI::ChapterEnd>("end2", 0.0f)})});
}

class GameUIEndToEnd : public Platform::Testing::RenderTest {
protected:
    void SetUp() override {
        Platform::Testing::RenderTest::SetUp();
        auto chain = Platform::UI::FontChain::Default();
        ASSERT_TRUE(chain && chain->HasCharacter(U'\u3042')) << "the Japanese UI font is missing";
        RegisterCommandTypes();
        Platform::WorldOptions options;
        options.logSink = log_;
        options.guids = std::make_shared<Platform::SeededGuidSource>(7);
        world_ = std::make_unique<Platform::World>(std::move(options));
        driver_ = std::make_unique<Platform::UI::UiTestDriver>(*world_, kWidth, kHeight);
        driver_->SetTarget(Target(kWidth, kHeight));
        StoryContext::Current().inputSurface =
            Engine::InputSurface{[] {
                                     return std::pair<std::int32_t, std::int32_t>{kWidth, kHeight};
                                 },
                                 [world = world_.get()] { return Platform::UI::EventSystem::PointerOverUI(*world); }};
        world_->CreateObject("engine").AddComponent<Engine>();
        world_->CreateObject("general").AddComponent<General>();
        BuildGameUI(*world_);
        I18NString::SetI18N(std::map<std::string, std::string>{
            {"INGAME_AUTO", "AUTO"}, {"INGAME_AUTO_ON", "AUTO ▶"}, {"INGAME_HIDE", "HIDE"}, {"INGAME_BACKLOG", "LOG"}});
        adapter_ = GameViewAdapter::Create();
        ASSERT_TRUE(adapter_);
        adapter_->SetStore(store_);
        adapter_->SetListener(appListener_);
        Content::SetListener(storyListener_);
        content_ = &world_->CreateObject("content").AddComponent<Content>();
    }
    void TearDown() override {
        adapter_.reset();
        driver_.reset();
        world_.reset();
        Platform::Testing::RenderTest::TearDown();
    }

    Platform::Object& Find(std::string_view path) {
        Platform::Object* o = world_->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool Shown(std::string_view path) {
        Platform::Object* o = world_->Find(path);
        return o != nullptr && o->ActiveInHierarchy();
    }
    std::string Line() { return Find("GameUI/TextBox/Text").GetComponent<Platform::UI::Text>()->GetText(); }
    // A tap on the story (no control there).
    void TapStory() { driver_->ClickAt({kWidth * 0.5f, kHeight * 0.6f}); }
    void Click(std::string_view path) { ASSERT_TRUE(driver_->Click(path)) << driver_->LastError(); }
    int StepUntil(const std::function<bool()>& done, int limit = 600) {
        int frames = 0;
        while (!done() && frames < limit) {
            driver_->Step();
            ++frames;
        }
        return frames;
    }
    void ExpectPicture(const std::string& name) {
        const Platform::PixelImage shot = driver_->Screenshot({0.3f, 0.45f, 0.55f, 1.0f});
        ASSERT_EQ(shot.width, kWidth);
        ASSERT_EQ(shot.height, kHeight);
        EXPECT_TRUE(Platform::Testing::MatchesExpectedPicture(shot, name));
    }

    // First, so that each test runs in a story context of its own that outlives the world.
    InterfaceServices::Scope story_;
    std::shared_ptr<Platform::CaptureSink> log_ = std::make_shared<Platform::CaptureSink>();
    std::unique_ptr<Platform::World> world_;
    std::unique_ptr<Platform::UI::UiTestDriver> driver_;
    std::shared_ptr<GameViewAdapter> adapter_;
    std::shared_ptr<Testing::RecordingStore> store_ = std::make_shared<Testing::RecordingStore>();
    std::shared_ptr<Testing::RecordingListener> appListener_ = std::make_shared<Testing::RecordingListener>();
    std::shared_ptr<Player::Testing::RecordingListener> storyListener_ =
        std::make_shared<Player::Testing::RecordingListener>();
    Content* content_ = nullptr;
};

TEST_F(GameUIEndToEnd, AChapterPlayedByClicks) {
    store_->prices["premium.door"] = 5;
    driver_->Step(2);
    Engine::SetChapter(HouseChapter(), nullptr);
    Engine::Load(std::nullopt, nullptr);

    // The first line types out under the speaker's name.
    driver_->Step(10);
    EXPECT_TRUE(Shown("GameUI/TextBox"));
    EXPECT_TRUE(Shown("GameUI/TextBox/SpeakerBox"));
    EXPECT_EQ(Find("GameUI/TextBox/SpeakerBox/SpeakerBg/Speaker").GetComponent<Platform::UI::Text>()->GetText(),
              "Guide");
    EXPECT_NE(Line().find("<color=#00000000>"), std::string::npos) << Line();
    EXPECT_FALSE(Shown("GameUI/TextBox/ReadyIcon"));
    ExpectPicture("ingame_typing.png");

    // A tap finishes the line; the next goes on to the second line.
    TapStory();
    EXPECT_EQ(Line(), "Welcome to the <b>old</b> house on the hill.");
    StepUntil([&] { return Shown("GameUI/TextBox/ReadyIcon"); });
    EXPECT_TRUE(Shown("GameUI/TextBox/ReadyIcon"));
    TapStory();
    StepUntil([&] { return Line() == "Nobody has lived here for years."; });
    EXPECT_EQ(Line(), "Nobody has lived here for years.");
    EXPECT_EQ(storyListener_->calls, std::vector<std::string>{"input(l2)"});

    // The close button hides the box and pauses; a tap brings it back.
    Click("GameUI/TextBox/BtnClose");
    driver_->Step(2);
    EXPECT_FALSE(Shown("GameUI/TextBox"));
    EXPECT_TRUE(content_->Paused());
    TapStory();
    driver_->Step(2);
    EXPECT_TRUE(Shown("GameUI/TextBox"));
    EXPECT_FALSE(content_->Paused());
    EXPECT_EQ(Line(), "Nobody has lived here for years.");

    // Auto mode goes on by itself to the last line and on to the choice, which stops it.
    Click("GameUI/TextBox/BtnAutoOff");
    EXPECT_TRUE(content_->AutoMode());
    EXPECT_TRUE(Shown("GameUI/TextBox/BtnAutoOn"));
    EXPECT_FALSE(Shown("GameUI/TextBox/BtnAutoOff"));
    StepUntil([&] { return Line() == "Shall we go in?"; });
    EXPECT_EQ(Line(), "Shall we go in?");
    StepUntil([&] { return Shown("GameUI/Questions"); });
    ASSERT_TRUE(Shown("GameUI/Questions"));
    EXPECT_FALSE(content_->AutoMode());
    EXPECT_TRUE(Shown("GameUI/TextBox/BtnAutoOff"));
    driver_->Step(2);

    // The choice: one free answer and one premium with its price.
    ASSERT_TRUE(Shown("GameUI/Questions/Content/Choice 0"));
    ASSERT_TRUE(Shown("GameUI/Questions/Content/PremiumChoice 1"));
    EXPECT_EQ(Find("GameUI/Questions/Content/PremiumChoice 1/Price").GetComponent<Platform::UI::Text>()->GetText(),
              "5");
    ExpectPicture("ingame_choice.png");

    // Pressing it twice starts one purchase; its success takes the answer.
    Click("GameUI/Questions/Content/PremiumChoice 1");
    Click("GameUI/Questions/Content/PremiumChoice 1");
    EXPECT_EQ(store_->purchases, std::vector<std::string>{"premium.door"});
    adapter_->SetJapaneseWrap(true);
    store_->Answer(true);
    EXPECT_EQ(storyListener_->calls.back(), "choice(enter,inside,premium.door)");
    driver_->Step(2);
    EXPECT_FALSE(Shown("GameUI/Questions"));

    // The Japanese line, broken every 18 characters and without markup.
    StepUntil([&] {
        return Shown("GameUI/TextBox/TextJp") &&
               !Find("GameUI/TextBox/TextJp").GetComponent<Platform::UI::Text>()->GetText().empty();
    });
    EXPECT_FALSE(Shown("GameUI/TextBox/Text"));
    EXPECT_FALSE(Shown("GameUI/TextBox/SpeakerBox"));
    TapStory();
    EXPECT_EQ(Find("GameUI/TextBox/TextJp").GetComponent<Platform::UI::Text>()->GetText(),
              JapaneseLineBreaker::BreakLines(kJapanese, 18));
    StepUntil([&] { return Shown("GameUI/TextBox/ReadyIcon"); });
    TapStory();
    driver_->Step(2);
    EXPECT_EQ(storyListener_->calls.back(), "chapterEnd(end)");
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error), 0u);
}

TEST_F(GameUIEndToEnd, APurchaseThatSucceedsAfterTheChoiceWasLeftTakesNoAnswer) {
    store_->prices["premium.door"] = 5;
    driver_->Step(2);
    Engine::SetChapter(HouseChapter(), nullptr);
    const auto offer = [&] {
        Engine::Load(std::string("ask"), nullptr);
        StepUntil([&] { return Shown("GameUI/Questions/Content/PremiumChoice 1"); });
        Click("GameUI/Questions/Content/PremiumChoice 1");
    };
    const auto noChoiceTaken = [&] {
        for (const std::string& call : storyListener_->calls)
            EXPECT_EQ(call.rfind("choice(", 0), std::string::npos) << call;
    };

    // A jump elsewhere while the store works: its success must not take the answer (the
    // story would otherwise jump on to the answer's target).
    offer();
    ASSERT_EQ(store_->purchases.size(), 1u);
    Engine::Jump(std::string("outside"), true, nullptr);
    driver_->Step(3);
    EXPECT_FALSE(Shown("GameUI/Questions"));
    EXPECT_FALSE(adapter_->PurchasePending());
    store_->Answer(true);
    StepUntil([&] { return Line() == "You wait in the rain."; }, 120);
    noChoiceTaken();
    EXPECT_EQ(Line(), "You wait in the rain.");

    // A reset likewise.
    store_->prices["premium.door"] = 5;
    offer();
    ASSERT_EQ(store_->purchases.size(), 2u);
    Engine::Reset();
    driver_->Step(3);
    EXPECT_FALSE(Shown("GameUI/Questions"));
    EXPECT_FALSE(adapter_->PurchasePending());
    store_->Answer(true);
    driver_->Step(2);
    noChoiceTaken();
}

TEST_F(GameUIEndToEnd, RenderedIntoATargetWhileTypingShowsTheWholeLine) {
    driver_->Step(2);
    Engine::SetChapter(HouseChapter(), nullptr);
    Engine::Load(std::nullopt, nullptr);
    driver_->Step(3);
    ASSERT_FALSE(adapter_->IsTextComplete());

    auto target = Target(kWidth, kHeight);
    content_->RenderTo(*target);  // the story module forwards to its view
    EXPECT_TRUE(adapter_->IsTextComplete());
    EXPECT_EQ(Line(), "Welcome to the <b>old</b> house on the hill.");
    driver_->Step();
    const Platform::PixelImage picture = Device().ReadPixels(target.get());
    ASSERT_EQ(picture.width, kWidth);
    // The line's last words ("house on the hill.") are drawn: light pixels on the dark panel
    // right of where the typed part ended.
    int light = 0;
    for (int y = 480; y < 510; ++y) {
        for (int x = 180; x < 340; ++x) {
            const auto p = Platform::Testing::PixelAt(picture, x, y);
            if (p[0] > 180 && p[1] > 180 && p[2] > 180) ++light;
        }
    }
    EXPECT_GT(light, 40);
    if (HasFailure() || std::getenv("TW_UPDATE_EXPECTED") != nullptr) {
        Platform::WritePng(::testing::TempDir() + "actual_rendered.png", picture);
    }
    // The camera draws to the screen again and the canvas follows the screen again.
    EXPECT_EQ(GameUIView::Instance()->_camera->TargetTexture(), nullptr);
    EXPECT_TRUE(GameUIView::Instance()->_canvas->DrivesRoot());
    EXPECT_EQ(GameUIView::Instance()->_canvas->WorldCamera(), nullptr);
}

}  // namespace
}  // namespace Taleweave::Player::UI
