/*
 * Tests the ad rewards against fakes held in memory, with time and replies moved by hand. The
 * fixture hands one AdRewardFlow the fake ad networks, a stub game and a manual clock, and each
 * test presses the buttons that the flow has installed on the fake menu. A server reply waits for
 * server.Flush() and a video result for tasks_.EndFrame(), so a test can look at the loading
 * indicator and the engine between two steps. The outcome is read from the menu's texts, the
 * statuses applied to the host and the journal, whose order of events also counts.
 */
#include "app/flow/commerce/ad_reward_flow.h"

#include <gtest/gtest.h>

#include "app/flow/commerce/testing/fake_commerce.h"
#include "app/flow/minigames/minigame_registry.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/services/ads_service.h"
#include "platform/services/fake_ad_networks.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::App::Commerce {
namespace {

using namespace Testing;
using Platform::VideoAdResult;

// Keeps the callbacks of StartGame, so that the test decides when the game asks for a result, has
// shown it or is left. The points start at -1, which tells "no result yet" from a result of 0.
struct StubGame final : Minigame {
    std::string Name() const override { return "slot"; }
    // The callbacks stay after a play, so Play can ask again without a second start.
    void StartGame(RequestResult request, std::function<void()> result, std::function<void()> exit) override {
        onRequestResult = std::move(request);
        onResult = std::move(result);
        onExit = std::move(exit);
    }
    void SetAvailable(bool a) override { available = a; }
    // Does nothing, so that points changes through a result and not through a balance.
    void SetPoints(std::int32_t) override {}
    // Asks the host for a result, as a tap would.
    void Play() {
        // Exactly one of the two should run for each request; failures counts the second, so a
        // test can also see that it ran no more than once.
        onRequestResult(
            [this](std::int32_t p, const std::string& i) {
                points = p;
                icon = i;
            },
            [this] { ++failures; });
    }
    RequestResult onRequestResult;
    std::function<void()> onResult, onExit;
    bool available = false;
    std::int32_t points = -1;
    std::string icon;
    int failures = 0;
};

class AdRewardTest : public ::testing::Test, protected CommerceFakes {
protected:
    void SetUp() override {
        registry_.Register(game_);
        ads_ = Platform::AdsService::Create("u", {"offer", "inter", "unit-std", "", "game"},
                                            {video_, wall_, interstitial_}, tasks_, {});
        tasks_.EndFrame();
        flow_ = std::make_unique<AdRewardFlow>(
            AdRewardFlow::Parts{*ads_, server, registry_, menu, loading, engine, host, tasks_, clock_, log_});
        bonus_.adBonusPoints = 50;
        bonus_.minigameName = "slot";
        bonus_.minigameBadge = "new";
        bonus_.minigameAvailable = true;
    }

    // Plays the mini-game up to the shown result.
    void PlayTo(std::int32_t points, std::int32_t extraMultiplier) {
        // In field order: points, icon, extra multiplier, still available, no next time. The steps
        // below build on each other: the action starts the game, which gives it its callbacks,
        // Play uses them, Flush brings the answer, and onResult reports it as shown.
        server.minigameResult = {points, "seven", extraMultiplier, true, 0};
        menu.minigameAction();
        game_->Play();
        server.Flush();
        game_->onResult();
    }

    std::shared_ptr<Platform::FakeVideoAdNetwork> video_ = std::make_shared<Platform::FakeVideoAdNetwork>();
    std::shared_ptr<Platform::FakeOfferWallNetwork> wall_ = std::make_shared<Platform::FakeOfferWallNetwork>();
    std::shared_ptr<Platform::FakeInterstitialNetwork> interstitial_ =
        std::make_shared<Platform::FakeInterstitialNetwork>();
    Platform::ManualFrameTasks tasks_;
    // In milliseconds; as seconds this is 1,700,000,000, which still fits the 32-bit stamps used
    // below.
    Platform::ManualClock clock_{1'700'000'000'000};
    Platform::Logger log_{std::make_shared<Platform::CaptureSink>()};
    MinigameRegistry registry_{log_};
    std::shared_ptr<StubGame> game_ = std::make_shared<StubGame>();
    std::shared_ptr<Platform::AdsService> ads_;
    // Declared after the services it refers to, so it is destroyed before them.
    std::unique_ptr<AdRewardFlow> flow_;
    BonusInfo bonus_;
};

// Three ways out: no connection, nothing to show, and a wall that was shown and dismissed. The
// last one needs a fresh status, as points may have been earned.
TEST_F(AdRewardTest, OfferWallGivesTheEngineBackInEveryOutcome) {
    flow_->InitUI(bonus_);
    flow_->OnOfferWall();  // not connected: failed at once
    EXPECT_TRUE(engine.enabled);
    EXPECT_FALSE(loading.Up());

    wall_->connected = true;
    flow_->OnOfferWall();
    EXPECT_FALSE(engine.enabled);
    wall_->RequestSucceeded("OfferWall");  // nothing to show
    EXPECT_TRUE(engine.enabled);
    EXPECT_FALSE(loading.Up());

    // The balance the server will report; the flow learns it at the Flush after the dismissal.
    server.status.points = 70;
    wall_->contentAvailable["OfferWall"] = true;
    flow_->OnOfferWall();
    wall_->RequestSucceeded("OfferWall");
    wall_->Dismiss("OfferWall");
    EXPECT_TRUE(engine.enabled);
    EXPECT_TRUE(loading.Up());  // until the fresh status arrives
    server.Flush();
    EXPECT_FALSE(loading.Up());
    EXPECT_EQ(host.applied.back().points, 70);
}

// The question names the points on offer as the language counts them: one point in the
// singular where the table has that text.
TEST_F(AdRewardTest, TheVideoQuestionCountsThePointsOnOffer) {
    host.texts["GET_ADBONUS_POINT_ONE"] = "Watch for 1 point?";
    video_->ready["rewardedVideo"] = true;
    // The 1 must pick the "_ONE" text added above and the 2 the general one, so a lookup that
    // ignores the count fails on one of them.
    for (const auto& [points, question] : {std::pair{1, "Watch for 1 point?"}, std::pair{2, "Watch for 2 points?"}}) {
        BonusInfo offer = bonus_;
        offer.adBonusPoints = points;
        flow_->InitUI(offer);
        ASSERT_TRUE(menu.videoBonusHandler);
        menu.videoBonusHandler();
        ASSERT_FALSE(menu.confirms.empty());
        EXPECT_EQ(menu.confirms.back(), question);
        // The engine is paused while the question is open, and a press is ignored in a paused
        // engine, so the question has to be closed before the next turn.
        menu.Answer(false);
    }
}

TEST_F(AdRewardTest, VideoBonus) {
    BonusInfo none = bonus_;
    none.adBonusPoints = 0;
    // Run before the offer of 50, while no handler has been set yet.
    flow_->InitUI(none);
    EXPECT_FALSE(menu.videoBonusHandler);
    flow_->InitUI(bonus_);
    ASSERT_TRUE(menu.videoBonusHandler);

    menu.videoBonusHandler();  // nothing ready
    EXPECT_EQ(menu.messages.back(), "NO_AD_ERROR");
    video_->ready["rewardedVideo"] = true;
    // The ad is ready by now, so the missing question can come from the pause alone.
    engine.paused = true;
    menu.videoBonusHandler();  // menu open: ignored
    EXPECT_TRUE(menu.confirms.empty());
    engine.paused = false;

    menu.videoBonusHandler();
    EXPECT_EQ(menu.confirms.back(), "Watch for 50 points?");
    EXPECT_TRUE(engine.paused);
    menu.Answer(false);
    EXPECT_FALSE(engine.paused);

    menu.videoBonusHandler();
    menu.Answer(true);
    EXPECT_FALSE(engine.enabled);
    EXPECT_TRUE(loading.Up());
    // The result reaches the flow at the end of the frame. The engine is back then, while the
    // indicator stays up until the server has answered.
    video_->Finish(VideoAdResult::Finished);
    tasks_.EndFrame();
    EXPECT_TRUE(engine.enabled);
    server.Flush();
    EXPECT_FALSE(loading.Up());
    EXPECT_EQ(host.applied.back().points, 50);
    EXPECT_FALSE(engine.paused);

    menu.videoBonusHandler();
    menu.Answer(true);
    // A skipped ad earns nothing: the error is shown, and the engine stays paused until the reader
    // closes it.
    video_->Finish(VideoAdResult::Skipped);
    tasks_.EndFrame();
    EXPECT_TRUE(journal.Has("error Unable to request video reward"));
    EXPECT_FALSE(loading.Up());
    EXPECT_TRUE(engine.paused);
    host.Ok();
    EXPECT_FALSE(engine.paused);
}

// Plays the game once per row and checks the question, the message, the request for the ad bonus
// and the final points.
TEST_F(AdRewardTest, MultiplierAdOutcomes) {
    video_->ready["rewardedVideo"] = true;
    enum class Ad { None, Short, Long, Failed, Declined };
    struct Case {
        std::int32_t extra;
        Ad ad;
        double watched;
        bool confirm;
        int adBonusRequests;
        const char* message;
    };
    // The limit is kShortestMultiplierAdSeconds, 3.0: an ad of 2.9 seconds that reports success is
    // refused with its own message, while one of exactly 3.0 counts. Without an extra multiplier,
    // or without a ready ad, there is no question.
    const Case cases[] = {
        {0, Ad::Long, 5.0, false, 0, nullptr},    {2, Ad::Short, 2.9, true, 0, "NO_AD_ERROR_2"},
        {2, Ad::Long, 3.0, true, 1, nullptr},     {1, Ad::Failed, 5.0, true, 0, "NO_AD_ERROR"},
        {1, Ad::Declined, 0.0, true, 0, nullptr}, {3, Ad::None, 0.0, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Names the row in a failure: extra 2 with Short (1) gives 21.
        SCOPED_TRACE(c.extra * 10 + static_cast<int>(c.ad));
        video_->ready["rewardedVideo"] = c.ad != Ad::None;
        // The rows share the fakes, so what the last one left is cleared; the checks on exact
        // counts and points then hold for this row alone.
        server.adBonusRequests = 0;
        menu.confirms.clear();
        menu.messages.clear();
        host.applied.clear();
        server.status.points = 0;
        flow_->InitUI(bonus_);
        PlayTo(100, c.extra);
        EXPECT_EQ(game_->points, 100);
        EXPECT_EQ(!menu.confirms.empty(), c.confirm);
        if (c.confirm) {
            // The extra comes on top of the game's own points, so an extra of 2 is offered as x3.
            EXPECT_EQ(menu.confirms.back(), "Watch for x" + std::to_string(c.extra + 1) + "?");
            menu.Answer(c.ad != Ad::Declined);
            if (c.ad != Ad::Declined) {
                // Watched on the frame clock: the wall clock does not move (a headless run's
                // frames outrun it).
                tasks_.Advance(c.watched);
                // Short also reports Finished; the time watched is all that sets it apart from
                // Long. Failed comes after 5.0 seconds, so a long watch does not make up for a
                // failure.
                video_->Finish(c.ad == Ad::Failed ? VideoAdResult::Failed : VideoAdResult::Finished);
                tasks_.EndFrame();
                server.Flush();
                EXPECT_FALSE(loading.Up());
            }
        }
        if (c.message) {
            ASSERT_FALSE(menu.messages.empty());
            EXPECT_EQ(menu.messages.back(), c.message);
            EXPECT_TRUE(host.applied.empty());  // the status follows the message
            menu.CloseMessage();
        }
        EXPECT_EQ(server.adBonusRequests, c.adBonusRequests);
        // One status in all, even where both the game's start and the ad bonus were answered with
        // one.
        ASSERT_EQ(host.applied.size(), 1u);
        // With the multiplier: 100 from the game plus extra x 100 from the ad bonus.
        EXPECT_EQ(host.applied.back().points, c.adBonusRequests ? 100 + 100 * c.extra : 100);
    }
}

TEST_F(AdRewardTest, MinigameAvailabilityAndLeaving) {
    bonus_.minigameAvailable = false;
    // Five seconds in the past, so the game opens at InitUI although the login answer calls it
    // unavailable.
    bonus_.minigameAvailableAt = static_cast<std::int32_t>(clock_.UtcNowSeconds() - 5);
    flow_->InitUI(bonus_);
    EXPECT_TRUE(game_->available);  // the stamp has passed

    game_->available = true;
    // Closes the game after this play and opens it again 90 seconds from now.
    server.minigameResult = {0, "", 0, false, static_cast<std::int32_t>(clock_.UtcNowSeconds() + 90)};
    menu.minigameAction();
    EXPECT_TRUE(journal.Has("ui=mg"));
    EXPECT_FALSE(engine.enabled);
    game_->Play();
    server.Flush();
    game_->onResult();
    EXPECT_FALSE(game_->available);
    // The stamp is compared with the clock and the wait runs on the frame tasks, so both move. The
    // clock goes first, so that a task that wakes already sees the new time. At 89 seconds the
    // game is still closed, at 90 it opens.
    clock_.Advance(89);
    tasks_.Advance(89);
    EXPECT_FALSE(game_->available);
    clock_.Advance(1);
    tasks_.Advance(1);
    EXPECT_TRUE(game_->available);

    // Cleared so that the comparison below covers leaving the game and nothing before it.
    journal.events.clear();
    game_->onExit();
    EXPECT_EQ(journal.events,
              (std::vector<std::string>{"ui=", "engine enabled", "engine paused", "house ad slot", "engine resumed"}));
}

// A failed start request shows the error and tells the game, which gets no result; the next
// play asks again and gets one.
TEST_F(AdRewardTest, NoMatchingGameNoButtonAndAFailedStartTellsTheGame) {
    // The registry holds just "slot", so this name finds no game.
    bonus_.minigameName = "dice";
    flow_->InitUI(bonus_);
    EXPECT_FALSE(menu.minigameAction);
    bonus_.minigameName = "slot";
    flow_->InitUI(bonus_);
    menu.minigameAction();
    server.next = FakeCommerceServer::Answer::Refuse;
    game_->Play();
    server.Flush();
    EXPECT_TRUE(journal.Has("error refused"));
    EXPECT_EQ(game_->points, -1);
    EXPECT_EQ(game_->failures, 1);
    server.next = FakeCommerceServer::Answer::Ok;
    server.minigameResult = {10, "seven", 0, true, 0};
    // The game was not started again: the request callback from the first start must still work
    // after a failure.
    game_->Play();
    server.Flush();
    EXPECT_EQ(game_->points, 10);
    EXPECT_EQ(game_->failures, 1);
}

// A result that comes after a new run has begun (the language changed meanwhile) still reaches
// the game, which would otherwise wait for it for ever.
TEST_F(AdRewardTest, AResultForAnEarlierRunStillReachesTheGame) {
    flow_->InitUI(bonus_);
    menu.minigameAction();
    server.minigameResult = {10, "seven", 0, true, 0};
    game_->Play();
    // Begins a new run while the answer to Play is still held by the fake server.
    flow_->InitUI(bonus_);
    server.Flush();
    EXPECT_EQ(game_->points, 10);
}

}  // namespace
}  // namespace Taleweave::App::Commerce
