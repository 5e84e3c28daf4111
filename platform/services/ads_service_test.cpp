#include <gtest/gtest.h>

#include "platform/services/ads_service.h"
#include "platform/services/fake_ad_networks.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::Platform {
namespace {

class AdsTest : public ::testing::Test {
protected:
    std::shared_ptr<AdsService> Make(AdsConfig config) {
        return AdsService::Create("user-1", config, {video, wall, interstitial}, tasks,
                                  [this](std::string_view key, std::string_view value) {
                                      notes.push_back(std::string(key) + "=" + std::string(value));
                                  });
    }
    static AdsConfig All() { return {"offer-key", "inter-id", "unit-std", "unit-seg", "game-1"}; }

    // Shows and returns what the caller heard after the end of the frame.
    void ShowAd(AdsService& ads, AdSource source) {
        ads.Show(source, [this] { results.push_back("ok"); }, [this] { results.push_back("fail"); });
    }

    std::shared_ptr<FakeVideoAdNetwork> video = std::make_shared<FakeVideoAdNetwork>();
    std::shared_ptr<FakeOfferWallNetwork> wall = std::make_shared<FakeOfferWallNetwork>();
    std::shared_ptr<FakeInterstitialNetwork> interstitial = std::make_shared<FakeInterstitialNetwork>();
    ManualFrameTasks tasks;
    std::vector<std::string> notes;
    std::vector<std::string> results;
};

TEST_F(AdsTest, EmptyConfigurationValuesSwitchNetworksOff) {
    video->ready["rewardedVideo"] = true;
    wall->connected = true;
    auto ads = Make({"", "", "unit-std", "unit-seg", ""});
    EXPECT_TRUE(interstitial->created.empty());
    EXPECT_EQ(ads->FirstAvailable(), AdSource::None);
    tasks.EndFrame();
    EXPECT_TRUE(video->initializedWith.empty());
    bool failed = false;
    ads->ShowOfferWall([] {}, [&] { failed = true; });
    EXPECT_TRUE(failed);  // before returning
    ads->TrackPurchase("p", "JPY", 120);
    EXPECT_TRUE(wall->tracked.empty());
}

TEST_F(AdsTest, SourcesInOrderOfPreference) {
    wall->connected = true;
    auto ads = Make(All());
    EXPECT_EQ(wall->userIds, (std::vector<std::string>{"user-1"}));
    tasks.EndFrame();
    EXPECT_EQ(video->initializedWith, (std::vector<std::string>{"game-1"}));  // one frame later
    // Segmented first, then standard.
    ASSERT_EQ(interstitial->created.size(), 2u);
    EXPECT_EQ(interstitial->created[0]->unitId, "unit-seg");
    EXPECT_EQ(ads->FirstAvailable(), AdSource::OfferNetworkVideo);
    wall->connected = false;
    EXPECT_EQ(ads->FirstAvailable(), AdSource::None);
    interstitial->Latest("unit-std")->Loaded();
    EXPECT_EQ(ads->FirstAvailable(), AdSource::Interstitial);
    video->ready["rewardedVideo"] = true;
    EXPECT_EQ(ads->FirstAvailable(), AdSource::VideoNetwork);
}

TEST_F(AdsTest, ResultsComeAtTheEndOfTheFrame) {
    auto ads = Make(All());
    video->ready["rewardedVideo"] = true;
    struct Case {
        VideoAdResult result;
        const char* heard;
    };
    for (const Case& c : {Case{VideoAdResult::Finished, "ok"}, Case{VideoAdResult::Skipped, "fail"},
                          Case{VideoAdResult::Failed, "fail"}}) {
        results.clear();
        ShowAd(*ads, AdSource::VideoNetwork);
        video->Finish(c.result);
        EXPECT_TRUE(results.empty());
        tasks.EndFrame();
        EXPECT_EQ(results, (std::vector<std::string>{c.heard}));
    }
    EXPECT_EQ(notes.front(), "ad=video");
    EXPECT_EQ(notes.back(), "ad=");

    // Not ready: failure at the end of the frame, nothing shown.
    results.clear();
    ShowAd(*ads, AdSource::Interstitial);
    EXPECT_TRUE(results.empty());
    tasks.EndFrame();
    EXPECT_EQ(results, (std::vector<std::string>{"fail"}));
    EXPECT_EQ(interstitial->Latest("unit-std")->shows, 0);

    // A second Show replaces the first pair.
    results.clear();
    bool firstCalled = false;
    ads->Show(AdSource::VideoNetwork, [&] { firstCalled = true; }, [&] { firstCalled = true; });
    ShowAd(*ads, AdSource::VideoNetwork);
    video->Finish(VideoAdResult::Finished);
    video->Finish(VideoAdResult::Finished);  // no pending pair: nothing
    tasks.EndFrame();
    EXPECT_FALSE(firstCalled);
    EXPECT_EQ(results, (std::vector<std::string>{"ok"}));
}

TEST_F(AdsTest, InterstitialPaidThenClosedCountsOnceAndReloads) {
    auto ads = Make(All());
    auto first = interstitial->Latest("unit-std");
    first->Loaded();
    ShowAd(*ads, AdSource::Interstitial);
    EXPECT_EQ(first->shows, 1);
    first->Paid();
    first->Closed();
    tasks.EndFrame();
    EXPECT_EQ(results, (std::vector<std::string>{"ok"}));
    EXPECT_EQ(interstitial->AdsOf("unit-std").size(), 3u);  // two new loads

    results.clear();
    auto next = interstitial->Latest("unit-std");
    next->Loaded();
    ShowAd(*ads, AdSource::Interstitial);
    next->Closed();
    tasks.EndFrame();
    EXPECT_EQ(results, (std::vector<std::string>{"fail"}));
}

TEST_F(AdsTest, FailedInterstitialLoadRetriesAfter600Seconds) {
    auto ads = Make(All());
    auto ad = interstitial->Latest("unit-seg");
    ad->FailLoad();
    EXPECT_TRUE(ad->destroyed);
    EXPECT_FALSE(ads->IsReady(AdSource::SegmentedInterstitial));
    tasks.Advance(599.0);
    EXPECT_EQ(interstitial->AdsOf("unit-seg").size(), 1u);
    tasks.Advance(1.0);
    ASSERT_EQ(interstitial->AdsOf("unit-seg").size(), 2u);
    auto again = interstitial->Latest("unit-seg");
    EXPECT_EQ(again->loads, 1);
    again->FailLoad();
    tasks.Advance(600.0);
    EXPECT_EQ(interstitial->AdsOf("unit-seg").size(), 3u);
    interstitial->Latest("unit-seg")->Loaded();
    EXPECT_TRUE(ads->IsReady(AdSource::SegmentedInterstitial));
}

TEST_F(AdsTest, OfferNetworkVideoAndWall) {
    wall->connected = true;
    auto ads = Make(All());
    // Dismissed before completion still counts as watched.
    ShowAd(*ads, AdSource::OfferNetworkVideo);
    EXPECT_EQ(wall->requested.back(), "rewardedVideo");
    wall->contentAvailable["rewardedVideo"] = true;
    wall->RequestSucceeded("rewardedVideo");
    EXPECT_EQ(wall->shown.back(), "rewardedVideo");
    wall->Dismiss("rewardedVideo");
    // Without content: failure.
    ShowAd(*ads, AdSource::OfferNetworkVideo);
    wall->contentAvailable["rewardedVideo"] = false;
    wall->RequestSucceeded("rewardedVideo");
    tasks.EndFrame();
    EXPECT_EQ(results, (std::vector<std::string>{"ok", "fail"}));

    std::vector<std::string> wallEvents;
    auto closed = [&] { wallEvents.push_back("closed"); };
    auto failed = [&] { wallEvents.push_back("failed"); };
    ads->ShowOfferWall(closed, failed);
    EXPECT_EQ(wall->requested.back(), "OfferWall");
    EXPECT_EQ(notes.back(), "ad=offerwall");
    wall->contentAvailable["OfferWall"] = true;
    wall->RequestSucceeded("OfferWall");
    wall->Dismiss("OfferWall");
    wall->Dismiss("OfferWall");  // once only
    ads->ShowOfferWall(closed, failed);
    wall->RequestFailed("OfferWall");
    // A request that succeeds without content is a failure, so the caller is not left waiting.
    ads->ShowOfferWall(closed, failed);
    wall->contentAvailable["OfferWall"] = false;
    wall->RequestSucceeded("OfferWall");
    EXPECT_EQ(wallEvents, (std::vector<std::string>{"closed", "failed", "failed"}));

    ads->TrackPurchase("ruby100", "JPY", 120.0);
    ASSERT_EQ(wall->tracked.size(), 1u);
    EXPECT_EQ(wall->tracked[0].productId, "ruby100");
}

TEST_F(AdsTest, AResultAfterTheServiceIsGoneCallsNothingUnsafe) {
    auto ads = Make(All());
    video->ready["rewardedVideo"] = true;
    ShowAd(*ads, AdSource::VideoNetwork);
    ads.reset();
    video->Finish(VideoAdResult::Finished);
    tasks.EndFrame();
    tasks.Advance(1000.0);
    EXPECT_TRUE(results.empty());
}

}  // namespace
}  // namespace Taleweave::Platform
