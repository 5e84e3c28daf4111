#include "app/flow/analytics_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/flow/server/test_world.h"

namespace Taleweave::App {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
protected:
    std::string Padding(size_t n) { return "\"p\":\"" + std::string(n, 'x') + "\""; }

    Testing::TestWorld test_{"anl"};
    const fs::path& dir_ = test_.dir;
    std::shared_ptr<Platform::CaptureSink>& sink_ = test_.sink;
    std::unique_ptr<Platform::World>& world_ = test_.world;
};

TEST_F(AnalyticsTest, TheReportTakesRecordsInOrderWithinTheBudgetAndDropsOneThatCanNeverFit) {
    AnalyticsService service(world_->Log());
    EXPECT_EQ(service.GetPendingJson(), "{\"list\":[]}");
    service.Add("metrics", Padding(20000));  // never fits: dropped, not blocking
    service.Add("metrics", Padding(5000));
    service.Add("metrics", Padding(4000));
    service.Add("metrics", Padding(2000));
    std::string json = service.GetPendingJson();
    EXPECT_LT(json.size(), AnalyticsService::kMaxReportLength);
    EXPECT_EQ(service.Queue().size(), 3u);
    EXPECT_NE(json.find(service.Queue()[0].id), std::string::npos);
    EXPECT_NE(json.find(service.Queue()[1].id), std::string::npos);
    EXPECT_EQ(json.find(service.Queue()[2].id), std::string::npos);
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Warning, "too large"), 1u);
}

TEST_F(AnalyticsTest, AcknowledgedRecordsAreRemovedAndTheQueueSurvivesARestartAfterOneQuietSecond) {
    {
        AnalyticsService service(world_->Log());
        service.Add("review", "\"score\":5");
        service.Add("review", "\"score\":4");
        std::string first = service.Queue()[0].id;
        service.Remove(std::vector<Records::String>{first});
        ASSERT_EQ(service.Queue().size(), 1u);
        EXPECT_FALSE(fs::exists(dir_ / "usrdata" / "anl.dat"));
        for (int i = 0; i < 5; ++i) world_->Tick(0.25f);
        EXPECT_TRUE(fs::exists(dir_ / "usrdata" / "anl.dat"));
        service.Disable();
        EXPECT_FALSE(service.HasPendingRecords());
        service.Add("review");
        EXPECT_EQ(service.Queue().size(), 1u);
    }
    AnalyticsService again(world_->Log());
    ASSERT_EQ(again.Queue().size(), 1u);
    EXPECT_NE(again.Queue()[0].json.find("\"score\":4"), std::string::npos);
    EXPECT_TRUE(again.HasPendingRecords());
}

}  // namespace
}  // namespace Taleweave::App
