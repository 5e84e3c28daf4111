/*
 * Implements the parts of the fake ad networks that look something up or send an event. A test
 * calls an event method, which locks the weakly held listener and calls it directly, so the
 * listener has finished before the method returns. When no listener is set or it is already gone,
 * the event is dropped quietly.
 */
#include "platform/services/fake_ad_networks.h"

namespace Taleweave::Platform {

namespace {
// A key that isn't in the map counts as false. find is used because operator[] would insert the
// key and can't be called on a const map.
template <typename Map>
bool Flag(const Map& map, const std::string& key) {
    auto found = map.find(key);
    return found != map.end() && found->second;
}
}  // namespace

bool FakeVideoAdNetwork::IsReady(const std::string& placement) const { return Flag(ready, placement); }

void FakeVideoAdNetwork::Finish(VideoAdResult result, const std::string& placement) {
    if (auto l = listener_.lock()) l->OnVideoFinish(placement, result);
}

bool FakeOfferWallNetwork::IsContentAvailable(const std::string& placement) const {
    return Flag(contentAvailable, placement);
}

void FakeOfferWallNetwork::TrackPurchase(const std::string& productId, const std::string& currencyCode, double price) {
    tracked.push_back({productId, currencyCode, price});
}

void FakeOfferWallNetwork::RequestSucceeded(const std::string& placement) {
    if (auto l = listener_.lock()) l->OnRequestSuccess(placement);
}

void FakeOfferWallNetwork::RequestFailed(const std::string& placement) {
    if (auto l = listener_.lock()) l->OnRequestFailure(placement, "request failed");
}

void FakeOfferWallNetwork::Dismiss(const std::string& placement) {
    if (auto l = listener_.lock()) l->OnContentDismiss(placement);
}

void FakeInterstitialAd::Loaded() {
    // Set before the listener is told, so a listener that asks IsLoaded from within OnLoaded
    // already gets the new state.
    loaded = true;
    if (auto l = listener_.lock()) l->OnLoaded();
}

void FakeInterstitialAd::FailLoad() {
    loaded = false;
    if (auto l = listener_.lock()) l->OnFailedToLoad();
}

void FakeInterstitialAd::Paid() {
    if (auto l = listener_.lock()) l->OnPaid();
}

void FakeInterstitialAd::Closed() {
    if (auto l = listener_.lock()) l->OnClosed();
}

std::shared_ptr<InterstitialAd> FakeInterstitialNetwork::Create(const std::string& unitId) {
    auto ad = std::make_shared<FakeInterstitialAd>(unitId);
    // Kept here under its concrete type, so a test can still inspect the ad and send its events
    // after the caller has let go of it.
    created.push_back(ad);
    return ad;
}

std::vector<std::shared_ptr<FakeInterstitialAd>> FakeInterstitialNetwork::AdsOf(const std::string& unitId) const {
    std::vector<std::shared_ptr<FakeInterstitialAd>> ads;
    for (const auto& ad : created)
        if (ad->unitId == unitId) ads.push_back(ad);
    return ads;
}

std::shared_ptr<FakeInterstitialAd> FakeInterstitialNetwork::Latest(const std::string& unitId) const {
    auto ads = AdsOf(unitId);
    // The newest ad of the unit, whether or not it was destroyed, or null if none was created.
    return ads.empty() ? nullptr : ads.back();
}

}  // namespace Taleweave::Platform
