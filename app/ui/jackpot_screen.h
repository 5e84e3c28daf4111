#pragma once
// JackpotScreen: the slot-machine game's screen, a JackpotView on the UI toolkit. It builds
// its own canvas into a world, drives the bound game once per frame while shown (the back
// key closes it), sends the taps of its buttons to the game and plays the game's sounds on an
// audio output when one is given (none: silent).
//
// Canvas "JackpotCanvas" (sorting 5: over the menu, under the loading layer and the modals):
//   Jackpot                   the game's object; active only while the game is shown
//     Background
//     BtnSpin                 the play area: a tap is the game's input (start, stop a reel,
//                             end a play)
//     Machine/Window/Reel0..2 the slot rectangles; each clips its symbol images, one per
//                             symbol, named after the symbol ("Reel0/cherry", ...)
//     Glows/Glow0..3          rotating rays of a win
//     ChestClosed, ChestOpened
//     Coins/Coin<i>, Stars/Star<i>
//     Title, PointsCaption, PointsText
//     AvailableText, UnavailableText, LoseText
//     WinPoints               the win counter, under the machine (drawn over the win's
//                             pictures, as every label is)
//     BtnMute, BtnUnmute      the first shown while sound is on
//     BtnExit                 shown between plays
//     Fade
//
// The game (app/flow/minigames/jackpot.h) keeps a reference to its view: keep the screen for
// as long as the registry holding the game is used (both live for the app's run).
//
// For the app (CreateJackpot below makes the screen and the game and registers it):
//     std::string error;
//     auto jackpot = App::UI::CreateJackpot(world, registry, {.audio = audioDevice}, &error);
//     if (!jackpot) log.Error("no jackpot: " + error);
// The registry then knows "slot"; the host (the ad reward flow) starts it with
// registry.StartGame("slot", onRequestResult, onResult, onExit) and answers the game's
// request with the server's mini-game start result. Main thread only.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/flow/minigames/jackpot.h"
#include "app/flow/minigames/jackpot_view.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/render/vector_math.h"
#include "platform/ui/graphic.h"

namespace Taleweave::Platform {
class AudioClip;
class AudioDevice;
class AudioSource;
class PersistentSettings;
class RandomSource;
class World;
}  // namespace Taleweave::Platform

namespace Taleweave::App {
class MinigameRegistry;
}

namespace Taleweave::App::UI {

class JackpotScreenDriver;

// One reel symbol: its name (the server's icon name) and picture (none: a built-in shape of
// the default symbol of that name, or a plain square in `color`).
struct JackpotSymbol {
    std::string name;
    std::shared_ptr<Platform::Texture> picture;
    Platform::Color color = Platform::Color::White();
};

// The keys of the screen's texts in the language table; each label follows the reader's
// language. The win counter's text is "JACKPOT_WIN_POINTS" with the points in its "{0}" (and
// "JACKPOT_WIN_POINTS_ONE" for one point where the language has it).
struct JackpotTexts {
    std::string title = "JACKPOT_TITLE";
    std::string pointsCaption = "JACKPOT_POINTS_CAPTION";
    std::string available = "JACKPOT_AVAILABLE";
    std::string unavailable = "JACKPOT_UNAVAILABLE";
    std::string lose = "JACKPOT_LOSE";
    std::string exit = "BUTTON_BACK";
    std::string mute = "JACKPOT_MUTE";
    std::string unmute = "JACKPOT_UNMUTE";
    std::string winPoints = "JACKPOT_WIN_POINTS";
};

struct JackpotScreenOptions {
    // Where the sounds play; none: silent. The device must outlive the screen.
    Platform::AudioDevice* audio = nullptr;
    // The effect clips, found by clip name ("click001", "win001", ...), and the music; with an
    // audio device and none given, built-in tones.
    std::vector<std::shared_ptr<Platform::AudioClip>> effects;
    std::shared_ptr<Platform::AudioClip> music;
    // The reel symbols in reel order; empty: the default eight (DefaultSymbols).
    std::vector<JackpotSymbol> symbols;
    JackpotTexts texts;
    // The font of every text; none: the toolkit's default.
    std::shared_ptr<const Platform::UI::IFontMetric> font;
    int sortingOrder = 5;
    // The game's settings ("jackpot.mute") and random draws; none: the world's.
    Platform::PersistentSettings* settings = nullptr;
    Platform::RandomSource* random = nullptr;
};

class JackpotScreen final : public JackpotView {
public:
    static constexpr const char* kCanvasName = "JackpotCanvas";
    static constexpr const char* kRootPath = "JackpotCanvas/Jackpot";

    // The built-in symbols: every icon name the server gives, each with its colour.
    static std::span<const JackpotSymbol> DefaultSymbols();

    explicit JackpotScreen(Platform::World& world, JackpotScreenOptions options = {});
    // Destroys its canvas (when the world still holds it) and stops its sounds.
    ~JackpotScreen() override;
    JackpotScreen(const JackpotScreen&) = delete;
    JackpotScreen& operator=(const JackpotScreen&) = delete;

    // The game its buttons and frames drive (none: they do nothing).
    void Bind(std::shared_ptr<Jackpot> game) { game_ = std::move(game); }
    const std::shared_ptr<Jackpot>& Game() const { return game_; }

    bool IsShown() const;
    // The object at a path below "JackpotCanvas/Jackpot" ("BtnExit", "Machine/Window/Reel0");
    // empty: that object itself. Null when there is none.
    Platform::Object* Find(std::string_view path) const;
    // The full world path of a path below "JackpotCanvas/Jackpot".
    static std::string PathOf(std::string_view path);

    // The sources its sounds play on; null without an audio device.
    Platform::AudioSource* MusicSource() const { return music_.get(); }
    Platform::AudioSource* EffectSource() const { return effects_.get(); }
    bool SoundEnabled() const { return soundEnabled_; }

    // JackpotView
    std::vector<std::string> SymbolNames() const override;
    int SymbolCount() const override { return static_cast<int>(symbols_.size()); }
    int ReelCount() const override { return static_cast<int>(reels_.size()); }
    float ReelWidth(int reel) const override;
    float SymbolWidth(int reel, int symbol) const override;
    JackpotColor GlowColor(int glow) const override;
    JackpotColor MuteColor() const override;

    void SetShown(bool shown) override;
    void SetFade(bool active, float alpha) override;
    void SetExitVisible(bool visible) override;
    void SetAvailableText(bool visible, float scaleFactor) override;
    void SetUnavailableTextVisible(bool visible) override;
    void SetLoseText(bool active, float rotationY) override;
    void SetPointsText(const std::string& text) override;
    void SetSymbolPose(int reel, int symbol, float y, float scale) override;
    void SetBackgroundColor(JackpotColor color) override;
    void SetMuteButtonsColor(JackpotColor color) override;
    void SetGlowActive(bool active) override;
    void SetGlowColor(int glow, JackpotColor color) override;
    void SetGlowRotation(int pair, float degrees) override;
    void SetChestClosed(bool active, float scaleY) override;
    void SetChestOpened(bool active, float scaleY) override;
    void SetWinPoints(bool active, const std::string& text, float scaleY) override;
    std::string WinPointsText(std::int64_t points) const override;
    void SetCoins(bool active, bool emitting) override;
    void SetStarsActive(bool active) override;
    void SetMuteButtons(bool soundOn) override;
    void SetSoundEnabled(bool enabled) override;
    void PlayMusicFromStart() override;
    void PlayMusic() override;
    void PlayEffect(const std::string& clip) override;

private:
    friend class JackpotScreenDriver;

    struct Reel {
        Platform::Handle<Platform::UI::RectTransform> slot;
        std::vector<Platform::Handle<Platform::UI::RectTransform>> symbols;
    };
    struct Coin {
        Platform::Handle<Platform::UI::RectTransform> rect;
        Platform::Vector2 start;
        float speed = 0.0f;
    };

    void Build();
    void BuildMachine(Platform::Object& root);
    void BuildWinDecoration(Platform::Object& root);
    void BuildButtons(Platform::Object& root);
    // The built-in pictures (the symbols without their own, the glow, coins and stars), drawn
    // when the screen first shows rather than at every start of the app.
    void MakeArt();
    void MakeSounds();
    // Once per frame while shown.
    void OnFrame();
    Platform::UI::Text& AddText(Platform::Object& parent, std::string name, std::string_view text, int size,
                                Platform::Color color, Platform::Vector2 position, Platform::Vector2 box);
    void SetGlowFrame(int glow, float degrees);

    Platform::World& world_;
    JackpotScreenOptions options_;
    std::shared_ptr<Jackpot> game_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    std::vector<JackpotSymbol> symbols_;

    Platform::Handle<Platform::Object> canvas_;
    Platform::Handle<Platform::Object> root_;
    Platform::Handle<Platform::UI::Image> background_;
    Platform::Handle<Platform::UI::Image> fade_;
    Platform::Handle<Platform::Object> exit_;
    Platform::Handle<Platform::UI::Text> available_;
    Platform::Handle<Platform::UI::Text> unavailable_;
    Platform::Handle<Platform::UI::Text> lose_;
    Platform::Handle<Platform::UI::Text> points_;
    Platform::Handle<Platform::UI::Text> winPoints_;
    Platform::Handle<Platform::Object> glowRoot_;
    Platform::Handle<Platform::UI::Image> glows_[4];
    Platform::Handle<Platform::Object> chestClosed_;
    Platform::Handle<Platform::Object> chestOpened_;
    Platform::Handle<Platform::Object> coinsRoot_;
    Platform::Handle<Platform::Object> starsRoot_;
    Platform::Handle<Platform::UI::Image> muteBtn_;
    Platform::Handle<Platform::UI::Image> unmuteBtn_;
    std::vector<Reel> reels_;
    std::vector<Coin> coins_;
    std::vector<Platform::Handle<Platform::UI::RectTransform>> stars_;

    Platform::Color backgroundColor_;
    Platform::Color glowColors_[4];
    Platform::Color muteColor_;
    // The glow's rays drawn at evenly spaced turns of one period of its symmetry (made by MakeArt).
    std::vector<std::shared_ptr<Platform::Sprite>> glowFrames_;
    bool artMade_ = false;
    bool coinsEmitting_ = false;
    float coinTime_ = 0.0f;

    std::shared_ptr<Platform::AudioSource> music_;
    std::shared_ptr<Platform::AudioSource> effects_;
    std::vector<std::shared_ptr<Platform::AudioClip>> clips_;
    bool soundEnabled_ = true;
};

// Makes the screen in `world` and the game over it, registered in `registry` under "slot"
// and bound to the screen. None, with the game's reason in `error`, when the game refuses the
// layout (e.g. fewer than two symbols); the screen is then gone again.
std::unique_ptr<JackpotScreen> CreateJackpot(Platform::World& world, MinigameRegistry& registry,
                                             JackpotScreenOptions options = {}, std::string* error = nullptr);

}  // namespace Taleweave::App::UI
