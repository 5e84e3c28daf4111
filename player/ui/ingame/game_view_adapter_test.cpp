// The story module's view on the in-game screen: what each call does to the panels and tells
// the app flow, premium answers bought through the store before they run (one purchase at a
// time, a late success after the offer was cleared dropped), and the backlog request.

#include "player/ui/ingame/game_view_adapter.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/font_chain.h"
#include "platform/ui/selectable.h"
#include "player/engine/story_context.h"
#include "player/ui/i18n_string.h"
#include "player/ui/ingame/game_ui_builder.h"
#include "player/ui/ingame/testing_fakes.h"

namespace Taleweave::Player::UI {
namespace {

class GameViewAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::UI::Text::SetDefaultFont(Platform::UI::FakeFontMetric::Shared());
        Platform::WorldOptions options;
        options.logSink = std::make_shared<Platform::CaptureSink>();
        world = std::make_unique<Platform::World>(std::move(options));
        view = &BuildGameUI(*world);
        adapter = GameViewAdapter::Create();
        ASSERT_TRUE(adapter);
        adapter->SetListener(listener);
        adapter->SetStore(store);
        world->Tick(1.0f / 60.0f);
    }
    void TearDown() override {
        adapter.reset();
        world.reset();
    }
    void Press(std::size_t index) {
        const auto& choices = view->_questions->Choices();
        ASSERT_LT(index, choices.size());
        choices[index]->GetComponent<Platform::UI::Button>()->Press();
    }

    // First, so that each test runs in a story context of its own that outlives the world.
    StoryContext::Scope story;
    std::unique_ptr<Platform::World> world;
    GameUIView* view = nullptr;
    std::shared_ptr<GameViewAdapter> adapter;
    std::shared_ptr<Testing::RecordingListener> listener = std::make_shared<Testing::RecordingListener>();
    std::shared_ptr<Testing::RecordingStore> store = std::make_shared<Testing::RecordingStore>();
};

TEST_F(GameViewAdapterTest, InstalledAsTheViewItHidesTheBoxAndReportsPanels) {
    EXPECT_EQ(Content::View().get(), adapter.get());
    EXPECT_FALSE(view->_textBox->GetObject().ActiveSelf());
    EXPECT_FALSE(view->_textBox->_readyIcon->GetObject().ActiveSelf());

    adapter->ShowText("Ann", "Hello there");
    adapter->SetTextBoxVisible(true);
    EXPECT_FALSE(adapter->IsTextComplete());
    world->Tick(1.0f / 60.0f);
    // Hiding while typing shows the whole text first.
    adapter->SetTextBoxVisible(false);
    EXPECT_TRUE(adapter->IsTextComplete());
    EXPECT_EQ(view->_textBox->_text->GetText(), "Hello there");
    adapter->SetTextBoxOpacity(2.0f);
    EXPECT_FLOAT_EQ(view->_textBox->BackgroundAlpha(), 1.0f);
    adapter->SetAutoIndicator(true);
    EXPECT_TRUE(view->_textBox->_autoOnBtn->GetObject().ActiveSelf());

    adapter->AddQuestion("A", "p.a", nullptr);
    adapter->AddQuestion("B", "p.b", nullptr);
    EXPECT_TRUE(view->_questions->GetObject().ActiveSelf());
    adapter->ClearQuestions();
    EXPECT_FALSE(view->_questions->GetObject().ActiveSelf());
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"textBox(1)", "textBox(0)", "choices(1)", "choices(1)", "choices(0)"}));

    adapter->SetJapaneseWrap(true);
    EXPECT_TRUE(adapter->JapaneseWrap());
    EXPECT_TRUE(view->_questions->_japanese);
}

TEST_F(GameViewAdapterTest, AFreeAnswerIsTakenAtOnce) {
    int taken = 0;
    adapter->AddQuestion("Stay", "p.stay", [&] { ++taken; });
    EXPECT_EQ(view->_questions->Choices().front()->GetObject().Name(), "Choice 0");
    Press(0);
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(store->purchases.empty());
}

TEST_F(GameViewAdapterTest, APremiumAnswerIsBoughtOnceThenTaken) {
    store->prices["p.key"] = 5;
    int taken = 0;
    adapter->AddQuestion("Buy the key", "p.key", [&] { ++taken; });
    const auto& choice = view->_questions->Choices().front();
    EXPECT_EQ(choice->GetObject().Name(), "PremiumChoice 0");
    EXPECT_EQ(choice->_priceText->GetText(), "5");

    Press(0);
    EXPECT_EQ(store->purchases, std::vector<std::string>{"p.key"});
    EXPECT_TRUE(adapter->PurchasePending());
    Press(0);  // while pending: no second purchase
    EXPECT_EQ(store->purchases.size(), 1u);
    EXPECT_EQ(taken, 0);

    store->Answer(false);  // failed: nothing, the answer stays on offer
    EXPECT_EQ(taken, 0);
    EXPECT_FALSE(adapter->PurchasePending());
    Press(0);  // a new try
    EXPECT_EQ(store->purchases.size(), 2u);
    store->Answer(true);  // taken without another press
    EXPECT_EQ(taken, 1);
    Press(0);  // bought: taken at once
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(store->purchases.size(), 2u);
}

TEST_F(GameViewAdapterTest, ASuccessAfterTheOfferWasClearedRunsNothing) {
    store->prices["p.key"] = 5;
    int taken = 0;
    adapter->AddQuestion("Buy the key", "p.key", [&] { ++taken; });
    Press(0);
    // The story moved on (a jump, a reset or a new batch clears the answers) ...
    adapter->ClearQuestions();
    EXPECT_FALSE(adapter->PurchasePending());
    // ... and a new offer may start its own purchase while the old one is still out.
    int takenAgain = 0;
    adapter->AddQuestion("Buy the key", "p.key", [&] { ++takenAgain; });
    Press(0);
    EXPECT_EQ(store->purchases.size(), 2u);
    store->Answer(true);  // the first purchase's late success
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(takenAgain, 0);
    EXPECT_TRUE(adapter->PurchasePending());
    store->Answer(true);
    EXPECT_EQ(takenAgain, 1);
}

TEST_F(GameViewAdapterTest, BacklogRequest) {
    auto& screen = world->CreateObject("backlog").AddComponent<Testing::FakeBacklogScreen>();
    view->SetBacklogScreen(&screen, &screen);
    // No text: no panel, the app flow is told anyway.
    view->OnBacklogBtn();
    EXPECT_FALSE(screen.shown);
    EXPECT_EQ(listener->calls, std::vector<std::string>{"backlog(1)"});
    listener->backlog = "Ann: hi\n";
    view->OnBacklogBtn();
    EXPECT_TRUE(screen.shown);
    EXPECT_EQ(screen.text, "Ann: hi\n");
    screen.SetVisible(false);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"backlog(1)", "backlog(1)", "backlog(0)"}));
}

}  // namespace
}  // namespace Taleweave::Player::UI
