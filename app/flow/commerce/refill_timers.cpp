/*
 * Turns a status's refill time stamp into a local notice and a chain of waits that ends in a
 * refill request. Update starts the chain, Step reads the clock anew at each link, and the
 * answer's status goes to applyStatus_, through which the next round begins. A raised generation_
 * ends older chains, and the weak pointer to life_ stops callbacks that outlast the timer.
 */
#include "app/flow/commerce/refill_timers.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/clock.h"
#include "platform/services/frame_tasks.h"
#include "platform/services/notifications.h"

namespace Taleweave::App::Commerce {

void ReminderNotices::Reschedule(int id, const std::string& titleKey, const std::string& bodyKey, std::int32_t delay) {
    if (notifications_ == nullptr) return;
    // Cancelled before the texts are looked up, so a missing text leaves no notice rather than an
    // outdated one.
    notifications_->Cancel(id);
    const auto title = texts_ ? texts_(titleKey) : std::nullopt;
    const auto body = texts_ ? texts_(bodyKey) : std::nullopt;
    if (!title || !body) return;
    // The body comes before the title here; both are strings, so a swap would still compile.
    notifications_->Schedule(id, *body, *title, delay);
}

void ReminderNotices::ScheduleTicketRefillNotice(std::int64_t seconds) {
    if (seconds < 1) return;
    // Clamped before narrowing: 3,000,000,000 seconds become 2,147,483,647.
    const auto delay = static_cast<std::int32_t>(std::min<std::int64_t>(seconds, INT32_MAX));
    Reschedule(kTicketRefillId, "TICKET_REFILL_TITLE", "TICKET_REFILL_MESSAGE", delay);
}

void ReminderNotices::ScheduleWeekReminder() {
    Reschedule(kWeekReminderId, "REMIND_USER_IN_A_WEEK_TITLE", "REMIND_USER_IN_A_WEEK", kWeekSeconds);
}

TicketRefillTimer::TicketRefillTimer(CommerceServer& server, ReminderNotices& notices, Platform::FrameTasks& tasks,
                                     const Platform::Clock& clock, std::function<void(const UserStatus&)> applyStatus)
    : server_(server), notices_(notices), tasks_(tasks), clock_(clock), applyStatus_(std::move(applyStatus)) {}

TicketRefillTimer::~TicketRefillTimer() = default;

void TicketRefillTimer::Update(const UserStatus& status) {
    // Raised before the stamp is checked, so a status without a refill time also ends the running
    // wait.
    const std::uint64_t generation = ++generation_;
    waiting_ = false;
    if (status.freeTicketTimeStamp <= 0) return;
    notices_.ScheduleTicketRefillNotice(static_cast<std::int64_t>(status.freeTicketTimeStamp) - clock_.UtcNowSeconds());
    // Set before Step, which clears it at once if the request is already due.
    waiting_ = true;
    Step(generation, status.freeTicketTimeStamp);
}

void TicketRefillTimer::Step(std::uint64_t generation, std::int32_t stamp) {
    if (generation != generation_) return;
    auto again = [this, life = std::weak_ptr<int>(life_), generation, stamp](double seconds) {
        tasks_.After(seconds, [this, life, generation, stamp] {
            if (!life.expired()) Step(generation, stamp);
        });
    };
    const std::int64_t remaining = static_cast<std::int64_t>(stamp) - clock_.UtcNowSeconds();
    if (remaining > 0) {
        // 250 seconds left wait 25, then 225 wait 22; from 100 down the clock is read every half
        // second.
        again(remaining > 100 ? static_cast<double>(remaining / 10) : 0.5);
        return;
    }
    const double now = clock_.MonotonicSeconds();
    // Monotonic time, so setting the device clock can't shorten the pause. A request 12 seconds
    // ago leaves 18 to wait.
    if (lastRequest_ && now - *lastRequest_ < kShortestRepeatSeconds) {
        again(kShortestRepeatSeconds - (now - *lastRequest_));
        return;
    }
    lastRequest_ = now;
    waiting_ = false;
    std::weak_ptr<int> life = life_;
    server_.RequestTicketRefill(
        [this, life](bool, UserStatus status) {
            if (!life.expired() && applyStatus_) applyStatus_(status);
        },
        [](const std::string&) {});  // ignored: nothing logged or shown
}

}  // namespace Taleweave::App::Commerce
