/*
 * Runs the ways to earn points besides reading: the offer wall, the bonus video, and the mini-game
 * with its optional multiplier ad. InitUI starts a fresh run and must come first, since the
 * handlers read their bonus data from run_. From then on control passes through callbacks of the
 * ads, the server, the menu and the game. Those that touch this object first check a weak pointer
 * to life_, because they can arrive after it is gone. Server statuses reach the host through
 * ApplyStatus, and the engine is paused or disabled while an ad or a game is up.
 */
#include "app/flow/commerce/ad_reward_flow.h"

#include <algorithm>

#include "app/flow/minigames/minigame_registry.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/services/ads_service.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::App::Commerce {

using Platform::AdSource;

AdRewardFlow::~AdRewardFlow() = default;

// A key without a text is shown as the key itself, so the message is never empty for want of a
// translation.
std::string AdRewardFlow::TextOf(const std::string& key) const { return p_.host.Text(key).value_or(key); }

std::string AdRewardFlow::Format(const std::string& key, std::int32_t value) const {
    return CountedText(p_.host, key, value);
}

std::int64_t AdRewardFlow::UnixNow() const { return p_.clock.UtcNowSeconds(); }

void AdRewardFlow::Resume() { p_.engine.SetPaused(false); }

// Without a status, as when the game ended before the server answered, there is nothing to apply
// and the call does nothing.
void AdRewardFlow::Finish(const std::optional<UserStatus>& status) {
    if (status) p_.host.ApplyStatus(*status, [] {});
}

void AdRewardFlow::InitUI(const BonusInfo& bonus) {
    run_ = std::make_shared<Run>();
    run_->bonus = bonus;
    // Makes a timer left from an earlier run harmless: when it fires, its generation no longer
    // matches.
    ++waitGeneration_;
    std::weak_ptr<int> life = life_;
    if (bonus.adBonusPoints > 0) {
        p_.menu.SetVideoBonusHandler([this, life] {
            if (!life.expired()) OnVideoBonus();
        });
    }
    const auto names = p_.minigames.Names();
    // A game the registry does not know gets neither an availability nor a menu button.
    if (std::find(names.begin(), names.end(), bonus.minigameName) != names.end()) {
        p_.minigames.SetAvailable(bonus.minigameAvailable);
        if (!bonus.minigameAvailable) StartAvailableTimer(bonus.minigameAvailableAt);
        p_.menu.SetMinigames(bonus.minigameBadge, [this, life] {
            if (!life.expired()) OnMinigameButton();
        });
    }
}

void AdRewardFlow::OnOfferWall() {
    p_.loading.Show();
    p_.engine.SetEnabled(false);
    std::weak_ptr<int> life = life_;
    p_.ads.ShowOfferWall(
        [this, life] {
            if (life.expired()) return;
            p_.engine.SetEnabled(true);
            // The server credits are not known here, so the status is fetched anew. The loading
            // sign stays up until that answer or its failure.
            p_.server.GetUserStatus(
                [this, life](UserStatus status) {
                    if (life.expired()) return;
                    p_.loading.Hide();
                    p_.host.ApplyStatus(status, nullptr);
                },
                [this, life](const std::string&) {
                    if (!life.expired()) p_.loading.Hide();
                });
        },
        [this, life] {
            if (life.expired()) return;
            p_.engine.SetEnabled(true);
            p_.loading.Hide();
        });
}

void AdRewardFlow::OnVideoBonus() {
    // The engine stays paused from the question below until Resume(), so a second press in that
    // time is ignored.
    if (p_.engine.IsPaused()) return;
    const AdSource source = p_.ads.FirstAvailable();
    // Checked before the pause, so this way out has nothing to resume.
    if (source == AdSource::None) {
        p_.menu.ShowMessage(TextOf("NO_AD_ERROR"), nullptr);
        return;
    }
    // From here every outcome has to lead to Resume(): declining, a failed ad, a server error, and
    // the applied status. A new branch without it would leave the story standing still.
    p_.engine.SetPaused(true);
    std::weak_ptr<int> life = life_;
    p_.menu.ShowConfirm(
        Format("GET_ADBONUS_POINT", run_->bonus.adBonusPoints),
        [this, life, source] {
            if (life.expired()) return;
            p_.loading.Show();
            // Disabling is separate from pausing. Both ad callbacks enable the engine again, while
            // the pause lasts until the reward is settled.
            p_.engine.SetEnabled(false);
            p_.ads.Show(
                source,
                [this, life] {
                    if (life.expired()) return;
                    p_.engine.SetEnabled(true);
                    p_.server.RequestVideoBonus(
                        [this, life](bool, UserStatus status) {
                            if (life.expired()) return;
                            p_.loading.Hide();
                            p_.host.ApplyStatus(status, [this, life] {
                                if (!life.expired()) Resume();
                            });
                        },
                        [this, life](const std::string& error) {
                            if (life.expired()) return;
                            p_.loading.Hide();
                            p_.log.Error(error);
                            Resume();
                        });
                },
                [this, life] {
                    if (life.expired()) return;
                    p_.engine.SetEnabled(true);
                    p_.loading.Hide();
                    p_.host.ShowError("Unable to request video reward", [this, life] {
                        if (!life.expired()) Resume();
                    });
                });
        },
        [this, life] {
            if (!life.expired()) Resume();
        });
}

void AdRewardFlow::StartAvailableTimer(std::int32_t timeStamp) {
    // Raised before the early returns, so even a call that starts no timer cancels the one before
    // it.
    const std::uint64_t generation = ++waitGeneration_;
    if (timeStamp == 0) return;
    // Widened to 64 bits before subtracting. A stamp 90 seconds ahead waits 90 seconds; one equal
    // to now gives 0 and makes the game available at once. A stamp of 0 names no time, and the
    // game stays as it was.
    const std::int64_t seconds = static_cast<std::int64_t>(timeStamp) - UnixNow();
    if (seconds < 1) {
        p_.minigames.SetAvailable(true);
        return;
    }
    p_.tasks.After(static_cast<double>(seconds), [this, life = std::weak_ptr<int>(life_), generation] {
        if (life.expired() || generation != waitGeneration_) return;
        p_.minigames.SetAvailable(true);
    });
}

void AdRewardFlow::OnMinigameButton() {
    p_.menu.HideMenuNotUser();
    p_.host.SetCrashUiState("mg");
    p_.engine.SetEnabled(false);
    std::weak_ptr<int> life = life_;
    // Held weakly, so a game still open does not keep an old run alive, and its late answers can
    // be told from those of the current run.
    std::weak_ptr<Run> weakRun = run_;
    p_.minigames.StartGame(
        run_->bonus.minigameName,
        [this, life, weakRun](Minigame::PostResult postResult, Minigame::PostFailure postFailure) {
            if (life.expired()) return;
            p_.server.RequestMinigameStart(
                [weakRun, postResult](MinigameResult result, UserStatus status) {
                    if (auto run = weakRun.lock()) {
                        run->newStatus = status;
                        // An extra multiplier of 1 makes 2, a doubling worth offering. An extra of
                        // 0 makes 1, which OnMinigameResultShown treats as no offer.
                        run->adBonusMultiplier = result.extraMultiplier + 1;
                        if (!result.available) {
                            run->setUnavailable = true;
                            run->nextTimeAvailable = result.availableAt;
                        }
                    }
                    // The game gets its answer even when a new run has begun meanwhile: a game
                    // left waiting would take no play again.
                    if (postResult) postResult(result.points, result.icon);
                },
                [this, life, postFailure](const std::string& error) {
                    if (!life.expired()) p_.host.ShowError(error, nullptr);
                    // The game shows its way out again and takes the next play.
                    if (postFailure) postFailure();
                });
        },
        [this, life, weakRun] {
            // A result from a game begun under an earlier run is dropped, as run_ then points to
            // another object.
            if (life.expired() || weakRun.lock() != run_) return;
            OnMinigameResultShown();
        },
        [this, life] {
            if (life.expired()) return;
            p_.host.SetCrashUiState("");
            p_.engine.SetEnabled(true);
            // The engine is enabled again but kept paused until the "slot" ad has gone, so the
            // story does not run on behind it.
            p_.engine.SetPaused(true);
            p_.menu.ShowAd("slot", [this, life] {
                if (!life.expired()) Resume();
            });
        });
}

void AdRewardFlow::OnMinigameResultShown() {
    // A copy of the shared pointer, which the callbacks below capture: they settle this run even
    // if InitUI replaces run_ while the question is open.
    auto run = run_;
    if (run->setUnavailable) {
        p_.minigames.SetAvailable(false);
        // Reached only after the game was marked unavailable, because a stamp already past sets it
        // available at once and must have the last word.
        StartAvailableTimer(run->nextTimeAvailable);
    }
    const AdSource source = p_.ads.FirstAvailable();
    // Asking makes sense only with an ad at hand and a multiplier of at least 2. Otherwise the
    // game's own result is applied directly.
    if (source == AdSource::None || run->adBonusMultiplier < 2) {
        Finish(run->newStatus);
        return;
    }
    std::weak_ptr<int> life = life_;
    p_.menu.ShowConfirm(
        Format("GET_ADBONUS_MULTIPLE_POINT", run->adBonusMultiplier),
        [this, life, run, source] {
            if (life.expired()) return;
            p_.loading.Show();
            // The frame clock, which the ad networks' own timings run on.
            const double started = p_.tasks.Now();
            p_.ads.Show(
                source,
                [this, life, run, started] {
                    if (life.expired()) return;
                    // An ad that ends too soon does not earn the multiplier: no bonus is
                    // requested, and the reader keeps the plain result of the game.
                    if (p_.tasks.Now() - started < kShortestMultiplierAdSeconds) {
                        p_.loading.Hide();
                        p_.menu.ShowMessage(TextOf("NO_AD_ERROR_2"), [this, life, run] {
                            if (!life.expired()) Finish(run->newStatus);
                        });
                        return;
                    }
                    p_.server.RequestMinigameAdBonus(
                        [this, life](UserStatus status) {
                            if (life.expired()) return;
                            p_.loading.Hide();
                            // Uses the status from this answer, which is newer than the one stored
                            // in the run. The failure paths fall back to the stored one, so the
                            // points already won still show.
                            Finish(status);
                        },
                        [this, life, run](const std::string& error) {
                            if (life.expired()) return;
                            p_.loading.Hide();
                            p_.host.ShowError(error, [this, life, run] {
                                if (!life.expired()) Finish(run->newStatus);
                            });
                        });
                },
                [this, life, run] {
                    if (life.expired()) return;
                    p_.loading.Hide();
                    p_.menu.ShowMessage(TextOf("NO_AD_ERROR"), [this, life, run] {
                        if (!life.expired()) Finish(run->newStatus);
                    });
                });
        },
        [this, life, run] {
            // Declining the ad forgoes only the multiplier; the stored result is applied all the
            // same.
            if (!life.expired()) Finish(run->newStatus);
        });
}

}  // namespace Taleweave::App::Commerce
