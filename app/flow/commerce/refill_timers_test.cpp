#include <gtest/gtest.h>

#include "app/flow/commerce/fake_commerce.h"
#include "app/flow/commerce/refill_timers.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/services/fake_notifications.h"
#include "platform/services/frame_tasks.h"
#include "platform/services/notifications.h"

namespace Taleweave::App::Commerce {
namespace {

using namespace Testing;

class RefillTest : public ::testing::Test {
protected:
    std::int32_t Now() const { return static_cast<std::int32_t>(clock.UtcNowSeconds()); }
    void Run(double seconds) {
        // One-second frames: the clock and the frame tasks move together.
        for (double t = 0; t < seconds; t += 0.5) {
            clock.Advance(0.5);
            tasks.Advance(0.5);
            server.Flush();
        }
    }

    Journal journal;
    FakeCommerceServer server{journal};
    FakeHost host{journal};
    Platform::FakeNotificationCenter center;
    Platform::ManualClock clock{1'700'000'000'000};
    Platform::ManualFrameTasks tasks;
    Platform::Logger log{std::make_shared<Platform::CaptureSink>()};
    Platform::LocalNotifications notifications{center, clock, log};
    ReminderNotices notices{notifications, host};
    TicketRefillTimer timer{server, notices, tasks, clock, [this](const UserStatus& s) { timer.Update(s); }};
};

TEST_F(RefillTest, RequestsTheRefillWhenTheTimeHasCome) {
    server.refillStamp = 0;
    UserStatus status;
    status.freeTicketTimeStamp = Now() + 250;
    timer.Update(status);
    EXPECT_EQ(center.events, (std::vector<std::string>{"cancel 10001", "send 10001"}));
    EXPECT_EQ(center.sent[0].notification.fireTimeUtcMs, clock.UtcNowMs() + 250'000);
    Run(249);
    EXPECT_EQ(server.refillRequests, 0);
    Run(12);  // the waits are a tenth of what is left, then half a second
    EXPECT_EQ(server.refillRequests, 1);
    EXPECT_FALSE(timer.Waiting());
}

TEST_F(RefillTest, AnAnswerWithAPastStampWaitsAtLeast30Seconds) {
    server.refillStamp = Now() - 100;  // the server's clock is behind the device's
    UserStatus status;
    status.freeTicketTimeStamp = Now() - 1;
    timer.Update(status);
    EXPECT_TRUE(center.sent.empty());  // already past: the notice is left as it is
    server.Flush();
    EXPECT_EQ(server.refillRequests, 1);
    Run(29.5);
    EXPECT_EQ(server.refillRequests, 1);
    Run(1);
    EXPECT_EQ(server.refillRequests, 2);
    Run(300);
    EXPECT_LE(server.refillRequests, 2 + 300 / 30);
    EXPECT_GE(server.refillRequests, 2 + 300 / 30 - 1);
}

TEST_F(RefillTest, ANewStatusStopsTheRunningWait) {
    UserStatus status;
    status.freeTicketTimeStamp = Now() + 5;
    timer.Update(status);
    status.freeTicketTimeStamp = 0;
    timer.Update(status);
    Run(20);
    EXPECT_EQ(server.refillRequests, 0);
}

TEST_F(RefillTest, NoticesCancelThenScheduleWithTheTitleKeyAsTitle) {
    host.texts["TICKET_REFILL_TITLE"] = "Tickets refilled";
    host.texts["TICKET_REFILL_MESSAGE"] = "Come back and read";
    notices.ScheduleTicketRefillNotice(0);
    EXPECT_TRUE(center.events.empty());
    notices.ScheduleTicketRefillNotice(60);
    ASSERT_EQ(center.sent.size(), 1u);
    EXPECT_EQ(center.sent[0].notification.title, "Tickets refilled");
    EXPECT_EQ(center.sent[0].notification.body, "Come back and read");

    host.texts.erase("TICKET_REFILL_MESSAGE");
    notices.ScheduleTicketRefillNotice(60);
    EXPECT_EQ(center.events.back(), "cancel 10001");
    EXPECT_EQ(center.sent.size(), 1u);

    notices.ScheduleWeekReminder();
    clock.Advance(86400);
    notices.ScheduleWeekReminder();
    EXPECT_EQ(center.events, (std::vector<std::string>{"cancel 10001", "send 10001", "cancel 10001", "cancel 10002",
                                                       "send 10002", "cancel 10002", "send 10002"}));
    EXPECT_EQ(center.sent.back().notification.fireTimeUtcMs, clock.UtcNowMs() + 604'800'000);
}

}  // namespace
}  // namespace Taleweave::App::Commerce
