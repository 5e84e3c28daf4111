#pragma once
// CountdownLabelUI: a label counting down to an instant of the UTC clock, shown as
// "HH:MM:SS" and refreshed twice a second; at the end it hides its text and runs an optional
// action. VideoAdsBtnUI: the rewarded-video button, waiting (`_off`, with the countdown)
// until its time is up and ready (`_on`) after; a press counts only when the time is up.
// Times come from the wall clock the countdown is made with (the menus' clock, which tests
// replace).

#include <cstdint>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "player/ui/menus/menu_types.h"

namespace Taleweave::Player::UI {

// Narrowing that saturates instead of wrapping.
int32_t SaturateToInt32(int64_t value);

class CountdownLabelUI final : public Platform::Cloneable<CountdownLabelUI> {
public:
    // Without a clock the countdown cannot be made (std::invalid_argument).
    explicit CountdownLabelUI(std::shared_ptr<const Platform::Clock> clock);

    Platform::Handle<Platform::UI::Text> _text;
    Action _onExpired;

    // Seconds from now; restarts the display.
    void SetTimer(int32_t secondsFromNow);
    // Seconds left (zero or less once the end has passed). Before the first write there is no
    // countdown: the largest value, so that nothing counts as due.
    int32_t Timer() const;
    void UpdateTimer();

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override { map.Remap(_text); }
    void OnEnable() override { UpdateTimer(); }

private:
    Platform::Routine Countdown(int64_t left);
    void ShowText(bool shown);

    int64_t NowSeconds() const { return clock_->UtcNowSeconds(); }

    std::shared_ptr<const Platform::Clock> clock_;
    int64_t endTime_ = 0;
    bool written_ = false;
    Platform::RoutineHandle routine_;
};

class VideoAdsBtnUI final : public Platform::Cloneable<VideoAdsBtnUI> {
public:
    Platform::Handle<Platform::Object> _on;
    Platform::Handle<Platform::Object> _off;
    Platform::Handle<CountdownLabelUI> _counter;
    Action _onClick;

    void SetTimer(int32_t seconds);
    void SetShown(bool shown) { GetObject().SetActive(shown); }
    void OnPressed();

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override {
        map.Remap(_on);
        map.Remap(_off);
        map.Remap(_counter);
    }
};

}  // namespace Taleweave::Player::UI
