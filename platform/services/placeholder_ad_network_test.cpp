// The desktop's placeholder video and offer wall through the ads service: off without their
// configuration, ready once started, a shown placeholder that finishes after its time and
// answers once, and a tracked purchase in the log.

#include "platform/services/placeholder_ad_network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/services/ads_service.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::Platform {
namespace {

class PlaceholderAdTest : public ::testing::Test {
protected:
    std::shared_ptr<AdsService> Make(std::string gameId) {
        AdsConfig config;
        config.videoNetworkGameId = std::move(gameId);
        return AdsService::Create("user-1", config, {video_, nullptr, nullptr}, tasks_, {});
    }

    ManualFrameTasks tasks_;
    std::vector<bool> showing_;
    std::shared_ptr<PlaceholderVideoAdNetwork> video_ =
        std::make_shared<PlaceholderVideoAdNetwork>(tasks_, 4.0, [this](bool up) { showing_.push_back(up); });
    std::vector<std::string> results_;
};

TEST_F(PlaceholderAdTest, WithoutAGameIdTheVideoIsNeverReady) {
    auto ads = Make("");
    tasks_.EndFrame();
    tasks_.EndFrame();
    EXPECT_FALSE(ads->IsReady(AdSource::VideoNetwork));
    ads->Show(
        AdSource::VideoNetwork, [this] { results_.push_back("ok"); }, [this] { results_.push_back("fail"); });
    tasks_.EndFrame();
    tasks_.Advance(10.0);
    EXPECT_EQ(results_, (std::vector<std::string>{"fail"}));
    EXPECT_TRUE(showing_.empty());
}

TEST_F(PlaceholderAdTest, AShownPlaceholderFinishesAfterItsTimeAndRewardsOnce) {
    auto ads = Make("desktop");
    EXPECT_FALSE(ads->IsReady(AdSource::VideoNetwork));
    tasks_.EndFrame();  // the network starts one frame later
    EXPECT_TRUE(ads->IsReady(AdSource::VideoNetwork));
    EXPECT_EQ(ads->FirstAvailable(), AdSource::VideoNetwork);

    ads->Show(
        AdSource::VideoNetwork, [this] { results_.push_back("ok"); }, [this] { results_.push_back("fail"); });
    EXPECT_TRUE(video_->Showing());
    EXPECT_FALSE(ads->IsReady(AdSource::VideoNetwork));  // one at a time
    tasks_.EndFrame();
    tasks_.Advance(3.9);
    tasks_.EndFrame();
    EXPECT_TRUE(results_.empty());
    tasks_.Advance(0.1);
    tasks_.EndFrame();
    EXPECT_EQ(results_, (std::vector<std::string>{"ok"}));
    EXPECT_EQ(showing_, (std::vector<bool>{true, false}));
    EXPECT_TRUE(ads->IsReady(AdSource::VideoNetwork));

    tasks_.Advance(10.0);
    tasks_.EndFrame();
    EXPECT_EQ(results_.size(), 1u);
}

TEST_F(PlaceholderAdTest, TheOfferWallClosesAfterItsTimeAndLogsATrackedPurchase) {
    auto sink = std::make_shared<CaptureSink>();
    Logger log(sink);
    for (const char* key : {"", "desktop"}) {
        SCOPED_TRACE(key);
        results_.clear();
        AdsConfig config;
        config.offerNetworkKey = key;
        auto wall = std::make_shared<PlaceholderOfferWallNetwork>(tasks_, log, 2.0);
        auto ads = AdsService::Create("user-1", config, {nullptr, wall, nullptr}, tasks_, {});
        tasks_.EndFrame();
        ads->ShowOfferWall([this] { results_.push_back("closed"); }, [this] { results_.push_back("failed"); });
        tasks_.EndFrame();
        tasks_.Advance(1.9);
        tasks_.EndFrame();
        const bool on = *key != '\0';
        EXPECT_EQ(results_, on ? std::vector<std::string>{} : std::vector<std::string>{"failed"});
        EXPECT_EQ(wall->Showing(), on);
        tasks_.Advance(0.1);
        tasks_.EndFrame();
        EXPECT_EQ(results_, on ? std::vector<std::string>{"closed"} : std::vector<std::string>{"failed"});
        ads->TrackPurchase("ruby_100", "USD", 0.99);
        EXPECT_EQ(sink->Count(LogLevel::Info, "offer wall: purchase tracked: ruby_100 0.99 USD"), on ? 1u : 0u);
    }
}

}  // namespace
}  // namespace Taleweave::Platform
