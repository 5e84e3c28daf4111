// The desktop's placeholder video and offer wall through the ads service: off without their
// configuration, ready once started, a shown placeholder that finishes after its time and
// answers once, and a tracked purchase in the log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/services/ads_service.h"
#include "platform/services/frame_tasks.h"
#include "platform/services/placeholder_ad_network.h"

namespace Taleweave::Platform {
namespace {

class PlaceholderAdTest : public ::testing::Test {
protected:
    std::shared_ptr<AdsService> Make(std::string gameId) {
        AdsConfig config;
        config.videoNetworkGameId = std::move(gameId);
        return AdsService::Create("user-1", config, {video, nullptr, nullptr}, tasks, {});
    }

    ManualFrameTasks tasks;
    std::vector<bool> showing;
    std::shared_ptr<PlaceholderVideoAdNetwork> video =
        std::make_shared<PlaceholderVideoAdNetwork>(tasks, 4.0, [this](bool up) { showing.push_back(up); });
    std::vector<std::string> results;
};

TEST_F(PlaceholderAdTest, WithoutAGameIdTheVideoIsNeverReady) {
    auto ads = Make("");
    tasks.EndFrame();
    tasks.EndFrame();
    EXPECT_FALSE(ads->IsReady(AdSource::VideoNetwork));
    ads->Show(AdSource::VideoNetwork, [this] { results.push_back("ok"); }, [this] { results.push_back("fail"); });
    tasks.EndFrame();
    tasks.Advance(10.0);
    EXPECT_EQ(results, (std::vector<std::string>{"fail"}));
    EXPECT_TRUE(showing.empty());
}

TEST_F(PlaceholderAdTest, AShownPlaceholderFinishesAfterItsTimeAndRewardsOnce) {
    auto ads = Make("desktop");
    EXPECT_FALSE(ads->IsReady(AdSource::VideoNetwork));
    tasks.EndFrame();  // the network starts one frame later
    EXPECT_TRUE(ads->IsReady(AdSource::VideoNetwork));
    EXPECT_EQ(ads->FirstAvailable(), AdSource::VideoNetwork);

    ads->Show(AdSource::VideoNetwork, [this] { results.push_back("ok"); }, [this] { results.push_back("fail"); });
    EXPECT_TRUE(video->Showing());
    EXPECT_FALSE(ads->IsReady(AdSource::VideoNetwork));  // one at a time
    tasks.EndFrame();
    tasks.Advance(3.9);
    tasks.EndFrame();
    EXPECT_TRUE(results.empty());
    tasks.Advance(0.1);
    tasks.EndFrame();
    EXPECT_EQ(results, (std::vector<std::string>{"ok"}));
    EXPECT_EQ(showing, (std::vector<bool>{true, false}));
    EXPECT_TRUE(ads->IsReady(AdSource::VideoNetwork));

    tasks.Advance(10.0);
    tasks.EndFrame();
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(PlaceholderAdTest, TheOfferWallClosesAfterItsTimeAndLogsATrackedPurchase) {
    auto sink = std::make_shared<CaptureSink>();
    Logger log(sink);
    for (const char* key : {"", "desktop"}) {
        SCOPED_TRACE(key);
        results.clear();
        AdsConfig config;
        config.offerNetworkKey = key;
        auto wall = std::make_shared<PlaceholderOfferWallNetwork>(tasks, log, 2.0);
        auto ads = AdsService::Create("user-1", config, {nullptr, wall, nullptr}, tasks, {});
        tasks.EndFrame();
        ads->ShowOfferWall([this] { results.push_back("closed"); }, [this] { results.push_back("failed"); });
        tasks.EndFrame();
        tasks.Advance(1.9);
        tasks.EndFrame();
        const bool on = *key != '\0';
        EXPECT_EQ(results, on ? std::vector<std::string>{} : std::vector<std::string>{"failed"});
        EXPECT_EQ(wall->Showing(), on);
        tasks.Advance(0.1);
        tasks.EndFrame();
        EXPECT_EQ(results, on ? std::vector<std::string>{"closed"} : std::vector<std::string>{"failed"});
        ads->TrackPurchase("ruby_100", "USD", 0.99);
        EXPECT_EQ(sink->Count(LogLevel::Info, "offer wall: purchase tracked: ruby_100 0.99 USD"), on ? 1u : 0u);
    }
}

}  // namespace
}  // namespace Taleweave::Platform
