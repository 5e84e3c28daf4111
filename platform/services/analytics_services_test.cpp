/*
 * Runs the desktop attribution, messaging and social services against a captured log and a frame
 * clock moved by hand. Requests are made first, one frame end delivers their answers, and the log
 * is then searched for what must not appear in it. The last test reads the install referrer from a
 * real environment variable.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/services/desktop_analytics_services.h"
#include "platform/services/install_referrer.h"

namespace Taleweave::Platform {
namespace {

TEST(DesktopAnalyticsServices, LogWhatTheyWouldSendAtDebugLevelWithoutKeysTokensOrIds) {
    auto sink = std::make_shared<CaptureSink>();
    Logger log(sink);
    ManualFrameTasks tasks;
    DesktopAttributionService attribution(log);
    DesktopMessagingService messaging(log, tasks);
    DesktopSocialSdk social(log, tasks, "x://referrer?referrer=r1");

    attribution.Initialize("KEY-123", "com.tw.app");
    attribution.SendEvent("af_purchase", {{"af_currency", "EUR"}, {"af_revenue", "4.5"}});
    messaging.LogEvent("purchase",
                       {{"currency", std::string("EUR")}, {"transaction_id", std::string("T-77")}, {"value", 4.5}});

    std::optional<DependencyStatus> status;
    std::optional<std::string> token;
    std::optional<bool> subscribed;
    // Two levels: the outer one tells whether the callback ran, the inner one whether it brought a
    // link.
    std::optional<std::optional<std::string>> link;
    messaging.CheckAndFixDependencies([&](DependencyStatus s) { status = s; });
    messaging.SetTokenHandler([&](const std::string& t) { token = t; });
    messaging.SubscribeToTopic("prod.allDevices.any", [&](bool ok) { subscribed = ok; });
    social.Initialize([] {});
    social.FetchDeferredAppLink([&](std::optional<std::string> l) { link = l; });
    // Tests whether each optional holds a value, not what the value is, so even an answer of false
    // would count as having come too early.
    EXPECT_FALSE(status || token || subscribed || link || social.IsInitialized());  // never inside the call
    tasks.EndFrame();
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_TRUE(token && !token->empty());
    EXPECT_EQ(subscribed, true);
    EXPECT_TRUE(social.IsInitialized());
    EXPECT_EQ(link, std::optional<std::string>("x://referrer?referrer=r1"));

    EXPECT_EQ(sink->Count(LogLevel::Debug, "af_purchase {af_currency=EUR, af_revenue=4.5}"), 1u);
    EXPECT_EQ(sink->Count(LogLevel::Debug, "purchase {currency=EUR, transaction_id=(hidden), value=4.5}"), 1u);
    EXPECT_EQ(sink->Count(LogLevel::Debug, "subscribed to topic prod.allDevices.any"), 1u);
    for (const auto& entry : sink->Entries()) {
        // The failing entry's text is printed, since the loop gives no other hint which one it
        // was.
        EXPECT_EQ(entry.level, LogLevel::Debug) << entry.text;
        for (const std::string& secret : {std::string("KEY-123"), std::string("T-77"), *token}) {
            EXPECT_EQ(entry.text.find(secret), std::string::npos) << entry.text;
        }
    }
}

TEST(DesktopAnalyticsServices, AnswersForAServiceThatIsGoneAreDropped) {
    Logger log(std::make_shared<CaptureSink>());
    ManualFrameTasks tasks;
    bool answered = false;
    {
        // The inner scope destroys the service while its answer is still queued; the clock lives
        // on and runs the frame afterwards.
        DesktopMessagingService messaging(log, tasks);
        messaging.CheckAndFixDependencies([&](DependencyStatus) { answered = true; });
    }
    tasks.EndFrame();
    EXPECT_FALSE(answered);
}

TEST(DesktopInstallReferrer, ComesFromTheEnvironmentAndRefusesControlCharacters) {
    // The environment belongs to the whole process, so the variable is unset at both ends to keep
    // a value from leaking in or out.
    const std::string name(kInstallReferrerVariable);
    ::unsetenv(name.c_str());
    EXPECT_FALSE(DesktopInstallReferrer());
    ::setenv(name.c_str(), "utm_source=web", 1);
    EXPECT_EQ(DesktopInstallReferrer(), std::optional<std::string>("utm_source=web"));
    ::setenv(name.c_str(), "a\r\nX-Evil: 1", 1);
    // The carriage return and line feed make the whole value refused; they are not cut out of it.
    EXPECT_FALSE(DesktopInstallReferrer());
    ::unsetenv(name.c_str());
}

}  // namespace
}  // namespace Taleweave::Platform
