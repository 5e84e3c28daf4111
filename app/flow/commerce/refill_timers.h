#pragma once
// The ticket refill: each status with a refill time stamp moves the tickets notice to that
// time and runs a wait that asks the server for the refill once the time has come. A refill
// answer whose time stamp is already past (a device clock ahead of the server's) waits at
// least 30 seconds before the next request, so a wrong clock never makes a request loop.
// Also the come-back reminder a week after each login. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/flow/commerce/commerce_host.h"
#include "app/flow/commerce/commerce_server.h"

namespace Taleweave::Platform {
class Clock;
class FrameTasks;
class LocalNotifications;
}  // namespace Taleweave::Platform

namespace Taleweave::App::Commerce {

// The two local notices, with their texts from the language table.
class ReminderNotices {
public:
    static constexpr int kTicketRefillId = 10001;
    static constexpr int kWeekReminderId = 10002;
    static constexpr std::int32_t kWeekSeconds = 604800;

    // The language table's text of a key, or none.
    using TextLookup = std::function<std::optional<std::string>(const std::string& key)>;

    // Without notifications (null) no notice is ever sent or cancelled.
    ReminderNotices(Platform::LocalNotifications* notifications, TextLookup texts)
        : notifications_(notifications), texts_(std::move(texts)) {}
    ReminderNotices(Platform::LocalNotifications& notifications, const CommerceHost& host)
        : ReminderNotices(&notifications, [&host](const std::string& key) { return host.Text(key); }) {}

    // Below 1 second: the notice already scheduled stays.
    void ScheduleTicketRefillNotice(std::int64_t seconds);
    void ScheduleWeekReminder();

private:
    // Cancels the id, then schedules it again when the table has both texts. The text of the
    // "_TITLE" key is the notification's title.
    void Reschedule(int id, const std::string& titleKey, const std::string& bodyKey, std::int32_t delay);

    Platform::LocalNotifications* notifications_;
    TextLookup texts_;
};

class TicketRefillTimer {
public:
    static constexpr double kShortestRepeatSeconds = 30.0;

    // `applyStatus` is the app flow's ApplyStatus without a done action; it comes back here
    // through Update.
    TicketRefillTimer(CommerceServer& server, ReminderNotices& notices, Platform::FrameTasks& tasks,
                      const Platform::Clock& clock, std::function<void(const UserStatus&)> applyStatus);
    ~TicketRefillTimer();

    // The app flow's UpdateRefillTimers: stops the running wait and starts one for the status.
    void Update(const UserStatus& status);
    bool Waiting() const { return waiting_; }

private:
    void Step(std::uint64_t generation, std::int32_t stamp);

    CommerceServer& server_;
    ReminderNotices& notices_;
    Platform::FrameTasks& tasks_;
    const Platform::Clock& clock_;
    std::function<void(const UserStatus&)> applyStatus_;
    std::uint64_t generation_ = 0;
    bool waiting_ = false;
    std::optional<double> lastRequest_;  // monotonic seconds of the last refill request
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace Taleweave::App::Commerce
