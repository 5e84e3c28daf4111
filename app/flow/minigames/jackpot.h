#pragma once
// Jackpot: the three-reel slot machine. The outcome comes from the server through the host;
// the reels only present it: a win stops all reels on the same symbol (the server's icon when
// the layout knows it), a loss never shows a symbol next to an equal one. Motion runs on the
// engine's Animator (one for the game, one per reel). Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/minigames/jackpot_view.h"
#include "app/flow/minigames/minigame_registry.h"
#include "player/engine/commands/easing.h"

namespace Taleweave::Platform {
class PersistentSettings;
class RandomSource;
}  // namespace Taleweave::Platform

namespace Taleweave::Player {
class Animator;
}

namespace Taleweave::App {

// One reel: a strip of all symbols, spinning freely or rolling onto a symbol.
class SlotReel {
public:
    SlotReel(JackpotView& view, int index);

    void Tick(float deltaTime);
    void SetSpeed(float speed);
    void RollTo(int symbol, std::function<void()> onSet);
    void ResetReel();
    bool IsRolling() const;
    void SetPosition(float x);

    float Position() const { return position_; }
    int Target() const { return target_; }

private:
    JackpotView& view_;
    int index_;
    int count_;
    float highlight_ = 1.0f;
    float position_ = 0.0f;
    float speed_ = 0.0f;
    int target_ = -1;
    std::shared_ptr<Player::Animator> timeline_;
};

class Jackpot final : public Minigame, public std::enable_shared_from_this<Jackpot> {
public:
    static constexpr const char* kName = "slot";
    static constexpr const char* kMuteKey = "jackpot.mute";

    enum class Phase {
        Idle,
        AwaitingResult,
        Spinning,
        FirstReelStopped,
        SecondReelStopped,
        LastReelStopping,
        ShowingResult
    };

    // Registers the game. Refused (none, with the reason in `error`) when the layout has fewer
    // than two symbols, names that do not match the symbols, or not exactly three reels.
    static std::shared_ptr<Jackpot> Create(JackpotView& view, MinigameRegistry& registry,
                                           Platform::PersistentSettings& settings, Platform::RandomSource& random,
                                           std::string* error);

    std::string Name() const override { return kName; }
    void StartGame(RequestResult onRequestResult, std::function<void()> onResult,
                   std::function<void()> onExit) override;
    void SetAvailable(bool available) override;
    void SetPoints(std::int32_t points) override;

    // Once per frame while shown; `time` is the app's running time in seconds.
    void Update(float deltaTime, double time, bool backPressed);
    void OnInput() { UpdatePhase(); }
    void OnExit();
    void OnMute() { ApplySound(false); }
    void OnUnmute() { ApplySound(true); }

    Phase CurrentPhase() const { return phase_; }
    const SlotReel& Reel(int i) const { return *reels_.at(static_cast<std::size_t>(i)); }
    float TimelineRemaining() const;

    // The value rounded to the nearest integer, ties to even: the points the win counter shows.
    static std::int64_t RoundPoints(float value);

    Jackpot(JackpotView& view, Platform::PersistentSettings& settings, Platform::RandomSource& random);

private:
    void UpdatePhase();
    void RollSlot(int idx);
    void PlaySfx(const std::string& name);
    void ApplySound(bool on);
    void SetWinGameObjectsVisible(bool on);
    void WinFx();
    void LostFx();
    void At(float time, std::function<void()> callback);
    void Lerp(float from, float duration, Player::Easing easing, std::function<void(float)> onLerp);
    void ShowFade(float alpha);
    void ShowAvailableText(bool visible);

    JackpotView& view_;
    Platform::PersistentSettings& settings_;
    Platform::RandomSource& random_;
    Phase phase_ = Phase::Idle;
    RequestResult onRequestResult_;
    std::function<void()> onResult_;
    std::function<void()> onExit_;
    bool available_ = false;
    bool soundOn_ = true;
    bool glowActive_ = false;
    float glowAngle_[2] = {0.0f, 0.0f};
    std::vector<std::unique_ptr<SlotReel>> reels_;
    std::vector<std::string> slotNames_;
    std::int32_t points_ = -1;
    std::string icon_;
    std::shared_ptr<Player::Animator> timeline_;
    JackpotColor glowColors_[4];
    JackpotColor muteColor_;
    bool availableTextVisible_ = false;
    float availableTextScale_ = 1.0f;
    bool loseActive_ = false;
    bool chestClosedActive_ = false;
    float chestClosedScale_ = 1.0f;
    bool winPointsActive_ = false;
    float winPointsScale_ = 1.0f;
    std::string winPointsText_;
};

}  // namespace Taleweave::App
