/*
 * Drives TicketRefillTimer and ReminderNotices with a manual clock and manual frame tasks, so
 * waits of minutes run at once. Run moves time on and lets the fake server answer, and the
 * answer's status goes back into the timer as in the app. The checks count refill requests and
 * read the notification center's list of cancels and sends.
 */
#include "app/flow/commerce/refill_timers.h"

#include <gtest/gtest.h>

#include "app/flow/commerce/testing/fake_commerce.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/services/fake_notifications.h"
#include "platform/services/frame_tasks.h"
#include "platform/services/notifications.h"

namespace Taleweave::App::Commerce {
namespace {

using namespace Testing;

// The lambda given to timer_ feeds each answer into Update, which closes the loop that the 30
// second pause has to slow down. The members before timer_ are declared first because it and the
// notices keep references to them.
class RefillTest : public ::testing::Test {
protected:
    std::int32_t Now() const { return static_cast<std::int32_t>(clock_.UtcNowSeconds()); }
    // Moves in steps of half a second, so Run(249) makes 498. The clock goes first, so a task that
    // comes due already reads the new time, and an answer arrives in the same step as its request.
    void Run(double seconds) {
        // One-second frames: the clock and the frame tasks move together.
        for (double t = 0; t < seconds; t += 0.5) {
            clock_.Advance(0.5);
            tasks_.Advance(0.5);
            server_.Flush();
        }
    }

    Journal journal_;
    FakeCommerceServer server_{journal_};
    FakeHost host_{journal_};
    Platform::FakeNotificationCenter center_;
    Platform::ManualClock clock_{1'700'000'000'000};
    Platform::ManualFrameTasks tasks_;
    Platform::Logger log_{std::make_shared<Platform::CaptureSink>()};
    Platform::LocalNotifications notifications_{center_, clock_, log_};
    ReminderNotices notices_{notifications_, host_};
    TicketRefillTimer timer_{server_, notices_, tasks_, clock_, [this](const UserStatus& s) { timer_.Update(s); }};
};

TEST_F(RefillTest, RequestsTheRefillWhenTheTimeHasCome) {
    // The answer carries no new refill time, so the timer must be idle after the one request.
    server_.refillStamp = 0;
    UserStatus status;
    status.freeTicketTimeStamp = Now() + 250;
    timer_.Update(status);
    EXPECT_EQ(center_.events, (std::vector<std::string>{"cancel 10001", "send 10001"}));
    EXPECT_EQ(center_.sent[0].notification.fireTimeUtcMs, clock_.UtcNowMs() + 250'000);
    Run(249);
    EXPECT_EQ(server_.refillRequests, 0);
    Run(12);  // the waits are a tenth of what is left, then half a second
    EXPECT_EQ(server_.refillRequests, 1);
    EXPECT_FALSE(timer_.Waiting());
}

TEST_F(RefillTest, AnAnswerWithAPastStampWaitsAtLeast30Seconds) {
    // The stamp stays fixed while the clock runs, so each answer is already past and only the
    // pause holds back the next request.
    server_.refillStamp = Now() - 100;  // the server's clock is behind the device's
    UserStatus status;
    status.freeTicketTimeStamp = Now() - 1;
    timer_.Update(status);
    EXPECT_TRUE(center_.sent.empty());  // already past: the notice is left as it is
    server_.Flush();
    EXPECT_EQ(server_.refillRequests, 1);
    Run(29.5);
    EXPECT_EQ(server_.refillRequests, 1);
    Run(1);
    EXPECT_EQ(server_.refillRequests, 2);
    Run(300);
    // 300 seconds hold ten pauses of 30, so at most 12 requests in total; the lower bound of 11
    // shows that the timer keeps asking.
    EXPECT_LE(server_.refillRequests, 2 + 300 / 30);
    EXPECT_GE(server_.refillRequests, 2 + 300 / 30 - 1);
}

TEST_F(RefillTest, ANewStatusStopsTheRunningWait) {
    UserStatus status;
    status.freeTicketTimeStamp = Now() + 5;
    timer_.Update(status);
    // The wait for the first status is still queued in the frame tasks; when it comes due, its old
    // generation makes it do nothing.
    status.freeTicketTimeStamp = 0;
    timer_.Update(status);
    Run(20);
    EXPECT_EQ(server_.refillRequests, 0);
}

TEST_F(RefillTest, NoticesCancelThenScheduleWithTheTitleKeyAsTitle) {
    host_.texts["TICKET_REFILL_TITLE"] = "Tickets refilled";
    host_.texts["TICKET_REFILL_MESSAGE"] = "Come back and read";
    notices_.ScheduleTicketRefillNotice(0);
    EXPECT_TRUE(center_.events.empty());
    notices_.ScheduleTicketRefillNotice(60);
    ASSERT_EQ(center_.sent.size(), 1u);
    EXPECT_EQ(center_.sent[0].notification.title, "Tickets refilled");
    EXPECT_EQ(center_.sent[0].notification.body, "Come back and read");

    // With the body text gone the notice is cancelled but not sent again.
    host_.texts.erase("TICKET_REFILL_MESSAGE");
    notices_.ScheduleTicketRefillNotice(60);
    EXPECT_EQ(center_.events.back(), "cancel 10001");
    EXPECT_EQ(center_.sent.size(), 1u);

    notices_.ScheduleWeekReminder();
    // One day later the reminder moves: its time counts from the second call, 604,800 seconds or
    // 604'800'000 ms ahead.
    clock_.Advance(86400);
    notices_.ScheduleWeekReminder();
    EXPECT_EQ(center_.events, (std::vector<std::string>{"cancel 10001", "send 10001", "cancel 10001", "cancel 10002",
                                                        "send 10002", "cancel 10002", "send 10002"}));
    EXPECT_EQ(center_.sent.back().notification.fireTimeUtcMs, clock_.UtcNowMs() + 604'800'000);
}

}  // namespace
}  // namespace Taleweave::App::Commerce
