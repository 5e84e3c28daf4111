#include "app/flow/analytics_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/user_data_archive.h"
#include "platform/core/world.h"

namespace Taleweave::App {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest() {
        dir_ = fs::temp_directory_path() / ("tw-anl-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        Common::UserDataArchive::SetPersistentDataPath(dir_);
        Platform::WorldOptions options;
        options.logSink = sink_;
        options.clock = std::make_shared<Platform::ManualClock>();
        world_ = std::make_unique<Platform::World>(options);
    }
    ~AnalyticsTest() override {
        world_.reset();
        fs::remove_all(dir_);
    }
    std::string Padding(size_t n) { return "\"p\":\"" + std::string(n, 'x') + "\""; }

    fs::path dir_;
    std::shared_ptr<Platform::CaptureSink> sink_ = std::make_shared<Platform::CaptureSink>();
    std::unique_ptr<Platform::World> world_;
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
