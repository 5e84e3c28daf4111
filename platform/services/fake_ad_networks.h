/*
 * Stands in for three kinds of ad network with objects a test can steer and inspect. Calls from
 * the code under test are mostly just recorded in public fields and set off no event; the test
 * then plays the network's part by calling the event methods. Listeners are held weakly, so a fake
 * does not keep the service it reports to alive.
 */
#pragma once
// Fake ad networks for tests and the desktop: readiness is set by the caller, what the
// service asks for is recorded, and network events are injected by the caller.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/ad_networks.h"

namespace Taleweave::Platform {

// Show only records the placement. The ad stays on screen, so to speak, until the test calls
// Finish with a result.
class FakeVideoAdNetwork final : public VideoAdNetwork {
public:
    bool IsSupported() const override { return supported; }
    // Holds a single listener: adding another replaces the one before.
    void AddListener(std::weak_ptr<VideoAdListener> listener) override { listener_ = std::move(listener); }
    // Only the game id is recorded; the flag is ignored.
    void Initialize(const std::string& gameId, bool) override { initializedWith.push_back(gameId); }
    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement) override { shown.push_back(placement); }

    void Finish(VideoAdResult result, const std::string& placement = "rewardedVideo");

    bool supported = true;
    // Set by the test for each placement. One that isn't listed is not ready, and showing an ad
    // doesn't change its entry.
    std::map<std::string, bool> ready;
    std::vector<std::string> initializedWith;
    std::vector<std::string> shown;

private:
    std::weak_ptr<VideoAdListener> listener_;
};

// Requesting content doesn't make it available: the test sets contentAvailable and sends the
// success or failure itself, so it can also try cases where the two disagree.
class FakeOfferWallNetwork final : public OfferWallNetwork {
public:
    bool IsConnected() const override { return connected; }
    void SetListener(std::weak_ptr<OfferWallListener> listener) override { listener_ = std::move(listener); }
    void SetUserId(const std::string& id) override { userIds.push_back(id); }
    void RequestContent(const std::string& placement) override { requested.push_back(placement); }
    bool IsContentAvailable(const std::string& placement) const override;
    void ShowContent(const std::string& placement) override { shown.push_back(placement); }
    void CompleteActionRequest() override { ++actionsCompleted; }
    void ShowEarnedCurrencyAlert() override { ++alertsShown; }
    void TrackPurchase(const std::string& productId, const std::string& currencyCode, double price) override;

    // Events, as the network would send them.
    void RequestSucceeded(const std::string& placement);
    void RequestFailed(const std::string& placement);
    void Dismiss(const std::string& placement);

    struct Purchase {
        std::string productId;
        std::string currencyCode;
        double price;
    };
    // Starts out not connected, so a test that needs the connection has to set this first.
    bool connected = false;
    std::map<std::string, bool> contentAvailable;
    std::vector<std::string> userIds;
    std::vector<std::string> requested;
    std::vector<std::string> shown;
    std::vector<Purchase> tracked;
    int actionsCompleted = 0;
    int alertsShown = 0;

private:
    std::weak_ptr<OfferWallListener> listener_;
};

// Load counts the call but loads nothing; the ad becomes loaded when the test calls Loaded. Show
// doesn't use the ad up, so loaded stays true until FailLoad or a direct change.
class FakeInterstitialAd final : public InterstitialAd {
public:
    explicit FakeInterstitialAd(std::string unit) : unitId(std::move(unit)) {}
    void SetListener(std::weak_ptr<InterstitialListener> listener) override { listener_ = std::move(listener); }
    void Load() override { ++loads; }
    // A destroyed ad is not loaded, even if Loaded is called after Destroy.
    bool IsLoaded() const override { return loaded && !destroyed; }
    // Counted even when nothing is loaded, so a test can notice a show that came too early.
    void Show() override { ++shows; }
    void Destroy() override { destroyed = true; }

    // Events. Loaded and FailLoad also set the loaded flag.
    void Loaded();
    void FailLoad();
    void Paid();
    void Closed();

    const std::string unitId;
    bool loaded = false;
    bool destroyed = false;
    int loads = 0;
    int shows = 0;

private:
    std::weak_ptr<InterstitialListener> listener_;
};

class FakeInterstitialNetwork final : public InterstitialNetwork {
public:
    std::shared_ptr<InterstitialAd> Create(const std::string& unitId) override;
    // The ads created for the unit, oldest first.
    std::vector<std::shared_ptr<FakeInterstitialAd>> AdsOf(const std::string& unitId) const;
    std::shared_ptr<FakeInterstitialAd> Latest(const std::string& unitId) const;

    // In order of creation, which AdsOf and Latest rely on. The shared pointers keep the ads alive
    // as long as the network.
    std::vector<std::shared_ptr<FakeInterstitialAd>> created;
};

}  // namespace Taleweave::Platform
