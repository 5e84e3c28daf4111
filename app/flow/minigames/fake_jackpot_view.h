/*
 * Records what the slot game sends to its layout, so that tests can read it back from public
 * fields after driving the game by hand. Each setter overwrites the previous value, while the
 * music calls are counted and the effect clips are appended in the order they were played. The
 * getters answer with fixed or constructor-given measures, which makes the poses and scales the
 * game computes predictable.
 */
#pragma once
// FakeJackpotView: a layout without a screen, for tests and headless runs. It keeps the last
// value of everything the game sets and the effect clips played.

#include <map>
#include <string>
#include <vector>

#include "app/flow/minigames/jackpot_view.h"

namespace Taleweave::App {

class FakeJackpotView final : public JackpotView {
public:
    // The defaults suit Jackpot::Create, which refuses any other number of reels than three; a
    // width of 100 puts neighbouring symbols 80 apart.
    explicit FakeJackpotView(std::vector<std::string> names, int reels = 3, float reelWidth = 100.0f)
        : names_(std::move(names)), reels_(reels), reelWidth_(reelWidth) {}

    std::vector<std::string> SymbolNames() const override { return names_; }
    // Can be made to disagree with the names through symbolCount, which is how a test provokes the
    // refusal for mismatched names.
    int SymbolCount() const override { return symbolCount >= 0 ? symbolCount : static_cast<int>(names_.size()); }
    int ReelCount() const override { return reels_; }
    float ReelWidth(int) const override { return reelWidth_; }
    // With the default reel width a symbol at rest gets the scale 0.7 * 100 / 128 = 0.546875.
    float SymbolWidth(int, int) const override { return 128.0f; }
    // The blue part differs per glow, 0 to 0.75 for the indices 0 to 3, so the colours can be told
    // apart.
    JackpotColor GlowColor(int glow) const override { return {1.0f, 0.5f, 0.25f * static_cast<float>(glow), 1.0f}; }
    JackpotColor MuteColor() const override { return {1.0f, 1.0f, 1.0f, 0.5f}; }

    void SetShown(bool s) override { shown = s; }
    void SetFade(bool active, float alpha) override {
        fadeActive = active;
        fadeAlpha = alpha;
    }
    void SetExitVisible(bool v) override { exitVisible = v; }
    void SetAvailableText(bool v, float scale) override {
        availableVisible = v;
        availableScale = scale;
    }
    void SetUnavailableTextVisible(bool v) override { unavailableVisible = v; }
    void SetLoseText(bool active, float rotationY) override {
        loseActive = active;
        loseRotation = rotationY;
    }
    void SetPointsText(const std::string& text) override { pointsText = text; }
    // Filled as soon as the game is created, because each reel places its symbols in its
    // constructor.
    void SetSymbolPose(int reel, int symbol, float y, float scale) override { poses[{reel, symbol}] = {y, scale}; }
    void SetBackgroundColor(JackpotColor c) override { background = c; }
    void SetMuteButtonsColor(JackpotColor c) override { muteButtons = c; }
    void SetGlowActive(bool a) override { glowActive = a; }
    void SetGlowColor(int glow, JackpotColor c) override { glowColors[glow] = c; }
    void SetGlowRotation(int pair, float degrees) override { glowRotation[pair] = degrees; }
    void SetChestClosed(bool a, float scaleY) override {
        chestClosed = a;
        chestClosedScale = scaleY;
    }
    void SetChestOpened(bool a, float scaleY) override {
        chestOpened = a;
        chestOpenedScale = scaleY;
    }
    void SetWinPoints(bool a, const std::string& text, float scaleY) override {
        winPointsActive = a;
        winPointsText = text;
        winPointsScale = scaleY;
    }
    void SetCoins(bool a, bool emitting) override {
        coinsActive = a;
        coinsEmitting = emitting;
    }
    void SetStarsActive(bool a) override { stars = a; }
    // Keeps whether the mute button is the one on show: it is while the sound is on, and gives way
    // once the game is muted.
    void SetMuteButtons(bool soundOn) override { muteVisible = soundOn; }
    void SetSoundEnabled(bool e) override { soundEnabled = e; }
    void PlayMusicFromStart() override { ++musicRestarts; }
    void PlayMusic() override { ++musicPlays; }
    // Clips accumulate until the test clears them, so a count covers everything since the last
    // clear.
    void PlayEffect(const std::string& clip) override { effects.push_back(clip); }

    struct Pose {
        float y = 0.0f;
        float scale = 0.0f;
    };

    int symbolCount = -1;  // overrides the number of names when 0 or more
    bool shown = false, fadeActive = false, exitVisible = false, availableVisible = false;
    bool unavailableVisible = false, loseActive = false, glowActive = false, chestClosed = false;
    bool chestOpened = false, winPointsActive = false, coinsActive = false, coinsEmitting = false;
    bool stars = false, muteVisible = false, soundEnabled = false;
    float fadeAlpha = 0.0f, availableScale = 1.0f, loseRotation = 0.0f, chestClosedScale = 1.0f;
    float chestOpenedScale = 1.0f, winPointsScale = 1.0f;
    std::string pointsText, winPointsText;
    JackpotColor background, muteButtons;
    std::map<int, JackpotColor> glowColors;
    std::map<int, float> glowRotation;
    // Keyed by reel, then symbol. Reading a missing pair through the index operator adds a pose
    // with scale 0, which a placed symbol of this view does not have at the default width.
    std::map<std::pair<int, int>, Pose> poses;
    int musicRestarts = 0, musicPlays = 0;
    std::vector<std::string> effects;

private:
    std::vector<std::string> names_;
    int reels_;
    float reelWidth_;
};

}  // namespace Taleweave::App
