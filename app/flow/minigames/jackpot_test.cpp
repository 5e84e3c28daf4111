/*
 * Plays the slot game against a recording view, with seeded random numbers, a real settings file
 * and frames stepped by hand. The fixture keeps the callbacks the game hands out with a request,
 * so a test decides when the result or the failure arrives. A typical run starts the game, waits
 * out the fade-in, taps, answers, taps three times for the reels and then steps frames to look at
 * the effects. Frames last a whole number of timeline ticks, which lets the tests check the timing
 * to a single frame.
 */
#include "app/flow/minigames/jackpot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/flow/minigames/fake_jackpot_view.h"
#include "platform/core/log.h"
#include "platform/core/persistent_settings.h"
#include "platform/core/random.h"

namespace Taleweave::App {
namespace {

// 0.0101 s is 10 ticks of the engine's timeline (seconds x 999.99994, truncated).
constexpr float kFrame = 0.0101f;

// Owns what the game refers to: settings, registry and random source. The counters tell how often
// the game asked, reported a result and left.
class JackpotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so tests do not see each other's settings, and removed
        // first in case an earlier run left it behind.
        file_ = std::filesystem::path(::testing::TempDir()) /
                ("jackpot_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
        std::filesystem::remove(file_);
        settings_ = std::make_unique<Platform::PersistentSettings>(file_, log_);
        registry_ = std::make_unique<MinigameRegistry>(log_);
    }
    void TearDown() override { std::filesystem::remove(file_); }

    // Replaces random_, to which a game made earlier still holds a reference, so that game must
    // not be played on.
    std::shared_ptr<Jackpot> Make(FakeJackpotView& view, std::uint32_t seed = 1) {
        random_ = std::make_unique<Platform::SeededRandom>(seed);
        std::string error;
        auto game = Jackpot::Create(view, *registry_, *settings_, *random_, &error);
        EXPECT_TRUE(game) << error;
        return game;
    }
    // The game's requests for a result, kept to be answered.
    Minigame::RequestResult Requests() {
        return [this](Minigame::PostResult post, Minigame::PostFailure fail) {
            ++requests_;
            // A new request overwrites the callbacks of the one before, so a test answers the
            // latest one.
            pending_ = std::move(post);
            failed_ = std::move(fail);
        };
    }
    // Starts the game and lets the fade-in finish.
    void Start(Jackpot& game) {
        game.StartGame(
            Requests(), [this] { ++results_; }, [this] { ++exits_; });
        // 60 frames are 0.6 s on the timeline, past the 0.5 s fade during which taps are ignored.
        Frames(game, 60);
    }
    void Frames(Jackpot& game, int count) {
        for (int i = 0; i < count; ++i) {
            time_ += kFrame;
            game.Update(kFrame, time_, false);
        }
    }
    // Frames until the result effects begin; the count of frames it took.
    int UntilShowingResult(Jackpot& game) {
        int frames = 0;
        // The limit of 1000 frames keeps a game that gets stuck from hanging the test; the caller
        // then sees the wrong count or phase.
        while (game.CurrentPhase() != Jackpot::Phase::ShowingResult && frames < 1000) {
            Frames(game, 1);
            ++frames;
        }
        return frames;
    }

    std::filesystem::path file_;
    Platform::Logger log_{std::make_shared<Platform::CaptureSink>()};
    std::unique_ptr<Platform::PersistentSettings> settings_;
    std::unique_ptr<MinigameRegistry> registry_;
    std::unique_ptr<Platform::RandomSource> random_;
    Minigame::PostResult pending_;
    Minigame::PostFailure failed_;
    int requests_ = 0;
    int results_ = 0;
    int exits_ = 0;
    // Hundredths of a second since the win effects began, as the winning test counts them.
    int elapsed_ = 0;
    double time_ = 0.0;
};

TEST_F(JackpotTest, CreationNeedsTwoSymbolsMatchingNamesAndThreeReels) {
    Platform::SeededRandom rng(1);
    struct Case {
        std::vector<std::string> names;
        int symbols;
        int reels;
    };
    // In order: one name, no names with one symbol, two names for three symbols, and two reels
    // instead of three.
    for (const Case& c : {Case{{"a"}, -1, 3}, Case{{}, 1, 3}, Case{{"a", "b"}, 3, 3}, Case{{"a", "b"}, -1, 2}}) {
        FakeJackpotView view(c.names, c.reels);
        view.symbolCount = c.symbols;
        std::string error;
        EXPECT_FALSE(Jackpot::Create(view, *registry_, *settings_, rng, &error));
        EXPECT_FALSE(error.empty());
    }
    // A refused game must not be left in the registry.
    EXPECT_TRUE(registry_->Names().empty());
    FakeJackpotView view({"a", "b"});
    auto game = Make(view);
    EXPECT_EQ(registry_->Names(), (std::vector<std::string>{"slot"}));
    EXPECT_FALSE(view.shown);
}

TEST_F(JackpotTest, ReelStripPositions) {
    FakeJackpotView view({"a", "b", "c", "d"});
    auto game = Make(view);
    // Width 100: spacing 80, four symbols; symbol i centred at i/4 of the strip.
    EXPECT_FLOAT_EQ(view.poses[std::make_pair(0, 0)].y, 0.0f);
    EXPECT_FLOAT_EQ(view.poses[std::make_pair(0, 1)].y, 80.0f);
    // Half a strip away from the centre wraps to the lower end: 0.5 + 0.5 becomes 0, and (0 - 0.5)
    // * 320 is -160.
    EXPECT_FLOAT_EQ(view.poses[std::make_pair(0, 2)].y, -160.0f);
    EXPECT_FLOAT_EQ(view.poses[std::make_pair(0, 3)].y, -80.0f);
    EXPECT_FLOAT_EQ(view.poses[std::make_pair(0, 0)].scale, 0.7f * 100.0f / 128.0f);
}

// Symbols are drawn at random, so the rule is tried over a hundred seeds. With three symbols an
// unguarded draw would repeat its neighbour about every third time.
TEST_F(JackpotTest, LosingPlaysNeverShowEqualNeighbours) {
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        FakeJackpotView view({"a", "b", "c"});
        // Each game registers under the same name, so each seed gets an empty registry.
        registry_ = std::make_unique<MinigameRegistry>(log_);
        auto game = Make(view, seed);
        game->SetAvailable(true);
        Start(*game);
        game->OnInput();
        ASSERT_EQ(game->CurrentPhase(), Jackpot::Phase::AwaitingResult);
        // The icon is one the layout knows, yet with 0 points it must not steer the reels.
        pending_(0, "b");
        // The three taps need no frames between them: a rolling reel does not block input, and its
        // target is known from the tap on.
        game->OnInput();
        game->OnInput();
        game->OnInput();
        EXPECT_NE(game->Reel(1).Target(), game->Reel(0).Target()) << seed;
        EXPECT_NE(game->Reel(2).Target(), game->Reel(1).Target()) << seed;
    }
}

// Walks a lost play through its phases and tries a tap at each point where it must be ignored.
TEST_F(JackpotTest, LosingPlayPhasesAndTiming) {
    FakeJackpotView view({"a", "b", "c"});
    auto game = Make(view);
    game->SetAvailable(true);
    game->StartGame(
        Requests(), [this] { ++results_; }, [this] { ++exits_; });
    Frames(*game, 10);
    game->OnInput();  // during the fade-in: nothing
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::Idle);
    Frames(*game, 50);
    EXPECT_FALSE(view.fadeActive);
    game->OnInput();
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::AwaitingResult);
    EXPECT_FALSE(view.exitVisible);
    game->OnInput();  // no result yet: nothing
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::AwaitingResult);
    pending_(0, "");
    pending_(500, "a");  // a second answer changes nothing
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::Spinning);
    Frames(*game, 20);
    game->OnInput();
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::FirstReelStopped);
    game->OnInput();
    game->OnInput();
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::LastReelStopping);
    // The third reel settles 1.6 s after its tap; the frame's check runs before the reels move.
    EXPECT_EQ(UntilShowingResult(*game), 161);
    // The effect is put on the timeline after that timeline has ticked, so its first event runs
    // one frame later.
    Frames(*game, 1);
    EXPECT_TRUE(view.loseActive);
    game->OnInput();  // during the lose animation: nothing
    // With the frame above this makes 299 frames, or 2.99 s of the 3 s turn.
    Frames(*game, 298);
    game->OnInput();  // 10 ms before the end of the 3 s turn: still ignored
    EXPECT_EQ(results_, 0);
    // The 300th frame empties the timeline, and the same tap now ends the play and reports the
    // result.
    Frames(*game, 1);
    game->OnInput();
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::Idle);
    EXPECT_EQ(results_, 1);
    EXPECT_TRUE(view.exitVisible);
    EXPECT_FALSE(view.loseActive);
    // One for each reel, played when it has settled on its symbol.
    EXPECT_EQ(std::count(view.effects.begin(), view.effects.end(), "click002"), 3);
}

TEST_F(JackpotTest, WinningPlayShowsTheIconAndCountsThePoints) {
    FakeJackpotView view({"cherry", "bell", "seven"});
    auto game = Make(view);
    game->SetAvailable(true);
    Start(*game);
    game->OnInput();
    pending_(250, "seven");
    game->OnInput();
    game->OnInput();
    game->OnInput();
    // "seven" has index 2, and its name overrides the random draw on each reel.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(game->Reel(r).Target(), 2);
    UntilShowingResult(*game);
    // From here the effects' clock runs 10 ms per frame.
    auto at = [&](int hundredths) { Frames(*game, hundredths - elapsed_), elapsed_ = hundredths; };
    // Up to 10.99 s the closed chest is on show and the counter is still hidden.
    at(1099);
    EXPECT_FALSE(view.winPointsActive);
    EXPECT_TRUE(view.glowActive);
    at(1100);
    EXPECT_TRUE(view.winPointsActive);
    EXPECT_TRUE(view.chestOpened);
    EXPECT_EQ(view.winPointsText, "0 pts");
    // 12.65 s is halfway through the 1.3 s count that starts at 12 s, so half of the 250 points
    // show.
    at(1265);
    EXPECT_EQ(view.winPointsText, "125 pts");
    at(1330);
    EXPECT_EQ(view.winPointsText, "250 pts");
    // Within the step from 14.3 s to 15.3 s the counter shrinks back, with its text unchanged and
    // the stars still to come.
    at(1500);
    EXPECT_EQ(view.winPointsText, "250 pts");
    EXPECT_FALSE(view.stars);
    // One frame past the last event at 15.3 s. The timeline is empty by then, so the tap below is
    // accepted.
    at(1531);
    EXPECT_TRUE(view.stars);
    game->OnInput();
    EXPECT_EQ(results_, 1);
    EXPECT_FALSE(view.glowActive);
}

// The first reel's symbol is random and the other two must copy it. Four symbols and thirty seeds
// make an accidental match on every pass practically impossible.
TEST_F(JackpotTest, WinningPlayWithAnUnknownIconRepeatsOneRandomSymbol) {
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        FakeJackpotView view({"a", "b", "c", "d"});
        registry_ = std::make_unique<MinigameRegistry>(log_);
        auto game = Make(view, seed);
        game->SetAvailable(true);
        Start(*game);
        game->OnInput();
        pending_(10, "unknown");
        game->OnInput();
        game->OnInput();
        game->OnInput();
        EXPECT_EQ(game->Reel(1).Target(), game->Reel(0).Target());
        EXPECT_EQ(game->Reel(2).Target(), game->Reel(0).Target());
    }
}

// The first three are ties, which go to the even number whether that is up or down; 124.6 is
// rounded the usual way.
TEST(JackpotPoints, BankersRounding) {
    EXPECT_EQ(Jackpot::RoundPoints(1.5f), 2);
    EXPECT_EQ(Jackpot::RoundPoints(2.5f), 2);
    EXPECT_EQ(Jackpot::RoundPoints(0.5f), 0);
    EXPECT_EQ(Jackpot::RoundPoints(124.6f), 125);
}

TEST_F(JackpotTest, MuteIsKeptInTheSettingsAndAvailabilityGatesPlay) {
    FakeJackpotView view({"a", "b"});
    auto game = Make(view);
    game->SetPoints(987);
    EXPECT_EQ(view.pointsText, "987");
    Start(*game);
    EXPECT_TRUE(view.soundEnabled);
    game->OnMute();
    EXPECT_EQ(settings_->GetInt("jackpot.mute"), 1);
    EXPECT_EQ(Platform::PersistentSettings(file_, log_).GetInt("jackpot.mute"), 1);  // written at once
    // Starting again reads the stored choice, so the second visit begins muted.
    Start(*game);
    EXPECT_FALSE(view.soundEnabled);
    EXPECT_FALSE(view.muteVisible);

    game->SetAvailable(false);
    EXPECT_TRUE(view.unavailableVisible);
    // The fade-in is over, so it is the missing availability that stops this tap.
    game->OnInput();
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::Idle);
    view.effects.clear();
    game->SetAvailable(true);
    // This tap would play a click with the sound on; the effects were cleared before to show that
    // none is added.
    game->OnInput();
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::AwaitingResult);
    EXPECT_TRUE(view.effects.empty());  // muted: no effect plays
}

// Leaving takes 0.5 s and is allowed while a request is open. The play is not given up by it.
TEST_F(JackpotTest, ExitFadesOutAndKeepsThePhase) {
    FakeJackpotView view({"a", "b"});
    auto game = Make(view);
    game->SetAvailable(true);
    game->StartGame(
        Requests(), [this] { ++results_; }, [this] { ++exits_; });
    game->OnExit();  // the fade-in runs: ignored
    Frames(*game, 60);
    game->OnInput();
    // The back key is handled at the end of Update, after the timeline has ticked, so the fade-out
    // gets its first 10 ms in the next frame.
    game->Update(kFrame, time_, true);  // the back key
    // 0.49 s of the fade have passed here; the two frames after it cross the 0.5 s at which the
    // host is told.
    Frames(*game, 49);
    EXPECT_EQ(exits_, 0);
    Frames(*game, 2);
    EXPECT_EQ(exits_, 1);
    EXPECT_FALSE(view.shown);
    // The open request survives the exit, so its answer can still start the reels.
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::AwaitingResult);
}

// A request that fails ends the play before it began: the exit and the available label show
// again, and a tap asks once more, in this visit and after leaving and coming back.
TEST_F(JackpotTest, AFailedRequestShowsTheExitAndTakesTheNextPlay) {
    // No points or icon are involved here: the point is that a failure leads back to Idle, from
    // where the next tap makes a new request.
    FakeJackpotView view({"a", "b"});
    auto game = Make(view);
    game->SetAvailable(true);
    Start(*game);
    game->OnInput();
    ASSERT_EQ(game->CurrentPhase(), Jackpot::Phase::AwaitingResult);
    EXPECT_FALSE(view.exitVisible);
    EXPECT_FALSE(view.availableVisible);
    failed_();
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::Idle);
    EXPECT_TRUE(view.exitVisible);
    EXPECT_TRUE(view.availableVisible);
    // A failed request is not a finished play, so the host gets no result call.
    EXPECT_EQ(results_, 0);
    game->OnInput();
    EXPECT_EQ(requests_, 2);
    failed_();
    failed_();  // a repeated failure changes nothing
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::Idle);

    // From Idle the exit is open at once, as a failure leaves nothing on the timeline.
    game->OnExit();
    Frames(*game, 60);
    EXPECT_EQ(exits_, 1);
    Start(*game);
    game->OnInput();
    EXPECT_EQ(requests_, 3);
    pending_(5, "b");
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::Spinning);
    // The reels already spin on the result, so the late failure must neither end the play nor
    // bring the exit back.
    failed_();  // a failure after the result changes nothing
    EXPECT_EQ(game->CurrentPhase(), Jackpot::Phase::Spinning);
    EXPECT_FALSE(view.exitVisible);
}

}  // namespace
}  // namespace Taleweave::App
