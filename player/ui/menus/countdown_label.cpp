/*
 * Keeps a countdown as an end time on the clock, not as a number that is decremented, so a late
 * refresh or a pause of the label does not shift the end. SetTimer sets the end and UpdateTimer
 * restarts the display, which a routine refreshes until the time is up. The video button builds on
 * this: its countdown decides whether a press counts.
 */
#include "player/ui/menus/countdown_label.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include "player/ui/menus/menu_text.h"

namespace Taleweave::Player::UI {

int32_t SaturateToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

CountdownLabelUI::CountdownLabelUI(std::shared_ptr<const Platform::Clock> clock) : clock_(std::move(clock)) {
    if (!clock_) throw std::invalid_argument("CountdownLabelUI: made without a clock");
}

void CountdownLabelUI::SetTimer(int32_t secondsFromNow) {
    endTime_ = NowSeconds() + secondsFromNow;
    written_ = true;
    UpdateTimer();
}

int32_t CountdownLabelUI::Timer() const {
    if (!written_) return std::numeric_limits<int32_t>::max();
    return SaturateToInt32(endTime_ - NowSeconds());
}

void CountdownLabelUI::ShowText(bool shown) {
    if (auto* text = _text.Get()) text->GetObject().SetActive(shown);
}

void CountdownLabelUI::UpdateTimer() {
    // An inactive label starts no routine; OnEnable calls this again, and the end time is still
    // there.
    if (!GetObject().ActiveInHierarchy()) return;
    // The old routine goes first, so two of them do not write the same text or both run the
    // action.
    StopRoutine(routine_);
    routine_ = {};
    if (!written_) {
        ShowText(false);
        return;
    }
    const int64_t left = endTime_ - NowSeconds();
    ShowText(left > 0);
    if (left >= 1) routine_ = StartRoutine(Countdown(left));
}

Platform::Routine CountdownLabelUI::Countdown(int64_t left) {
    while (left > 0) {
        // The time left is read afresh on each pass. When it reaches 0, that is still written and
        // shown for another half second before the text hides and the action runs.
        left = endTime_ - NowSeconds();
        if (auto* text = _text.Get()) text->SetText(FormatCountdown(left));
        co_await Platform::WaitRealSeconds(0.5f);
    }
    ShowText(false);
    const Action expired = _onExpired;  // the action may replace itself
    if (expired) expired();
}

void VideoAdsBtnUI::SetTimer(int32_t seconds) {
    // The counter may sit on `_off`, as in the built menu, and be inactive now; activating `_off`
    // below then starts its display through OnEnable.
    if (auto* counter = _counter.Get()) {
        counter->SetTimer(seconds);
        Platform::Handle<Platform::Object> on = _on;
        counter->_onExpired = [on] {
            if (auto* o = on.Get()) o->SetActive(true);
        };
    }
    if (auto* on = _on.Get()) on->SetActive(seconds < 1);
    if (auto* off = _off.Get()) off->SetActive(seconds > 0);
}

void VideoAdsBtnUI::OnPressed() {
    auto* counter = _counter.Get();
    // A counter that was never set reports the largest value, so presses are ignored until
    // SetTimer has been called.
    if (counter == nullptr || counter->Timer() > 0) return;
    const Action click = _onClick;
    if (click) click();
}

}  // namespace Taleweave::Player::UI
