// The jackpot screen end to end, headless on GL: made and registered by CreateJackpot,
// started by the ad reward flow over the fake commerce server, played by taps on its paths
// with frames stepped, and checked on the drawn picture by colour.

#include "app/ui/jackpot_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/flow/commerce/ad_reward_flow.h"
#include "app/flow/commerce/testing/fake_commerce.h"
#include "app/flow/minigames/minigame_registry.h"
#include "app/ui/app_ui.h"
#include "platform/audio/audio_device.h"
#include "platform/core/clock.h"
#include "platform/core/input.h"
#include "platform/render/testing/render_test_support.h"
#include "platform/services/ads_service.h"
#include "platform/services/fake_ad_networks.h"
#include "platform/services/frame_tasks.h"
#include "platform/ui/font_chain.h"
#include "platform/ui/screen_check.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_test_driver.h"
#include "player/engine/story_context.h"
#include "player/ui/i18n_string.h"
#include "player/ui/interface_services.h"
#include "player/ui/menus/countdown_label.h"

namespace Taleweave::App::UI {
namespace {

using namespace Commerce::Testing;
using Platform::Testing::PixelAt;
using Platform::Testing::Rgba;

constexpr int kWidth = 360;
constexpr int kHeight = 640;

Rgba Bytes(Platform::Color c) {
    return {static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
            static_cast<int>(c.b * 255.0f + 0.5f), 255};
}

class JackpotScreenTest : public Platform::Testing::RenderTest, protected CommerceFakes {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        auto fonts = Platform::UI::FontChain::Default();
        ASSERT_TRUE(fonts && fonts->HasCharacter(U'7')) << "the UI fonts are missing";
        home_ = std::filesystem::path(::testing::TempDir()) /
                ("jackpot_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(home_);
        Platform::WorldOptions options;
        options.logSink = logSink_;
        options.random = std::make_shared<Platform::SeededRandom>(7);
        options.paths = Platform::AppPaths::UnderRoot(home_);
        world_ = std::make_unique<Platform::World>(options);
        driver_ = std::make_unique<Platform::UI::UiTestDriver>(*world_, kWidth, kHeight);
        driver_->SetTarget(Target(kWidth, kHeight));
        audio_ = Platform::CreateSilentAudioDevice();
        Player::UI::I18NString::SetI18N(kEnglish);

        JackpotScreenOptions screenOptions;
        screenOptions.audio = audio_.get();
        screenOptions.font = fonts;
        std::string error;
        screen_ = CreateJackpot(*world_, registry_, screenOptions, &error);
        ASSERT_TRUE(screen_) << error;

        ads_ = Platform::AdsService::Create("u", {"offer", "inter", "unit-std", "", "game"},
                                            {video_, wall_, interstitial_}, tasks_, {});
        tasks_.EndFrame();
        flow_ = std::make_unique<Commerce::AdRewardFlow>(Commerce::AdRewardFlow::Parts{
            *ads_, server, registry_, menu, loading, engine, host, tasks_, clock_, world_->Log()});
        Commerce::BonusInfo bonus;
        bonus.minigameName = "slot";
        bonus.minigameBadge = "new";
        bonus.minigameAvailable = true;
        flow_->InitUI(bonus);
        server.status.points = 120;
        registry_.SetPoints(120);
        driver_->Step(2);
    }
    void TearDown() override {
        flow_.reset();
        screen_.reset();
        driver_.reset();
        world_.reset();
        std::filesystem::remove_all(home_);
        RenderTest::TearDown();
    }

    // The mini-game button of the menu: the flow starts "slot" through the registry.
    void Open() {
        ASSERT_TRUE(menu.minigameAction);
        menu.minigameAction();
        driver_->Step(40);  // past the fade-in
    }
    ::testing::AssertionResult Tap(std::string_view path) {
        if (!driver_->Click(JackpotScreen::PathOf(path))) return ::testing::AssertionFailure() << driver_->LastError();
        return ::testing::AssertionSuccess();
    }
    // A tap, the server's answer, three taps to stop the reels; returns with the reels on their
    // symbols, before the last one has settled (1.6 s after the third tap).
    void Spin(Commerce::MinigameResult result) {
        server.minigameResult = result;
        ASSERT_TRUE(Tap("BtnSpin"));
        EXPECT_EQ(screen_->Game()->CurrentPhase(), Jackpot::Phase::AwaitingResult);
        EXPECT_FALSE(screen_->Find("BtnExit")->ActiveInHierarchy());
        server.Flush();
        EXPECT_EQ(screen_->Game()->CurrentPhase(), Jackpot::Phase::Spinning);
        driver_->Step(20);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tap("BtnSpin"));
        driver_->Step(70);
        EXPECT_EQ(screen_->Game()->CurrentPhase(), Jackpot::Phase::LastReelStopping);
    }
    void Settle() {
        driver_->Step(40);
        EXPECT_EQ(screen_->Game()->CurrentPhase(), Jackpot::Phase::ShowingResult);
    }
    // A win of 10 points, its effects run to their end (16 s): the counter up, the stars out,
    // the coins falling.
    void Win() {
        Spin({10, "lemon", 0, true, 0});
        Settle();
        driver_->Step(64, 0.25f);
    }
    std::string TextAt(std::string_view path) const {
        Platform::Object* object = screen_->Find(path);
        auto* text = object != nullptr ? object->GetComponent<Platform::UI::Text>() : nullptr;
        return text != nullptr ? text->GetText() : "<none>";
    }
    bool Active(std::string_view path) const {
        Platform::Object* object = screen_->Find(path);
        return object != nullptr && object->ActiveInHierarchy();
    }
    // How many pixels of the object's screen rectangle (shrunk by `inset` on each side) are
    // within `tolerance` of `color`.
    int CountNear(const Platform::PixelImage& shot, std::string_view path, Rgba color, int tolerance,
                  int inset = 0) const {
        const auto rect = Platform::UI::ScreenRectOf(*world_, *screen_->Find(path));
        EXPECT_TRUE(rect.has_value()) << path;
        if (!rect) return 0;
        int count = 0;
        for (int y = static_cast<int>(rect->y) + inset; y < static_cast<int>(rect->y + rect->height) - inset; ++y) {
            for (int x = static_cast<int>(rect->x) + inset; x < static_cast<int>(rect->x + rect->width) - inset; ++x) {
                if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
                const Rgba p = PixelAt(shot, x, shot.height - 1 - y);
                bool near = true;
                for (int c = 0; c < 3; ++c) near = near && std::abs(p[c] - color[c]) <= tolerance;
                count += near ? 1 : 0;
            }
        }
        return count;
    }
    // The symbol each reel shows in its window: the one at its centre in the picture.
    void ExpectReelsShow(const Platform::PixelImage& shot, const std::vector<int>& symbols) {
        const auto defaults = JackpotScreen::DefaultSymbols();
        for (int r = 0; r < 3; ++r) {
            const std::string reel = "Machine/Window/Reel" + std::to_string(r);
            const int shown =
                CountNear(shot, reel, Bytes(defaults[static_cast<std::size_t>(symbols[r])].color), 12, 20);
            EXPECT_GT(shown, 300) << reel << " does not show " << defaults[static_cast<std::size_t>(symbols[r])].name;
        }
    }

    // The English texts of the screen, with the form for one point.
    inline static const std::map<std::string, std::string> kEnglish = {{"JACKPOT_TITLE", "JACKPOT"},
                                                                       {"JACKPOT_POINTS_CAPTION", "Your points"},
                                                                       {"JACKPOT_AVAILABLE", "Tap to play!"},
                                                                       {"JACKPOT_UNAVAILABLE", "Come back later"},
                                                                       {"JACKPOT_LOSE", "No luck this time"},
                                                                       {"BUTTON_BACK", "Back"},
                                                                       {"JACKPOT_MUTE", "Mute"},
                                                                       {"JACKPOT_UNMUTE", "Unmute"},
                                                                       {"JACKPOT_WIN_POINTS", "{0} pts"},
                                                                       {"JACKPOT_WIN_POINTS_ONE", "1 pt"}};

    // First, so that the screen's texts are this test's.
    Player::UI::InterfaceServices::Scope story_;
    std::filesystem::path home_;
    std::shared_ptr<Platform::FakeVideoAdNetwork> video_ = std::make_shared<Platform::FakeVideoAdNetwork>();
    std::shared_ptr<Platform::FakeOfferWallNetwork> wall_ = std::make_shared<Platform::FakeOfferWallNetwork>();
    std::shared_ptr<Platform::FakeInterstitialNetwork> interstitial_ =
        std::make_shared<Platform::FakeInterstitialNetwork>();
    Platform::ManualFrameTasks tasks_;
    Platform::ManualClock clock_{1'700'000'000'000};
    std::unique_ptr<Platform::World> world_;
    // Declared before the screen: the game it holds keeps a reference to the screen.
    MinigameRegistry registry_{log_};
    std::unique_ptr<Platform::UI::UiTestDriver> driver_;
    std::unique_ptr<Platform::AudioDevice> audio_;
    std::unique_ptr<JackpotScreen> screen_;
    std::shared_ptr<Platform::AdsService> ads_;
    std::unique_ptr<Commerce::AdRewardFlow> flow_;
};

TEST_F(JackpotScreenTest, BuiltHiddenAndRegistered) {
    EXPECT_EQ(registry_.Names(), std::vector<std::string>{"slot"});
    EXPECT_FALSE(screen_->IsShown());
    EXPECT_EQ(screen_->SymbolCount(), 8);
    EXPECT_EQ(screen_->ReelCount(), 3);
    EXPECT_FLOAT_EQ(screen_->ReelWidth(1), 140.0f);
    const std::vector<std::string> paths = {"Background",
                                            "BtnSpin",
                                            "PointsText",
                                            "Machine/Window/Reel0/cherry",
                                            "Machine/Window/Reel2/seven",
                                            "AvailableText",
                                            "UnavailableText",
                                            "LoseText",
                                            "Glows/Glow3",
                                            "ChestClosed",
                                            "ChestOpened",
                                            "WinPoints",
                                            "Coins/Coin0",
                                            "Stars/Star0",
                                            "BtnMute",
                                            "BtnUnmute",
                                            "BtnExit",
                                            "Fade"};
    EXPECT_TRUE(Platform::UI::Build::CheckNamedChildren(*screen_->Find(""), paths).empty());
    // Hidden, it takes no taps and draws nothing.
    EXPECT_FALSE(Tap("BtnExit"));
    const Platform::PixelImage shot = driver_->Screenshot();
    EXPECT_EQ(PixelAt(shot, kWidth / 2, kHeight / 2), (Rgba{0, 0, 0, 255}));

    // A layout the game refuses leaves no screen behind.
    JackpotScreenOptions one;
    one.symbols = {{"seven", nullptr, Platform::Color::White()}};
    std::string error;
    EXPECT_EQ(CreateJackpot(*world_, registry_, one, &error), nullptr);
    EXPECT_EQ(error, "the jackpot needs at least two symbols");
    driver_->Step();
    int canvases = 0;
    for (Platform::Object* root : world_->Roots()) canvases += root->Name() == JackpotScreen::kCanvasName ? 1 : 0;
    EXPECT_EQ(canvases, 1);
    EXPECT_EQ(registry_.Names().size(), 1u);
}

TEST_F(JackpotScreenTest, WinningSpinThroughTheFlowIsDrawnAndTheExitCloses) {
    Open();
    ASSERT_TRUE(screen_->IsShown());
    EXPECT_TRUE(journal.Has("engine disabled"));
    EXPECT_EQ(TextAt("PointsText"), "120");
    EXPECT_TRUE(Active("AvailableText"));
    EXPECT_FALSE(Active("UnavailableText"));
    EXPECT_FALSE(Active("Fade"));
    ASSERT_NE(screen_->MusicSource(), nullptr);
    EXPECT_TRUE(screen_->MusicSource()->IsPlaying());

    Spin({250, "lemon", 0, false, 1'700'000'900});
    EXPECT_TRUE(journal.Has("server minigame start"));
    for (int r = 0; r < 3; ++r) EXPECT_EQ(screen_->Game()->Reel(r).Target(), 2) << r;  // "lemon"
    EXPECT_GT(screen_->EffectSource()->OneShotCount(), 0u);

    // Drawn: the three lemons in their windows and the points total.
    const Platform::PixelImage shot = driver_->Screenshot();
    ExpectReelsShow(shot, {2, 2, 2});
    EXPECT_GT(CountNear(shot, "PointsText", {250, 250, 235, 255}, 30), 40);
    EXPECT_EQ(CountNear(shot, "Machine/Window/Reel1", Bytes(JackpotScreen::DefaultSymbols()[7].color), 12, 20), 0);
    Settle();

    // The win: the chest, then the counter up to the points won, the stars at the end.
    driver_->Step(20, 0.25f);  // 5 s
    EXPECT_TRUE(Active("ChestClosed"));
    EXPECT_TRUE(Active("Glows/Glow0"));
    driver_->Step(44, 0.25f);  // 16 s
    EXPECT_TRUE(Active("ChestOpened"));
    EXPECT_FALSE(Active("ChestClosed"));
    EXPECT_EQ(TextAt("WinPoints"), "250 pts");
    EXPECT_TRUE(Active("Stars"));
    EXPECT_FLOAT_EQ(screen_->Game()->TimelineRemaining(), 0.0f);

    // The tap that ends the play: the flow applies the new status, the game turns unavailable.
    ASSERT_TRUE(Tap("BtnSpin"));
    EXPECT_EQ(screen_->Game()->CurrentPhase(), Jackpot::Phase::Idle);
    ASSERT_FALSE(host.applied.empty());
    EXPECT_EQ(host.applied.back().points, 370);
    registry_.SetPoints(host.applied.back().points);  // as the app flow's ApplyStatus does
    driver_->Step();
    EXPECT_EQ(TextAt("PointsText"), "370");
    EXPECT_TRUE(Active("UnavailableText"));
    EXPECT_FALSE(Active("AvailableText"));
    EXPECT_FALSE(Active("Glows"));
    ASSERT_TRUE(Tap("BtnSpin"));  // unavailable: nothing
    EXPECT_EQ(screen_->Game()->CurrentPhase(), Jackpot::Phase::Idle);

    // The exit fades out, hides the screen and hands back to the flow.
    ASSERT_TRUE(Tap("BtnExit"));
    driver_->Step(10);
    EXPECT_TRUE(Active("Fade"));
    EXPECT_FALSE(journal.Has("house ad slot"));
    driver_->Step(30);
    EXPECT_FALSE(screen_->IsShown());
    EXPECT_TRUE(journal.Has("house ad slot"));
    EXPECT_TRUE(engine.enabled);
    EXPECT_FALSE(screen_->MusicSource()->IsPlaying());
    const Platform::PixelImage closed = driver_->Screenshot();
    EXPECT_EQ(PixelAt(closed, kWidth / 2, kHeight / 2), (Rgba{0, 0, 0, 255}));
}

// The win's screen, the counter up and the stars out while the coins fall: the counter stands
// clear of the slot machine's frame, and every text shows whole, over the glow, the coins and
// the stars.
TEST_F(JackpotScreenTest, TheWinsCounterStandsClearOfTheMachineAndNothingHidesATextOfTheWin) {
    Open();
    Win();
    ASSERT_TRUE(Active("Stars"));
    ASSERT_TRUE(Active("Coins/Coin0"));
    EXPECT_EQ(TextAt("WinPoints"), "10 pts");
    const auto counter = Platform::UI::ScreenRectOf(*world_, *screen_->Find("WinPoints"));
    const auto machine = Platform::UI::ScreenRectOf(*world_, *screen_->Find("Machine"));
    ASSERT_TRUE(counter && machine);
    const bool apart = counter->y >= machine->y + machine->height || counter->y + counter->height <= machine->y;
    EXPECT_TRUE(apart) << "the counter at " << counter->y << ".." << counter->y + counter->height
                       << " overlaps the machine at " << machine->y << ".." << machine->y + machine->height;
    // The coins fall through the whole screen: wherever they are, no text is hidden.
    for (int frame = 0; frame < 40; ++frame) {
        driver_->Step(1, 0.05f);
        ASSERT_EQ(Platform::UI::CheckScreen(*world_, kWidth, kHeight), std::vector<std::string>{}) << frame;
    }
}

// The built-in pictures are drawn when the screen first shows, not when it is made: the app
// makes it at every start, and most readers never open it. Shown, the symbols are their shapes
// (a lemon leaves the corners of its box to the reel), and the glow, the coins and the stars
// have their pictures.
TEST_F(JackpotScreenTest, TheBuiltInArtIsDrawnWhenTheScreenFirstShows) {
    const std::vector<std::string> pictured = {"Machine/Window/Reel0/cherry",
                                               "Machine/Window/Reel2/seven",
                                               "Glows/Glow0",
                                               "Glows/Glow3",
                                               "Coins/Coin0",
                                               "Stars/Star7"};
    const auto sprite = [&](const std::string& path) {
        Platform::Object* object = screen_->Find(path);
        auto* image = object != nullptr ? object->GetComponent<Platform::UI::Image>() : nullptr;
        return image != nullptr ? image->GetSprite() : nullptr;
    };
    for (const std::string& path : pictured) EXPECT_EQ(sprite(path), nullptr) << path << " drawn before it shows";

    Open();
    for (const std::string& path : pictured) EXPECT_NE(sprite(path), nullptr) << path;
    EXPECT_EQ(sprite("Machine/Window/Reel0/cherry"), sprite("Machine/Window/Reel1/cherry"));  // one for the reels
    Spin({250, "lemon", 0, false, 1'700'000'900});  // the reels on their lemons, before the win's glow
    const Platform::PixelImage shot = driver_->Screenshot();
    const Rgba lemon = Bytes(JackpotScreen::DefaultSymbols()[2].color);
    const Rgba reel = Bytes({0.97f, 0.95f, 0.9f, 1.0f});
    for (int r = 0; r < 3; ++r) {
        const std::string path = "Machine/Window/Reel" + std::to_string(r) + "/lemon";
        const auto box = Platform::UI::ScreenRectOf(*world_, *screen_->Find(path));
        ASSERT_TRUE(box.has_value()) << path;
        const auto at = [&](float fx, float fy) {
            return PixelAt(shot, static_cast<int>(box->x + fx * box->width),
                           shot.height - 1 - static_cast<int>(box->y + fy * box->height));
        };
        const auto near = [](Rgba a, Rgba b) {
            for (int c = 0; c < 3; ++c) {
                if (std::abs(a[c] - b[c]) > 12) return false;
            }
            return true;
        };
        EXPECT_TRUE(near(at(0.5f, 0.5f), lemon)) << path << ": the centre is the lemon";
        EXPECT_TRUE(near(at(0.5f, 0.3f), lemon)) << path;
        for (const auto& [fx, fy] : {std::pair{0.08f, 0.08f}, {0.92f, 0.08f}, {0.08f, 0.92f}, {0.92f, 0.92f}})
            EXPECT_TRUE(near(at(fx, fy), reel)) << path << ": a corner of its box at " << fx << ", " << fy;
    }
}

TEST_F(JackpotScreenTest, LosingSpinMuteAndTheBackKey) {
    Open();
    // Muted: the setting is stored, the other button shows, the music stops.
    ASSERT_TRUE(Tap("BtnMute"));
    EXPECT_EQ(world_->Settings().GetInt(Jackpot::kMuteKey), 1);
    EXPECT_FALSE(Active("BtnMute"));
    EXPECT_TRUE(Active("BtnUnmute"));
    EXPECT_FALSE(screen_->SoundEnabled());
    EXPECT_FALSE(screen_->MusicSource()->IsPlaying());

    Spin({0, "", 0, true, 0});
    Settle();
    EXPECT_EQ(screen_->EffectSource()->OneShotCount(), 0u);
    std::vector<int> shown;
    for (int r = 0; r < 3; ++r) shown.push_back(screen_->Game()->Reel(r).Target());
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    driver_->Step(60, 0.05f);  // the lose label turns in for 3 s
    EXPECT_TRUE(Active("LoseText"));
    const Platform::PixelImage shot = driver_->Screenshot();
    ExpectReelsShow(shot, shown);
    EXPECT_GT(CountNear(shot, "LoseText", {140, 204, 255, 255}, 30), 40);
    EXPECT_GT(CountNear(shot, "PointsText", {250, 250, 235, 255}, 30), 40);

    ASSERT_TRUE(Tap("BtnSpin"));
    EXPECT_FALSE(Active("LoseText"));
    EXPECT_TRUE(Active("AvailableText"));
    ASSERT_TRUE(Tap("BtnUnmute"));
    EXPECT_EQ(world_->Settings().GetInt(Jackpot::kMuteKey), 0);
    EXPECT_TRUE(screen_->MusicSource()->IsPlaying());

    // The back key closes it as the exit button does.
    driver_->PressKey(Platform::Key::kBack);
    driver_->Step(40);
    EXPECT_FALSE(screen_->IsShown());
    EXPECT_TRUE(journal.Has("house ad slot"));

    // Started again, it plays from where it was left, with the fade-in first.
    menu.minigameAction();
    driver_->Step();
    EXPECT_TRUE(screen_->IsShown());
    EXPECT_TRUE(Active("Fade"));
}

// Every label is a text of the reader's language and follows it; the win counter counts the
// points as the language does. In Japanese the screen reads in Japanese, and every text fits.
TEST_F(JackpotScreenTest, TheLabelsAndTheCounterSpeakTheReadersLanguage) {
    Open();
    EXPECT_EQ(TextAt("Title"), "JACKPOT");
    EXPECT_EQ(TextAt("BtnExit/Text"), "Back");
    EXPECT_EQ(screen_->WinPointsText(1), "1 pt");
    EXPECT_EQ(screen_->WinPointsText(250), "250 pts");

    Player::UI::I18NString::SetI18N(std::map<std::string, std::string>{{"JACKPOT_TITLE", "ジャックポット"},
                                                                       {"JACKPOT_POINTS_CAPTION", "所持ポイント"},
                                                                       {"JACKPOT_AVAILABLE", "タップしてスタート！"},
                                                                       {"JACKPOT_UNAVAILABLE", "また後で遊んでね"},
                                                                       {"JACKPOT_LOSE", "残念、はずれ！"},
                                                                       {"BUTTON_BACK", "戻る"},
                                                                       {"JACKPOT_MUTE", "音を消す"},
                                                                       {"JACKPOT_UNMUTE", "音を出す"},
                                                                       {"JACKPOT_WIN_POINTS", "{0}pt"},
                                                                       {"JACKPOT_WIN_POINTS_ONE", "1pt"}});
    driver_->Step();
    const std::pair<const char*, const char*> shown[] = {{"Title", "ジャックポット"},
                                                         {"PointsCaption", "所持ポイント"},
                                                         {"AvailableText", "タップしてスタート！"},
                                                         {"UnavailableText", "また後で遊んでね"},
                                                         {"LoseText", "残念、はずれ！"},
                                                         {"BtnExit/Text", "戻る"},
                                                         {"BtnMute/Text", "音を消す"},
                                                         {"BtnUnmute/Text", "音を出す"}};
    for (const auto& [path, text] : shown) EXPECT_EQ(TextAt(path), text) << path;
    EXPECT_EQ(screen_->WinPointsText(1), "1pt");
    EXPECT_EQ(screen_->WinPointsText(250), "250pt");
    EXPECT_EQ(Platform::UI::CheckScreen(*world_, kWidth, kHeight), std::vector<std::string>{});
}

// A win counter's text too wide for its box at the counter's size (a key the language table
// lacks, a longer language's words) shrinks to fit it, on the screen.
TEST_F(JackpotScreenTest, ALongWinCounterShrinksIntoItsBox) {
    Open();
    Win();
    screen_->SetWinPoints(true, screen_->WinPointsText(250) + " JACKPOT_WIN_POINTS", 1.0f);
    driver_->Step();
    EXPECT_EQ(Platform::UI::CheckScreen(*world_, kWidth, kHeight), std::vector<std::string>{});
}

TEST_F(JackpotScreenTest, DrawnOverTheMenuAndUnderTheLoadingLayerAndTheModals) {
    namespace PUI = Player::UI;
    // The interface's texts and loading layer are this test's.
    Player::UI::InterfaceServices::Scope story;
    {
        AppUIOptions options;
        options.clock = std::make_shared<Platform::ManualClock>(int64_t{1'800'000'000} * 1000);
        AppUI app(*world_, options);
        std::vector<std::string> order;
        for (Platform::UI::Canvas* canvas : Platform::UI::Canvas::RootCanvases(*world_))
            order.push_back(canvas->GetObject().Name());
        EXPECT_EQ(order, (std::vector<std::string>{"GameUI", "MenuCanvas", "JackpotCanvas", "LoadingCanvas",
                                                   "ModalCanvas", "AdCanvas"}));
        driver_->Step(2);  // the loading screen comes up with the first frame
        app.Loading().ShowLoadingScreen(false);
        app.Menu().ShowMainMenu();
        Open();
        // The jackpot covers the menu's buttons; a message of the menu covers the jackpot.
        const std::string shop = "MenuCanvas/Menu/Screens/MainMenu/Content/BtnShop";
        const std::optional<Platform::Vector2> at = driver_->ScreenCenter(shop);
        ASSERT_TRUE(at.has_value());
        Platform::Object* hit = nullptr;
        EXPECT_FALSE(Platform::UI::PressReaches(*world_, *driver_->Find(shop), *at, &hit));
        EXPECT_EQ(hit, screen_->Find("BtnSpin"));
        EXPECT_TRUE(Tap("BtnExit"));
        driver_->Step(40);
        app.Menu().ShowMessage(std::nullopt, "Later", nullptr);
        menu.minigameAction();
        driver_->Step(40);
        EXPECT_TRUE(screen_->IsShown());
        EXPECT_FALSE(Tap("BtnExit"));
        EXPECT_TRUE(driver_->Click(app.PathOf("menu/ok")));
        EXPECT_TRUE(Tap("BtnExit"));
        driver_->Step(2);
    }
}

}  // namespace
}  // namespace Taleweave::App::UI
