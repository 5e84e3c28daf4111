/*
 * Checks the path of a notice from LocalNotifications to a notification centre, first with a fake
 * that records calls and can be told to fail, then with the desktop centre and its file. A manual
 * clock makes every fire time exact and lets a week pass at once. The desktop test builds several
 * centres in turn over one folder, each standing for a run of the app, so its blocks depend on the
 * state left by those before them.
 */
#include "platform/services/notifications.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/services/desktop_notifications.h"
#include "platform/services/fake_notifications.h"

namespace Taleweave::Platform {
namespace {

TEST(LocalNotifications, ChannelOnceThenNoticesWithTheAppLook) {
    FakeNotificationCenter center;
    ManualClock clock(1'700'000'000'000);
    auto sink = std::make_shared<CaptureSink>();
    Logger log(sink);
    LocalNotifications notices(center, clock, log);
    notices.Schedule(10001, "Come and read", "Tickets are back", 90);
    notices.Schedule(10002, "b", "t", 604800);
    // Two notices were scheduled, yet the channel was registered once.
    ASSERT_EQ(center.channels.size(), 1u);
    EXPECT_EQ(center.channels[0].id, "default");
    EXPECT_EQ(center.channels[0].name, "Game");
    EXPECT_EQ(center.channels[0].description, " ");
    EXPECT_EQ(center.channels[0].importance, 3);
    ASSERT_EQ(center.sent.size(), 2u);
    const auto& n = center.sent[0].notification;
    EXPECT_EQ(n.title, "Tickets are back");
    EXPECT_EQ(n.body, "Come and read");
    EXPECT_EQ(n.smallIcon, "notification_small");
    EXPECT_EQ(n.largeIcon, "notification");
    EXPECT_FLOAT_EQ(n.color[1], 0.86f);
    // 90 seconds add 90,000 ms to the clock's 1,700,000,000,000.
    EXPECT_EQ(n.fireTimeUtcMs, 1'700'000'090'000);
    EXPECT_EQ(center.sent[0].channel, "default");
    // A week is 604,800 seconds, so 604,800,000 ms are added.
    EXPECT_EQ(center.sent[1].notification.fireTimeUtcMs, 1'700'604'800'000);
}

TEST(LocalNotifications, PlatformErrorsAreLoggedAndSwallowed) {
    FakeNotificationCenter center;
    ManualClock clock;
    auto sink = std::make_shared<CaptureSink>();
    Logger log(sink);
    LocalNotifications notices(center, clock, log);
    // The fake's fail fields hold the message it answers with; resetting one makes that operation
    // succeed again.
    center.failChannel = "no channel";
    notices.Schedule(10001, "b", "t", 5);
    EXPECT_TRUE(center.sent.empty());  // nothing sent without a channel
    center.failChannel.reset();
    center.failSend = "send refused";
    notices.Schedule(10001, "b", "t", 5);
    center.failCancel = "cancel refused";
    notices.Cancel(10001);
    EXPECT_EQ(sink->Count(LogLevel::Error, "no channel"), 1u);
    EXPECT_EQ(sink->Count(LogLevel::Error, "send refused"), 1u);
    EXPECT_EQ(sink->Count(LogLevel::Error, "cancel refused"), 1u);
    // The fake records the refused attempt as well, hence two entries.
    EXPECT_EQ(center.channels.size(), 2u);  // registered again after the failed attempt
}

// Keeps what it was asked to show as "title|body" and answers with `fail`, so a test can make
// showing fail by setting it.
struct RecordingPresenter final : NotificationPresenter {
    std::optional<std::string> Show(const std::string& title, const std::string& body) override {
        shown.push_back(title + "|" + body);
        return fail;
    }
    std::vector<std::string> shown;
    std::optional<std::string> fail;
};

TEST(DesktopNotificationCenter, KeepsNoticesInAFileAndShowsThemWhenDueWhileTheAppRuns) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "desktop_notifications";
    // Notices left by an interrupted earlier run would otherwise be loaded by the first centre.
    std::filesystem::remove_all(dir);
    ManualClock clock(1'000'000);
    auto sink = std::make_shared<CaptureSink>();
    Logger log(sink);
    RecordingPresenter presenter;
    {
        DesktopNotificationCenter center(dir, clock, presenter, log);
        LocalNotifications notices(center, clock, log);
        notices.Schedule(10001, "refill body", "refill title", 60);
        notices.Schedule(10002, "week body", "week title", 604800);
        notices.Cancel(10001);
        notices.Schedule(10001, "refill body 2", "refill title 2", 30);  // cancel, then schedule
        // The replacement for 10001 and the week notice; the cancelled one is gone.
        EXPECT_EQ(center.Scheduled().size(), 2u);
        center.Poll();
        EXPECT_TRUE(presenter.shown.empty());
        // The clock reaches 1,030,000 ms, exactly the fire time of the second 10001, so a notice
        // is due at its time and not just after it.
        clock.Advance(30);
        center.Poll();  // due while the app runs: shown once
        center.Poll();
        EXPECT_EQ(presenter.shown, (std::vector<std::string>{"refill title 2|refill body 2"}));
        presenter.shown.clear();
        // Due at 1,090,000 ms, but this centre is destroyed before the clock gets there.
        notices.Schedule(10001, "refill body 3", "refill title 3", 60);
    }
    // No centre exists while the time passes, which plays the closed app.
    clock.Advance(60);
    {
        // The next run reads the file: the notice that came due while the app was closed is
        // dropped (from the file too), the one still to come is kept.
        DesktopNotificationCenter center(dir, clock, presenter, log);
        ASSERT_EQ(center.Scheduled().size(), 1u);
        EXPECT_EQ(center.Scheduled()[0].id, 10002);
        center.Poll();
        EXPECT_TRUE(presenter.shown.empty());
    }
    // The clock is now at 605,890,000 ms, past the week notice's 605,800,000, so the next run
    // drops that one too.
    clock.Advance(604800);
    {
        DesktopNotificationCenter center(dir, clock, presenter, log);
        EXPECT_TRUE(center.Scheduled().empty());
        center.Poll();
        EXPECT_TRUE(presenter.shown.empty());
    }
    {
        // A presenter's failure is logged.
        DesktopNotificationCenter center(dir, clock, presenter, log);
        LocalNotifications notices(center, clock, log);
        notices.Schedule(10002, "week body", "week title", 5);
        presenter.fail = "no display";
        clock.Advance(5);
        center.Poll();
        EXPECT_EQ(sink->Count(LogLevel::Error, "no display"), 1u);
        // A notice that could not be shown is removed all the same and not tried again.
        EXPECT_TRUE(center.Scheduled().empty());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Taleweave::Platform
