// The story module's view on the in-game screen: what each call does to the panels and tells
// the app flow, premium answers bought through the store before they run (one purchase at a
// time, a late success after the offer was cleared dropped), and the backlog request.

#include "player/ui/ingame/game_view_adapter.h"

#include <gtest/gtest.h>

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

class GameViewAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::WorldOptions options;
        options.logSink = std::make_shared<Platform::CaptureSink>();
        world_ = std::make_unique<Platform::World>(std::move(options));
        Platform::UI::UiWorld::Of(*world_).defaultFont = Platform::UI::FakeFontMetric::Instance();
        view_ = &BuildGameUI(*world_);
        adapter_ = GameViewAdapter::Create();
        ASSERT_TRUE(adapter_);
        adapter_->SetListener(listener_);
        adapter_->SetStore(store_);
        world_->Tick(1.0f / 60.0f);
    }
    void TearDown() override {
        adapter_.reset();
        world_.reset();
    }
    void Press(std::size_t index) {
        const auto& choices = view_->_questions->Choices();
        ASSERT_LT(index, choices.size());
        choices[index]->GetComponent<Platform::UI::Button>()->Press();
    }

    // First, so that each test runs in a story context of its own that outlives the world.
    InterfaceServices::Scope story_;
    std::unique_ptr<Platform::World> world_;
    GameUIView* view_ = nullptr;
    std::shared_ptr<GameViewAdapter> adapter_;
    std::shared_ptr<Testing::RecordingListener> listener_ = std::make_shared<Testing::RecordingListener>();
    std::shared_ptr<Testing::RecordingStore> store_ = std::make_shared<Testing::RecordingStore>();
};

TEST_F(GameViewAdapterTest, InstalledAsTheViewItHidesTheBoxAndReportsPanels) {
    EXPECT_EQ(Content::View().get(), adapter_.get());
    EXPECT_FALSE(view_->_textBox->GetObject().ActiveSelf());
    EXPECT_FALSE(view_->_textBox->_readyIcon->GetObject().ActiveSelf());

    adapter_->ShowText("Ann", "Hello there");
    adapter_->SetTextBoxVisible(true);
    EXPECT_FALSE(adapter_->IsTextComplete());
    world_->Tick(1.0f / 60.0f);
    // Hiding while typing shows the whole text first.
    adapter_->SetTextBoxVisible(false);
    EXPECT_TRUE(adapter_->IsTextComplete());
    EXPECT_EQ(view_->_textBox->_text->GetText(), "Hello there");
    adapter_->SetTextBoxOpacity(2.0f);
    EXPECT_FLOAT_EQ(view_->_textBox->BackgroundAlpha(), 1.0f);
    adapter_->SetAutoIndicator(true);
    EXPECT_TRUE(view_->_textBox->_autoOnBtn->GetObject().ActiveSelf());

    adapter_->AddQuestion("A", "p.a", nullptr);
    adapter_->AddQuestion("B", "p.b", nullptr);
    EXPECT_TRUE(view_->_questions->GetObject().ActiveSelf());
    adapter_->ClearQuestions();
    EXPECT_FALSE(view_->_questions->GetObject().ActiveSelf());
    EXPECT_EQ(listener_->calls,
              (std::vector<std::string>{"textBox(1)", "textBox(0)", "choices(1)", "choices(1)", "choices(0)"}));

    adapter_->SetJapaneseWrap(true);
    EXPECT_TRUE(adapter_->JapaneseWrap());
    EXPECT_TRUE(view_->_questions->_japanese);
}

TEST_F(GameViewAdapterTest, AFreeAnswerIsTakenAtOnce) {
    int taken = 0;
    adapter_->AddQuestion("Stay", "p.stay", [&] { ++taken; });
    EXPECT_EQ(view_->_questions->Choices().front()->GetObject().Name(), "Choice 0");
    Press(0);
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(store_->purchases.empty());
}

TEST_F(GameViewAdapterTest, APremiumAnswerIsBoughtOnceThenTaken) {
    store_->prices["p.key"] = 5;
    int taken = 0;
    adapter_->AddQuestion("Buy the key", "p.key", [&] { ++taken; });
    const auto& choice = view_->_questions->Choices().front();
    EXPECT_EQ(choice->GetObject().Name(), "PremiumChoice 0");
    EXPECT_EQ(choice->_priceText->GetText(), "5");

    Press(0);
    EXPECT_EQ(store_->purchases, std::vector<std::string>{"p.key"});
    EXPECT_TRUE(adapter_->PurchasePending());
    Press(0);  // while pending: no second purchase
    EXPECT_EQ(store_->purchases.size(), 1u);
    EXPECT_EQ(taken, 0);

    store_->Answer(false);  // failed: nothing, the answer stays on offer
    EXPECT_EQ(taken, 0);
    EXPECT_FALSE(adapter_->PurchasePending());
    Press(0);  // a new try
    EXPECT_EQ(store_->purchases.size(), 2u);
    store_->Answer(true);  // taken without another press
    EXPECT_EQ(taken, 1);
    Press(0);  // bought: taken at once
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(store_->purchases.size(), 2u);
}

TEST_F(GameViewAdapterTest, ASuccessAfterTheOfferWasClearedRunsNothing) {
    store_->prices["p.key"] = 5;
    int taken = 0;
    adapter_->AddQuestion("Buy the key", "p.key", [&] { ++taken; });
    Press(0);
    // The story moved on (a jump, a reset or a new batch clears the answers) ...
    adapter_->ClearQuestions();
    EXPECT_FALSE(adapter_->PurchasePending());
    // ... and a new offer may start its own purchase while the old one is still out.
    int takenAgain = 0;
    adapter_->AddQuestion("Buy the key", "p.key", [&] { ++takenAgain; });
    Press(0);
    EXPECT_EQ(store_->purchases.size(), 2u);
    store_->Answer(true);  // the first purchase's late success
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(takenAgain, 0);
    EXPECT_TRUE(adapter_->PurchasePending());
    store_->Answer(true);
    EXPECT_EQ(takenAgain, 1);
}

TEST_F(GameViewAdapterTest, BacklogRequest) {
    auto& screen = world_->CreateObject("backlog").AddComponent<Testing::FakeBacklogScreen>();
    view_->SetBacklogScreen(&screen, &screen);
    // No text: no panel, the app flow is told anyway.
    view_->OnBacklogBtn();
    EXPECT_FALSE(screen.shown);
    EXPECT_EQ(listener_->calls, std::vector<std::string>{"backlog(1)"});
    listener_->backlog = "Ann: hi\n";
    view_->OnBacklogBtn();
    EXPECT_TRUE(screen.shown);
    EXPECT_EQ(screen.text, "Ann: hi\n");
    screen.SetVisible(false);
    EXPECT_EQ(listener_->calls, (std::vector<std::string>{"backlog(1)", "backlog(1)", "backlog(0)"}));
}

}  // namespace
}  // namespace Taleweave::Player::UI
