// The desktop's placeholder networks through the ads service, as the app uses them: each
// shown advert is a placeholder on the screen, labelled with what it stands for and counting
// down; seen to the end it reports what a real network reports for a full view, closed
// earlier what it reports for one cut short; a network whose id is empty stays off and
// shows nothing.

#include "platform/services/placeholder_ad_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/services/ads_service.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::Platform {
namespace {

// The screen as the reader would see it: what is up, its seconds left, its close button.
class RecordingScreen final : public PlaceholderAdScreen {
public:
    int Show(PlaceholderAdKind kind, int secondsLeft, std::function<void()> closed) override {
        up = ++shows;
        kinds.push_back(kind);
        seconds = {secondsLeft};
        closed_ = std::move(closed);
        return up;
    }
    void SetSecondsLeft(int shown, int secondsLeft) override {
        if (shown == up) seconds.push_back(secondsLeft);
    }
    void Hide(int shown) override {
        if (shown != up) return;
        up = 0;
        closed_ = nullptr;
    }
    void PressClose() {
        if (auto closed = closed_) closed();
    }

    int shows = 0;
    int up = 0;  // 0: nothing is up
    std::vector<PlaceholderAdKind> kinds;
    std::vector<int> seconds;  // of the last one shown

private:
    std::function<void()> closed_;
};

AdsConfig AllOn() {
    AdsConfig config;
    config.videoNetworkGameId = "desktop";
    config.offerNetworkKey = "desktop";
    config.interstitialNetworkId = "desktop";
    config.interstitialUnitId = "desktop-interstitial";
    config.segmentedInterstitialUnitId = "desktop-segmented";
    return config;
}

class PlaceholderAdTest : public ::testing::Test {
protected:
    std::shared_ptr<AdsService> Make(const AdsConfig& config) {
        AdNetworks networks;
        networks.video = std::make_shared<PlaceholderVideoAdNetwork>(tasks_, screen_, 4.0);
        networks.offerWall = std::make_shared<PlaceholderOfferWallNetwork>(tasks_, log_, screen_, 4.0);
        networks.interstitial = std::make_shared<PlaceholderInterstitialNetwork>(tasks_, screen_, 4.0);
        auto ads = AdsService::Create("user-1", config, networks, tasks_, {});
        tasks_.EndFrame();  // the networks start and load at the end of the first frame
        tasks_.EndFrame();
        return ads;
    }
    // Frames of a quarter second each.
    void Play(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += 0.25) {
            tasks_.Advance(0.25);
            tasks_.EndFrame();
        }
    }
    std::function<void()> Note(std::string what) {
        return [this, what] { results_.push_back(what); };
    }

    ManualFrameTasks tasks_;
    std::shared_ptr<CaptureSink> sink_ = std::make_shared<CaptureSink>();
    Logger log_{sink_};
    std::shared_ptr<RecordingScreen> screen_ = std::make_shared<RecordingScreen>();
    std::vector<std::string> results_;
};

TEST_F(PlaceholderAdTest, EachAdvertIsALabelledCountdownThatRewardsOnlyWhatARealNetworkWould) {
    struct Case {
        const char* name;
        AdSource source;  // None: the offer wall
        PlaceholderAdKind kind;
        bool closeEarly;
        const char* result;
    };
    const Case cases[] = {
        {"video seen", AdSource::VideoNetwork, PlaceholderAdKind::RewardedVideo, false, "ok"},
        {"video closed", AdSource::VideoNetwork, PlaceholderAdKind::RewardedVideo, true, "fail"},
        // The offer network's own video is rewarded on its dismissal, seen or not.
        {"offer video seen", AdSource::OfferNetworkVideo, PlaceholderAdKind::OfferWallVideo, false, "ok"},
        {"offer video closed", AdSource::OfferNetworkVideo, PlaceholderAdKind::OfferWallVideo, true, "ok"},
        {"interstitial seen", AdSource::Interstitial, PlaceholderAdKind::Interstitial, false, "ok"},
        {"interstitial closed", AdSource::Interstitial, PlaceholderAdKind::Interstitial, true, "fail"},
        {"segmented seen", AdSource::SegmentedInterstitial, PlaceholderAdKind::Interstitial, false, "ok"},
        {"segmented closed", AdSource::SegmentedInterstitial, PlaceholderAdKind::Interstitial, true, "fail"},
        {"wall seen", AdSource::None, PlaceholderAdKind::OfferWall, false, "closed"},
        {"wall closed", AdSource::None, PlaceholderAdKind::OfferWall, true, "closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results_.clear();
        *screen_ = RecordingScreen();
        auto ads = Make(AllOn());
        if (c.source == AdSource::None) {
            ads->ShowOfferWall(Note("closed"), Note("failed"));
        } else {
            ASSERT_TRUE(ads->IsReady(c.source));
            ads->Show(c.source, Note("ok"), Note("fail"));
        }
        tasks_.EndFrame();  // the offer network answers the request at the end of the frame
        tasks_.EndFrame();
        ASSERT_NE(screen_->up, 0) << "nothing is shown";
        EXPECT_EQ(screen_->kinds, std::vector<PlaceholderAdKind>{c.kind});
        if (c.closeEarly) {
            Play(1.0);
            screen_->PressClose();
            EXPECT_EQ(screen_->up, 0);
            EXPECT_EQ(screen_->seconds, (std::vector<int>{4, 3}));
            tasks_.EndFrame();
            tasks_.EndFrame();
        } else {
            Play(3.75);
            EXPECT_TRUE(results_.empty()) << "answered before the end";
            EXPECT_EQ(screen_->seconds, (std::vector<int>{4, 3, 2, 1}));
            Play(0.25);
            tasks_.EndFrame();
            EXPECT_EQ(screen_->up, 0);
        }
        EXPECT_EQ(results_, std::vector<std::string>{c.result});
        Play(10.0);  // nothing more comes
        EXPECT_EQ(results_.size(), 1u);
        EXPECT_EQ(screen_->shows, 1);
        // Ready for the next one: an interstitial loads a fresh ad.
        if (c.source != AdSource::None) {
            EXPECT_TRUE(ads->IsReady(c.source));
        }
    }
}

TEST_F(PlaceholderAdTest, AnEmptyIdSwitchesItsNetworkOff) {
    struct Case {
        const char* name;
        std::string AdsConfig::*id;
        std::vector<AdSource> off;
    };
    const Case cases[] = {
        {"video", &AdsConfig::videoNetworkGameId, {AdSource::VideoNetwork}},
        {"offer wall", &AdsConfig::offerNetworkKey, {AdSource::OfferNetworkVideo}},
        {"interstitial network",
         &AdsConfig::interstitialNetworkId,
         {AdSource::Interstitial, AdSource::SegmentedInterstitial}},
        {"standard unit", &AdsConfig::interstitialUnitId, {AdSource::Interstitial}},
        {"segmented unit", &AdsConfig::segmentedInterstitialUnitId, {AdSource::SegmentedInterstitial}},
    };
    const AdSource all[] = {AdSource::VideoNetwork, AdSource::OfferNetworkVideo, AdSource::Interstitial,
                            AdSource::SegmentedInterstitial};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsConfig config = AllOn();
        config.*c.id = "";
        *screen_ = RecordingScreen();
        auto ads = Make(config);
        for (AdSource source : all) {
            const bool off = std::find(c.off.begin(), c.off.end(), source) != c.off.end();
            EXPECT_EQ(ads->IsReady(source), !off) << AdsService::Tag(source);
            if (!off) continue;
            results_.clear();
            ads->Show(source, Note("ok"), Note("fail"));
            Play(5.0);
            EXPECT_EQ(results_, std::vector<std::string>{"fail"}) << AdsService::Tag(source);
        }
        // The first source on is the one a reward plays.
        EXPECT_EQ(ads->FirstAvailable(),
                  c.id == &AdsConfig::videoNetworkGameId ? AdSource::OfferNetworkVideo : AdSource::VideoNetwork);
        results_.clear();
        ads->ShowOfferWall(Note("closed"), Note("failed"));
        const bool wallOff = c.id == &AdsConfig::offerNetworkKey;
        EXPECT_EQ(results_, wallOff ? std::vector<std::string>{"failed"} : std::vector<std::string>{});
        Play(5.0);
        EXPECT_EQ(screen_->shows, wallOff ? 0 : 1) << "only the wall was shown";
    }
    // Video and offer wall both off: a reward plays the interstitial.
    AdsConfig config = AllOn();
    config.videoNetworkGameId.clear();
    config.offerNetworkKey.clear();
    EXPECT_EQ(Make(config)->FirstAvailable(), AdSource::Interstitial);
}

TEST_F(PlaceholderAdTest, AnAdvertGoneWithItsNetworkLeavesTheScreenAndTheOfferWallLogsPurchases) {
    auto ads = Make(AllOn());
    ads->Show(AdSource::VideoNetwork, Note("ok"), Note("fail"));
    ASSERT_NE(screen_->up, 0);
    ads.reset();
    EXPECT_EQ(screen_->up, 0);
    Play(10.0);
    EXPECT_TRUE(results_.empty());

    ads = Make(AllOn());
    ads->TrackPurchase("ruby_100", "USD", 0.99);
    EXPECT_EQ(sink_->Count(LogLevel::Info, "offer wall: purchase tracked: ruby_100 0.99 USD"), 1u);
}

}  // namespace
}  // namespace Taleweave::Platform
