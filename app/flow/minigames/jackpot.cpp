/*
 * Runs the slot game as a chain of phases: a tap asks the host for a result, the answer sets the
 * reels spinning, three more taps roll them onto symbols, and a win or loss effect plays until a
 * last tap reports back. Taps arrive at UpdatePhase, which does nothing while the game's own
 * timeline still has time left, so fades and effects block input too. Update drives that timeline
 * and the reels, which each keep a timeline of their own. RollSlot picks the symbols from points_
 * and icon_, which the host's answer sets before the reels spin.
 */
#include "app/flow/minigames/jackpot.h"

#include <cfenv>
#include <cmath>

#include "platform/core/persistent_settings.h"
#include "platform/core/random.h"
#include "player/engine/animator.h"

namespace Taleweave::App {

using Player::Animator;
using Player::Easing;

namespace {

// x modulo 1, in [0, 1).
float Repeat01(float x) {
    float r = x - std::floor(x);
    // For a tiny negative x such as -1e-9 the difference rounds up to exactly 1.0f, which would
    // leave the half-open range.
    return r >= 1.0f ? 0.0f : r;
}

// Takes 30 percent off the colour channels and keeps alpha, so the scene darkens without turning
// transparent.
JackpotColor Shade(JackpotColor c, bool on) {
    if (!on) return c;
    return {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a};
}

constexpr float kPi = 3.14159265358979f;

}  // namespace

// The symbol count is read once and kept for the reel's life. The tick of zero length places the
// symbols before the first frame.
SlotReel::SlotReel(JackpotView& view, int index)
    : view_(view), index_(index), count_(view.SymbolCount()), timeline_(std::make_shared<Animator>()) {
    Tick(0.0f);
}

// The timeline goes first, because a roll sets position_ and highlight_ through it and the poses
// below must use this frame's values.
void SlotReel::Tick(float deltaTime) {
    timeline_->Tick(deltaTime);
    position_ = Repeat01(position_ + speed_ * deltaTime);
    const float width = view_.ReelWidth(index_);
    const float n = static_cast<float>(count_);
    const float spacing = 0.8f * width;
    for (int i = 0; i < count_; ++i) {
        // Adding and subtracting 0.5 around the wrap centres the strip on y = 0. With four
        // symbols, spacing 80 and position 0, symbol 1 lies at 80, symbol 2 wraps to -160 and
        // symbol 3 to -80.
        const float y = (Repeat01(static_cast<float>(i) / n - position_ + 0.5f) - 0.5f) * spacing * n;
        const float symbolWidth = view_.SymbolWidth(index_, i);
        float s = symbolWidth > 0.0f ? 0.7f * width / symbolWidth : 0.0f;
        // Neighbours are a full spacing apart, so at most one symbol is within 0.3 of the centre
        // and gets the highlight.
        if (std::fabs(y) < 0.3f * spacing) s *= highlight_;
        view_.SetSymbolPose(index_, i, y, s);
    }
}

// The speed is in strips per second: at 1.0 a strip of four symbols passes in one second. A freely
// spinning reel has no target, which -1 stands for.
void SlotReel::SetSpeed(float speed) {
    speed_ = speed;
    target_ = -1;
}

void SlotReel::SetPosition(float x) { position_ = Repeat01(x); }

// Rolls onto a symbol in 1.6 s: one second of motion, 0.2 s of growing, then `onSet` and 0.4 s of
// shrinking back. target_ is set at once, so the next reel can be chosen while this one still
// moves.
void SlotReel::RollTo(int symbol, std::function<void()> onSet) {
    // Without this Tick would keep adding the free spin to the position the roll sets.
    speed_ = 0.0f;
    target_ = symbol;
    const float p = static_cast<float>(symbol) / static_cast<float>(count_);
    timeline_->Clear();
    // The strip starts over from 0 and makes one extra turn. For symbol 2 of 4, p is 0.5 and the
    // position runs to 1.5, which wraps to 0.5 and puts that symbol at y = 0. SetPosition also
    // wraps the overshoot of the elastic easing.
    timeline_->AddLerp(std::nullopt, 0.0f, 1.0f, Easing::EaseOutElastic,
                       [this, p](float k) { SetPosition((p + 1.0f) * k); });
    timeline_->AddLerp(std::nullopt, 1.0f, 0.2f, Easing::EaseInQuad, [this](float k) { highlight_ = 1.0f + 0.1f * k; });
    timeline_->AddEvent(std::nullopt, 1.2f, [onSet = std::move(onSet)](float) {
        if (onSet) onSet();
    });
    timeline_->AddLerp(std::nullopt, 1.2f, 0.4f, Easing::EaseOutQuad,
                       [this](float k) { highlight_ = 1.0f + 0.1f * (1.0f - k); });
}

// Clearing the timeline drops a roll under way together with its `onSet`, which then does not run.
void SlotReel::ResetReel() {
    timeline_->Clear();
    position_ = 0.0f;
    speed_ = 0.0f;
    target_ = -1;
    highlight_ = 1.0f;
    Tick(0.0f);
}

// Covers the highlight's fall as well as the motion. A free spin does not count, since it runs on
// speed_ and not on the timeline.
bool SlotReel::IsRolling() const { return timeline_->RemainingTime() > 0.0f; }

Jackpot::Jackpot(JackpotView& view, Platform::PersistentSettings& settings, Platform::RandomSource& random)
    : view_(view), settings_(settings), random_(random), timeline_(std::make_shared<Animator>()) {}

std::shared_ptr<Jackpot> Jackpot::Create(JackpotView& view, MinigameRegistry& registry,
                                         Platform::PersistentSettings& settings, Platform::RandomSource& random,
                                         std::string* error) {
    auto refuse = [&](const char* why) -> std::shared_ptr<Jackpot> {
        if (error) *error = why;
        return nullptr;
    };
    // With one symbol a losing reel could never differ from its neighbour.
    if (view.SymbolCount() < 2) return refuse("the jackpot needs at least two symbols");
    const auto names = view.SymbolNames();
    // A layout without names is accepted; its wins then cannot follow the server's icon and repeat
    // a random symbol.
    if (!names.empty() && static_cast<int>(names.size()) != view.SymbolCount())
        return refuse("the jackpot's symbol names do not match its symbols");
    if (view.ReelCount() != 3) return refuse("the jackpot needs exactly three reels");

    auto game = std::make_shared<Jackpot>(view, settings, random);
    registry.Register(game);
    view.SetShown(false);
    // The constructor leaves the reels empty, so a game has them only when made through here. The
    // refusals above come before the registration, which keeps a rejected layout out of the
    // registry.
    for (int i = 0; i < view.ReelCount(); ++i) game->reels_.push_back(std::make_unique<SlotReel>(view, i));
    game->slotNames_ = names;
    for (int i = 0; i < 4; ++i) game->glowColors_[i] = view.GlowColor(i);
    game->muteColor_ = view.MuteColor();
    return game;
}

float Jackpot::TimelineRemaining() const { return timeline_->RemainingTime(); }

std::int64_t Jackpot::RoundPoints(float value) {
    // nearbyint follows the thread's current rounding mode, so it is set to nearest for the call
    // and put back after. 2.5 gives 2 and 1.5 gives 2.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(static_cast<double>(value));
    std::fesetround(previous);
    return static_cast<std::int64_t>(rounded);
}

void Jackpot::At(float time, std::function<void()> callback) {
    timeline_->AddEvent(std::nullopt, time, [callback = std::move(callback)](float) { callback(); });
}

void Jackpot::Lerp(float from, float duration, Easing easing, std::function<void(float)> onLerp) {
    timeline_->AddLerp(std::nullopt, from, duration, easing, std::move(onLerp));
}

void Jackpot::ShowFade(float alpha) { view_.SetFade(true, alpha); }

void Jackpot::ShowAvailableText(bool visible) {
    availableTextVisible_ = visible;
    view_.SetAvailableText(visible, availableTextScale_);
}

// Begins a visit, not a play: phase_ stays as it was, so an answer still outstanding from an
// earlier visit is accepted when it comes.
void Jackpot::StartGame(RequestResult onRequestResult, std::function<void()> onResult, std::function<void()> onExit) {
    onRequestResult_ = std::move(onRequestResult);
    onResult_ = std::move(onResult);
    onExit_ = std::move(onExit);
    view_.SetShown(true);
    view_.PlayMusic();
    loseActive_ = false;
    view_.SetLoseText(false, 90.0f);
    SetWinGameObjectsVisible(false);
    ShowFade(1.0f);
    // Drops what an earlier visit left on the timeline, so that its callbacks do not mix with the
    // fade-in. For the next 0.5 s taps and exits are ignored.
    timeline_->Clear();
    Lerp(0.0f, 0.5f, Easing::Linear, [this](float k) { ShowFade(1.0f - k); });
    At(0.5f, [this] { view_.SetFade(false, 0.0f); });
    for (auto& reel : reels_) reel->ResetReel();
    // A missing key counts as sound on. ApplySound also writes the value back and saves it.
    ApplySound(settings_.GetInt(kMuteKey, 0) != 1);
}

void Jackpot::SetAvailable(bool available) {
    available_ = available;
    ShowAvailableText(available);
    view_.SetUnavailableTextVisible(!available);
}

void Jackpot::SetPoints(std::int32_t points) { view_.SetPointsText(std::to_string(points)); }

void Jackpot::Update(float deltaTime, double time, bool backPressed) {
    // Pulses between 0.8 and 1.0. The scale is kept in a field so that ShowAvailableText, called
    // between frames, continues with the same size.
    availableTextScale_ = 0.9f + 0.1f * static_cast<float>(std::sin(1.5 * time));
    view_.SetAvailableText(availableTextVisible_, availableTextScale_);
    timeline_->Tick(deltaTime);
    // The end of the last reel needs no tap, so this phase is polled. The check comes before the
    // reels tick, which is why their end is noticed one frame later.
    if (phase_ == Phase::LastReelStopping) UpdatePhase();
    if (glowActive_) {
        glowAngle_[0] += 13.3f * deltaTime;
        glowAngle_[1] += -17.1f * deltaTime;
        view_.SetGlowRotation(0, glowAngle_[0]);
        view_.SetGlowRotation(1, glowAngle_[1]);
    }
    for (auto& reel : reels_) reel->Tick(deltaTime);
    if (backPressed) OnExit();
}

void Jackpot::OnExit() {
    // Ignored during the fade-in, a result effect or an exit already begun. The reels have their
    // own timelines, so leaving while they spin is possible, and the phase is then kept.
    if (timeline_->RemainingTime() > 0.0f) return;
    ShowFade(0.0f);
    timeline_->Clear();
    Lerp(0.0f, 0.5f, Easing::Linear, [this](float k) { ShowFade(k); });
    At(0.5f, [this] {
        view_.SetShown(false);
        if (onExit_) onExit_();
    });
}

// Moves the play one step on, for a tap or for the poll in Update. The reel phases change at the
// tap, while the reel in question is still rolling.
void Jackpot::UpdatePhase() {
    if (timeline_->RemainingTime() > 0.0f) return;
    switch (phase_) {
        case Phase::Idle: {
            if (!available_ || !onRequestResult_ || !onResult_) return;
            PlaySfx("click003");
            // Set before the request is made, because a host may answer from inside the call and
            // the answer is dropped in any other phase. The label and exit changes come first for
            // the same reason: a failure at once must be able to show them again.
            phase_ = Phase::AwaitingResult;
            points_ = -1;
            icon_.clear();
            view_.SetExitVisible(false);
            ShowAvailableText(false);
            // The answer may come after the game is gone, so the callbacks hold no ownership and
            // do nothing once the lock fails.
            std::weak_ptr<Jackpot> weak = weak_from_this();
            // Calling a copy keeps the running function intact if the host starts the game again
            // from inside it and so replaces the member.
            auto request = onRequestResult_;
            request(
                [weak](std::int32_t points, const std::string& icon) {
                    auto self = weak.lock();
                    // One answer per play: a late or repeated one changes nothing.
                    if (!self || self->phase_ != Phase::AwaitingResult) return;
                    self->phase_ = Phase::Spinning;
                    self->points_ = points;
                    self->icon_ = icon;
                    // Slightly different speeds make the reels drift apart while they spin.
                    for (auto& reel : self->reels_) reel->SetSpeed(self->random_.Range(0.9f, 1.1f));
                },
                [weak] {
                    auto self = weak.lock();
                    if (!self || self->phase_ != Phase::AwaitingResult) return;
                    // No result will come: the play never began, and the reader may leave or
                    // try again, in this visit or a later one.
                    self->phase_ = Phase::Idle;
                    self->view_.SetExitVisible(true);
                    if (self->available_) self->ShowAvailableText(true);
                });
            return;
        }
        case Phase::AwaitingResult: return;
        case Phase::Spinning:
            RollSlot(0);
            phase_ = Phase::FirstReelStopped;
            return;
        case Phase::FirstReelStopped:
            RollSlot(1);
            phase_ = Phase::SecondReelStopped;
            return;
        case Phase::SecondReelStopped:
            RollSlot(2);
            phase_ = Phase::LastReelStopping;
            return;
        case Phase::LastReelStopping:
            // Checking the last reel is enough: each roll takes the same 1.6 s and this one began
            // last.
            if (reels_.back()->IsRolling()) return;
            phase_ = Phase::ShowingResult;
            // Any result below 1 counts as a loss, negative ones included.
            if (points_ >= 1) WinFx();
            else LostFx();
            return;
        case Phase::ShowingResult:
            phase_ = Phase::Idle;
            view_.SetExitVisible(true);
            if (available_) ShowAvailableText(true);
            loseActive_ = false;
            view_.SetLoseText(false, 0.0f);
            SetWinGameObjectsVisible(false);
            // Runs last, so that a SetAvailable or a new StartGame from inside it is not
            // overwritten by the clean-up above.
            if (onResult_) onResult_();
            return;
    }
}

// Chooses the symbol for one reel from the result and the reel to its left. On a loss it differs
// from that neighbour, though the outer two may match, as in a, b, a. On a win it is the server's
// icon when its name is known, otherwise the symbol of the reel before.
void Jackpot::RollSlot(int idx) {
    PlaySfx("click001");
    const int n = view_.SymbolCount();
    int prev = idx == 0 ? -1 : reels_[static_cast<std::size_t>(idx - 1)]->Target();
    auto onSet = [this] { PlaySfx("click002"); };
    auto& reel = *reels_[static_cast<std::size_t>(idx)];
    // A negative prev past the first reel means that the one before was reset, as StartGame does
    // between two taps; a win then draws afresh too.
    if (idx == 0 || prev < 0 || points_ <= 0) {
        int a = 0;
        // Ends because Create demands two symbols, so there is one that differs from prev. For the
        // first reel prev is -1 and the first draw stands.
        do {
            a = random_.Range(0, n);
        } while (a == prev);
        if (points_ < 1) {
            reel.RollTo(a, onSet);
            return;
        }
        prev = a;
    }
    // Without a matching name the target stays prev, so the first reel's random pick is carried to
    // the other two.
    int target = prev;
    if (!icon_.empty() && !slotNames_.empty()) {
        for (std::size_t k = 0; k < slotNames_.size(); ++k) {
            if (slotNames_[k] == icon_) {
                target = static_cast<int>(k);
                break;
            }
        }
    }
    reel.RollTo(target, onSet);
}

void Jackpot::PlaySfx(const std::string& name) {
    if (soundOn_) view_.PlayEffect(name);
}

// Stores the choice inverted, 1 for muted, and saves on each call, so it holds for the next visit
// and the next run. soundOn_ is the gate PlaySfx checks.
void Jackpot::ApplySound(bool on) {
    soundOn_ = on;
    view_.SetMuteButtons(on);
    view_.SetSoundEnabled(on);
    if (on) view_.PlayMusicFromStart();
    settings_.SetInt(kMuteKey, on ? 0 : 1);
    settings_.Save();
}

// Sets the stage for a win or clears it. Both ways the chests, the win counter and the stars start
// hidden, as WinFx brings them in one by one; glowActive_ also turns on the rotation in Update.
void Jackpot::SetWinGameObjectsVisible(bool on) {
    view_.SetBackgroundColor(Shade(JackpotColor{}, on));
    view_.SetMuteButtonsColor(Shade(muteColor_, on));
    glowActive_ = on;
    view_.SetGlowActive(on);
    chestClosedActive_ = false;
    view_.SetChestClosed(false, chestClosedScale_);
    view_.SetChestOpened(false, 1.0f);
    winPointsActive_ = false;
    view_.SetWinPoints(false, winPointsText_, winPointsScale_);
    view_.SetCoins(on, false);
    view_.SetStarsActive(false);
}

// Lays the whole win show on the timeline at once: glow from 0 s, closed chest from 3 s, coins
// from 5 s, open chest and counter from 11 s, count-up from 12 s and stars at 15.3 s. Until the
// last event has run a tap does nothing.
void Jackpot::WinFx() {
    timeline_->Clear();
    // These two helpers are copied into the callbacks, which run long after this method has
    // returned. They store what they show, so later steps can go on from it.
    auto chest = [this](float scale) {
        chestClosedScale_ = scale;
        view_.SetChestClosed(chestClosedActive_, scale);
    };
    auto counter = [this](std::string text, float scale) {
        winPointsText_ = std::move(text);
        winPointsScale_ = scale;
        view_.SetWinPoints(winPointsActive_, winPointsText_, scale);
    };
    At(0.0f, [this] {
        PlaySfx("charge001");
        SetWinGameObjectsVisible(true);
    });
    Lerp(0.0f, 3.0f, Easing::EaseOutBack, [this](float k) {
        for (int i = 0; i < 4; ++i) {
            const auto& c = glowColors_[i];
            view_.SetGlowColor(i, {c.r * k, c.g * k, c.b * k, c.a * k});
        }
    });
    At(3.0f, [this, chest] {
        PlaySfx("win001");
        chestClosedActive_ = true;
        chest(chestClosedScale_);
    });
    Lerp(3.0f, 2.0f, Easing::EaseOutElastic, chest);
    At(5.0f, [this] { view_.SetCoins(true, true); });
    At(6.0f, [this] { PlaySfx("coins001"); });
    // Sixteen bumps in four seconds, each up to 1.1. The sine is 0 at both ends, so the chest
    // leaves this step at scale 1, where the shrinking starts.
    Lerp(6.0f, 4.0f, Easing::Linear, [chest](float k) { chest(1.0f + 0.1f * std::fabs(std::sin(16.0f * kPi * k))); });
    // Ends at 0.5, the scale at which the opened chest takes over at 11 s.
    Lerp(10.0f, 1.0f, Easing::EaseInBack, [chest](float k) { chest(1.0f - 0.5f * k); });
    At(11.0f, [this, counter] {
        PlaySfx("chest001");
        chestClosedActive_ = false;
        view_.SetChestClosed(false, chestClosedScale_);
        view_.SetChestOpened(true, 0.5f);
        winPointsActive_ = true;
        counter(view_.WinPointsText(0), winPointsScale_);
    });
    Lerp(11.0f, 1.0f, Easing::EaseOutBack, [this](float k) { view_.SetChestOpened(true, 0.5f + 0.5f * k); });
    At(12.0f, [this] { PlaySfx("coins001"); });
    // Counts from 0 to points_: with 250 points the counter stands at 125 after 0.65 s. The pulse
    // follows the unrounded value and is back at 1.0 on each whole point.
    Lerp(12.0f, 1.3f, Easing::Linear, [this, counter](float k) {
        const float v = static_cast<float>(points_) * k;
        counter(view_.WinPointsText(RoundPoints(v)), 1.0f + 0.1f * std::fabs(std::sin(kPi * v)));
    });
    // The text is read when the callback runs, so it is the final count. The counter swells to 1.5
    // here and returns to 1.0 in the step from 14.3 s.
    Lerp(13.3f, 1.0f, Easing::EaseInExpo, [this, counter](float k) { counter(winPointsText_, 1.0f + 0.5f * k); });
    At(14.3f, [this] { PlaySfx("click002"); });
    Lerp(14.3f, 1.0f, Easing::EaseOutExpo, [this, counter](float k) { counter(winPointsText_, 1.5f - 0.5f * k); });
    At(15.3f, [this] {
        PlaySfx("win003");
        view_.SetStarsActive(true);
    });
}

// Turns the text from edge-on at 90 degrees to facing at 0. The easing overshoots, so the angle
// dips below 0 before it settles, and a tap ends the play after the full 3 s.
void Jackpot::LostFx() {
    timeline_->Clear();
    At(0.0f, [this] {
        loseActive_ = true;
        view_.SetLoseText(true, 90.0f);
    });
    Lerp(0.0f, 3.0f, Easing::EaseOutBack, [this](float k) { view_.SetLoseText(loseActive_, 90.0f * (1.0f - k)); });
}

}  // namespace Taleweave::App
