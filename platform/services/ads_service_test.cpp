/*
 * Drives AdsService through fake ad networks and a frame clock moved by hand. A test builds the
 * service with Make, sets what the fakes report as ready, calls Show or ShowOfferWall, plays the
 * network's side (Finish, Paid, Closed, Dismiss) and then ends the frame. Answers to Show land in
 * results_ and crash notes in notes_, so the order of both can be compared as plain lists. Checks
 * made before EndFrame prove that nothing was answered too early.
 */
#include "platform/services/ads_service.h"

#include <gtest/gtest.h>

#include "platform/services/fake_ad_networks.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::Platform {
namespace {

class AdsTest : public ::testing::Test {
protected:
    // The note callback captures the fixture, so a service made here has to be gone before the
    // fixture is; the tests keep it in a local variable.
    std::shared_ptr<AdsService> Make(AdsConfig config) {
        return AdsService::Create("user-1", config, {video_, wall_, interstitial_}, tasks_,
                                  [this](std::string_view key, std::string_view value) {
                                      notes_.push_back(std::string(key) + "=" + std::string(value));
                                  });
    }
    // Filled by position in the order of AdsConfig's fields, which are all strings: reordering
    // them there would still compile and swap the values here.
    static AdsConfig All() { return {"offer-key", "inter-id", "unit-std", "unit-seg", "game-1"}; }

    // Shows and returns what the caller heard after the end of the frame.
    void ShowAd(AdsService& ads, AdSource source) {
        // The callbacks only append to results_. The test itself plays the network's event and
        // ends the frame before it looks.
        ads.Show(
            source, [this] { results_.push_back("ok"); }, [this] { results_.push_back("fail"); });
    }

    // The fakes are shared with the service, so a test can go on steering a network after Make has
    // handed it over.
    std::shared_ptr<FakeVideoAdNetwork> video_ = std::make_shared<FakeVideoAdNetwork>();
    std::shared_ptr<FakeOfferWallNetwork> wall_ = std::make_shared<FakeOfferWallNetwork>();
    std::shared_ptr<FakeInterstitialNetwork> interstitial_ = std::make_shared<FakeInterstitialNetwork>();
    // Time moves only through EndFrame and Advance, so the 600-second retry is tested without
    // waiting.
    ManualFrameTasks tasks_;
    std::vector<std::string> notes_;
    std::vector<std::string> results_;
};

// Both networks report themselves ready here, so only the empty configuration values can be what
// keeps them off.
TEST_F(AdsTest, EmptyConfigurationValuesSwitchNetworksOff) {
    video_->ready["rewardedVideo"] = true;
    wall_->connected = true;
    auto ads = Make({"", "", "unit-std", "unit-seg", ""});
    // Both unit ids are given, yet no ad is made: the empty network id alone turns interstitials
    // off.
    EXPECT_TRUE(interstitial_->created.empty());
    EXPECT_EQ(ads->FirstAvailable(), AdSource::None);
    tasks_.EndFrame();
    EXPECT_TRUE(video_->initializedWith.empty());
    bool failed = false;
    ads->ShowOfferWall([] {}, [&] { failed = true; });
    EXPECT_TRUE(failed);  // before returning
    ads->TrackPurchase("p", "JPY", 120);
    EXPECT_TRUE(wall_->tracked.empty());
}

// Sources are switched on and off one by one, so each check shows which one wins among those ready
// at that moment.
TEST_F(AdsTest, SourcesInOrderOfPreference) {
    wall_->connected = true;
    auto ads = Make(All());
    EXPECT_EQ(wall_->userIds, (std::vector<std::string>{"user-1"}));
    tasks_.EndFrame();
    EXPECT_EQ(video_->initializedWith, (std::vector<std::string>{"game-1"}));  // one frame later
    // Segmented first, then standard.
    ASSERT_EQ(interstitial_->created.size(), 2u);
    // The size was asserted just above, so a missing ad ends the test instead of indexing past the
    // end.
    EXPECT_EQ(interstitial_->created[0]->unitId, "unit-seg");
    EXPECT_EQ(ads->FirstAvailable(), AdSource::OfferNetworkVideo);
    wall_->connected = false;
    EXPECT_EQ(ads->FirstAvailable(), AdSource::None);
    interstitial_->Latest("unit-std")->Loaded();
    EXPECT_EQ(ads->FirstAvailable(), AdSource::Interstitial);
    // The standard interstitial is still loaded, so this shows that the video network is preferred
    // over it.
    video_->ready["rewardedVideo"] = true;
    EXPECT_EQ(ads->FirstAvailable(), AdSource::VideoNetwork);
}

TEST_F(AdsTest, ResultsComeAtTheEndOfTheFrame) {
    auto ads = Make(All());
    video_->ready["rewardedVideo"] = true;
    struct Case {
        VideoAdResult result;
        const char* heard;
    };
    for (const Case& c : {Case{VideoAdResult::Finished, "ok"}, Case{VideoAdResult::Skipped, "fail"},
                          Case{VideoAdResult::Failed, "fail"}}) {
        // Cleared for each case, so the comparison below also catches an answer given twice.
        results_.clear();
        ShowAd(*ads, AdSource::VideoNetwork);
        video_->Finish(c.result);
        EXPECT_TRUE(results_.empty());
        tasks_.EndFrame();
        EXPECT_EQ(results_, (std::vector<std::string>{c.heard}));
    }
    // The first note is the tag of the first show; the last one is empty, so the entry is cleared
    // once the show has ended.
    EXPECT_EQ(notes_.front(), "ad=video");
    EXPECT_EQ(notes_.back(), "ad=");

    // Not ready: failure at the end of the frame, nothing shown.
    results_.clear();
    ShowAd(*ads, AdSource::Interstitial);
    EXPECT_TRUE(results_.empty());
    tasks_.EndFrame();
    EXPECT_EQ(results_, (std::vector<std::string>{"fail"}));
    EXPECT_EQ(interstitial_->Latest("unit-std")->shows, 0);

    // A second Show replaces the first pair.
    results_.clear();
    bool firstCalled = false;
    // Both callbacks of the replaced pair set the same flag, so neither its success nor its
    // failure may run.
    ads->Show(
        AdSource::VideoNetwork, [&] { firstCalled = true; }, [&] { firstCalled = true; });
    ShowAd(*ads, AdSource::VideoNetwork);
    video_->Finish(VideoAdResult::Finished);
    video_->Finish(VideoAdResult::Finished);  // no pending pair: nothing
    tasks_.EndFrame();
    EXPECT_FALSE(firstCalled);
    EXPECT_EQ(results_, (std::vector<std::string>{"ok"}));
}

TEST_F(AdsTest, InterstitialPaidThenClosedCountsOnceAndReloads) {
    auto ads = Make(All());
    auto first = interstitial_->Latest("unit-std");
    first->Loaded();
    ShowAd(*ads, AdSource::Interstitial);
    EXPECT_EQ(first->shows, 1);
    first->Paid();
    first->Closed();
    tasks_.EndFrame();
    EXPECT_EQ(results_, (std::vector<std::string>{"ok"}));
    // One ad was made by Create, and 1 + 2 gives the three counted here.
    EXPECT_EQ(interstitial_->AdsOf("unit-std").size(), 3u);  // two new loads

    results_.clear();
    // Fetched again, because the ad that was shown has been replaced by newer ones and can't be
    // used for the second show.
    auto next = interstitial_->Latest("unit-std");
    next->Loaded();
    ShowAd(*ads, AdSource::Interstitial);
    next->Closed();
    tasks_.EndFrame();
    EXPECT_EQ(results_, (std::vector<std::string>{"fail"}));
}

TEST_F(AdsTest, FailedInterstitialLoadRetriesAfter600Seconds) {
    auto ads = Make(All());
    auto ad = interstitial_->Latest("unit-seg");
    ad->FailLoad();
    EXPECT_TRUE(ad->destroyed);
    EXPECT_FALSE(ads->IsReady(AdSource::SegmentedInterstitial));
    // 599 seconds is one short of the delay, so there is still one ad; the next second completes
    // 600 and the second ad appears.
    tasks_.Advance(599.0);
    EXPECT_EQ(interstitial_->AdsOf("unit-seg").size(), 1u);
    tasks_.Advance(1.0);
    ASSERT_EQ(interstitial_->AdsOf("unit-seg").size(), 2u);
    auto again = interstitial_->Latest("unit-seg");
    EXPECT_EQ(again->loads, 1);
    // The retry fails as well and waits another full 600 seconds, so retrying doesn't stop after
    // one attempt.
    again->FailLoad();
    tasks_.Advance(600.0);
    EXPECT_EQ(interstitial_->AdsOf("unit-seg").size(), 3u);
    interstitial_->Latest("unit-seg")->Loaded();
    EXPECT_TRUE(ads->IsReady(AdSource::SegmentedInterstitial));
}

TEST_F(AdsTest, OfferNetworkVideoAndWall) {
    wall_->connected = true;
    auto ads = Make(All());
    // Dismissed before completion still counts as watched.
    ShowAd(*ads, AdSource::OfferNetworkVideo);
    EXPECT_EQ(wall_->requested.back(), "rewardedVideo");
    // Set after the show was requested: what counts is the content at the moment the request
    // succeeds.
    wall_->contentAvailable["rewardedVideo"] = true;
    wall_->RequestSucceeded("rewardedVideo");
    EXPECT_EQ(wall_->shown.back(), "rewardedVideo");
    wall_->Dismiss("rewardedVideo");
    // Without content: failure.
    ShowAd(*ads, AdSource::OfferNetworkVideo);
    wall_->contentAvailable["rewardedVideo"] = false;
    wall_->RequestSucceeded("rewardedVideo");
    // One frame end delivers both answers in order. The first show had already ended when the
    // second began, so its answer was kept and not replaced.
    tasks_.EndFrame();
    EXPECT_EQ(results_, (std::vector<std::string>{"ok", "fail"}));

    std::vector<std::string> wallEvents;
    auto closed = [&] { wallEvents.push_back("closed"); };
    auto failed = [&] { wallEvents.push_back("failed"); };
    // The offer wall has callbacks of its own, and no frame is ended from here to the check of
    // wallEvents: they don't wait for the end of the frame as those of Show do.
    ads->ShowOfferWall(closed, failed);
    EXPECT_EQ(wall_->requested.back(), "OfferWall");
    EXPECT_EQ(notes_.back(), "ad=offerwall");
    wall_->contentAvailable["OfferWall"] = true;
    wall_->RequestSucceeded("OfferWall");
    wall_->Dismiss("OfferWall");
    wall_->Dismiss("OfferWall");  // once only
    ads->ShowOfferWall(closed, failed);
    wall_->RequestFailed("OfferWall");
    // A request that succeeds without content is a failure, so the caller is not left waiting.
    ads->ShowOfferWall(closed, failed);
    wall_->contentAvailable["OfferWall"] = false;
    wall_->RequestSucceeded("OfferWall");
    EXPECT_EQ(wallEvents, (std::vector<std::string>{"closed", "failed", "failed"}));

    ads->TrackPurchase("ruby100", "JPY", 120.0);
    ASSERT_EQ(wall_->tracked.size(), 1u);
    EXPECT_EQ(wall_->tracked[0].productId, "ruby100");
}

TEST_F(AdsTest, AResultAfterTheServiceIsGoneCallsNothingUnsafe) {
    auto ads = Make(All());
    video_->ready["rewardedVideo"] = true;
    ShowAd(*ads, AdSource::VideoNetwork);
    // Dropped while a show is still pending, so the result that follows finds no service.
    ads.reset();
    video_->Finish(VideoAdResult::Finished);
    tasks_.EndFrame();
    // Goes well past the 600-second delay, so that work left on the clock would run here and show
    // itself.
    tasks_.Advance(1000.0);
    EXPECT_TRUE(results_.empty());
}

}  // namespace
}  // namespace Taleweave::Platform
