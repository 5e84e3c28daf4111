/*
 * Offers rewarded ads from several sources, and an offer wall, behind one service. Create connects
 * the networks to Impl; Show then stores a success and a failure callback and starts one source,
 * whose later events lead to OnVideoResult, where one of the two is chosen and run at the end of
 * the frame. The offer wall has its own pair of callbacks, which run at once. Events reach Impl
 * through weak pointers, so one that arrives after Impl is gone does nothing.
 */
#include "platform/services/ads_service.h"

#include <utility>

namespace Taleweave::Platform {

// Must be owned by a shared_ptr, since PrepareInterstitial calls weak_from_this. It listens to the
// video network itself, but not to the offer wall: both listener interfaces declare OnVideoError
// with the same signature, so a single override would have to serve both.
struct AdsService::Impl final : VideoAdListener, std::enable_shared_from_this<Impl> {
    Impl(AdsConfig c, AdNetworks n, FrameTasks& t, std::function<void(std::string_view, std::string_view)> note)
        : config(std::move(c)), networks(std::move(n)), tasks(t), crashNote(std::move(note)) {}

    AdsConfig config;
    AdNetworks networks;
    // Held by reference, so the FrameTasks object must outlive Impl.
    FrameTasks& tasks;
    std::function<void(std::string_view, std::string_view)> crashNote;
    std::string userId;

    // The wall's callbacks. Whichever event comes first takes its own and clears the other, so at
    // most one of them runs per request.
    std::function<void()> wallClosed;
    std::function<void()> wallFailed;
    // There is one pair for all rewarded sources, so a second Show before the first has answered
    // replaces the earlier callbacks without calling them.
    std::function<void()> onSuccess;
    std::function<void()> onFailure;
    bool offerEnabled = false;
    bool interstitialEnabled = false;
    bool videoEnabled = false;
    std::shared_ptr<InterstitialAd> standard;
    std::shared_ptr<InterstitialAd> segmented;
    // The ads are handed only weak pointers to their listeners; this list is what keeps those
    // listeners alive.
    std::vector<std::shared_ptr<InterstitialListener>> interstitialListeners;
    std::shared_ptr<OfferWallListener> offerEvents;

    void Note(std::string_view value) {
        if (crashNote) crashNote("ad", value);
    }

    void OnVideoResult(bool ok) {
        Note("");
        // Both slots are emptied whatever the outcome, so the first result wins. When a video
        // completes and its placement is then dismissed, the second call finds no callback and
        // schedules a task that does nothing. The explicit resets are needed because a moved-from
        // std::function has an unspecified value.
        auto taken = ok ? std::move(onSuccess) : std::move(onFailure);
        onSuccess = nullptr;
        onFailure = nullptr;
        // Never from inside a network event: the answer comes at the end of the frame.
        tasks.AtEndOfFrame([taken = std::move(taken)] {
            if (taken) taken();
        });
    }

    void PrepareInterstitial(bool isSegmented);

    // Video network.
    void OnVideoReady(const std::string&) override {}
    void OnVideoError(const std::string&) override { OnVideoResult(false); }
    void OnVideoStart(const std::string&) override {}
    void OnVideoFinish(const std::string&, VideoAdResult result) override {
        OnVideoResult(result == VideoAdResult::Finished);
    }

    // Offer-wall network.
    void WallConnected() {
        if (networks.offerWall) networks.offerWall->SetUserId(userId);
    }
    // Second half of a request: RequestContent only asks, and the content is shown here once it
    // has arrived. A successful request can still bring no content, which is answered as a
    // failure. Other placement names are ignored.
    void WallRequestSuccess(const std::string& placement) {
        const bool available = networks.offerWall && networks.offerWall->IsContentAvailable(placement);
        if (placement == kRewardedVideoPlacement) {
            if (available) networks.offerWall->ShowContent(placement);
            else OnVideoResult(false);
        } else if (placement == kOfferWallPlacement) {
            if (available) networks.offerWall->ShowContent(placement);
            else WallFailed();  // nothing to show: the caller must not wait for a close
        }
    }
    void WallRequestFailure(const std::string& placement) {
        if (placement == kRewardedVideoPlacement) {
            Note("");
            OnVideoResult(false);
        } else if (placement == kOfferWallPlacement) {
            WallFailed();
        }
    }
    void WallDismiss(const std::string& placement) {
        if (placement == kRewardedVideoPlacement) {
            Note("");
            OnVideoResult(true);
        } else if (placement == kOfferWallPlacement) {
            Note("");
            // The slots are emptied before the call, so closed() may itself call ShowOfferWall
            // without having its new callbacks wiped afterwards. Unlike a video result, this runs
            // immediately, within the network's event.
            auto closed = std::exchange(wallClosed, nullptr);
            wallFailed = nullptr;
            if (closed) closed();
        }
    }
    void WallVideoComplete(const std::string& placement) {
        if (placement == kRewardedVideoPlacement) OnVideoResult(true);
    }
    void WallActionRequest() {
        if (networks.offerWall) networks.offerWall->CompleteActionRequest();
    }
    void WallEarnedCurrency() {
        if (networks.offerWall) networks.offerWall->ShowEarnedCurrencyAlert();
    }
    void WallFailed() {
        Note("");
        // Same order as in WallDismiss: clear both slots first, then call, so that the callback
        // may start another request.
        auto failed = std::exchange(wallFailed, nullptr);
        wallClosed = nullptr;
        if (failed) failed();
    }
};

namespace {

// The offer network's events, kept apart from the video network's.
struct OfferWallEvents final : OfferWallListener {
    // Weak because Impl owns this object through offerEvents; a strong pointer would make a cycle
    // and neither would be freed.
    std::weak_ptr<AdsService::Impl> impl;
    void OnConnectSuccess() override {
        if (auto i = impl.lock()) i->WallConnected();
    }
    void OnRequestSuccess(const std::string& p) override {
        if (auto i = impl.lock()) i->WallRequestSuccess(p);
    }
    void OnRequestFailure(const std::string& p, const std::string&) override {
        if (auto i = impl.lock()) i->WallRequestFailure(p);
    }
    void OnContentDismiss(const std::string& p) override {
        if (auto i = impl.lock()) i->WallDismiss(p);
    }
    void OnVideoComplete(const std::string& p) override {
        if (auto i = impl.lock()) i->WallVideoComplete(p);
    }
    void OnVideoError(const std::string&) override {
        if (auto i = impl.lock()) i->OnVideoResult(false);
    }
    void OnActionRequest() override {
        if (auto i = impl.lock()) i->WallActionRequest();
    }
    void OnEarnedCurrency(const std::string&, int) override {
        if (auto i = impl.lock()) i->WallEarnedCurrency();
    }
};

struct InterstitialEvents final : InterstitialListener {
    std::weak_ptr<AdsService::Impl> impl;
    // Weak, so the listener does not prolong the ad's life; PrepareInterstitial also uses its
    // expiry to find listeners that can be dropped.
    std::weak_ptr<InterstitialAd> ad;
    // Tells which of the two slots, and so which unit id, to refill.
    bool segmented = false;

    // Reports success, then loads a replacement straight away so that the next Show can find an ad
    // ready.
    void OnPaid() override {
        if (auto i = impl.lock()) {
            i->OnVideoResult(true);
            i->PrepareInterstitial(segmented);
        }
    }
    void OnClosed() override {
        if (auto i = impl.lock()) {
            // Counts as a failure only if no result came before: after OnPaid the callbacks are
            // already taken and this has nothing left to call.
            i->OnVideoResult(false);
            i->PrepareInterstitial(segmented);
        }
    }
    void OnFailedToShow() override {
        if (auto i = impl.lock()) i->OnVideoResult(false);
    }
    void OnLoaded() override {}
    void OnFailedToLoad() override {
        auto i = impl.lock();
        // The local strong pointer keeps the ad alive after its slot is cleared, so Destroy still
        // has an object to act on.
        auto self = ad.lock();
        if (!i || !self) return;
        // Compared by pointer, so a late failure from a replaced ad does not empty a slot that now
        // holds a newer one.
        if (i->standard == self) i->standard = nullptr;
        if (i->segmented == self) i->segmented = nullptr;
        self->Destroy();
        // Until the retry runs the slot stays empty and IsReady reports false. The weak capture
        // lets the service go away while the retry is waiting.
        i->tasks.After(AdsService::kInterstitialRetrySeconds, [weak = impl, seg = segmented] {
            if (auto again = weak.lock()) again->PrepareInterstitial(seg);
        });
    }
};

}  // namespace

// Creates an ad for one slot, replacing what was there, and starts loading it. An empty unit id,
// no network or a null ad leaves the slot as it was and schedules no retry.
void AdsService::Impl::PrepareInterstitial(bool isSegmented) {
    const std::string& unit = isSegmented ? config.segmentedInterstitialUnitId : config.interstitialUnitId;
    if (unit.empty() || !networks.interstitial) return;
    auto ad = networks.interstitial->Create(unit);
    if (!ad) return;
    auto events = std::make_shared<InterstitialEvents>();
    events->impl = weak_from_this();
    events->ad = ad;
    events->segmented = isSegmented;
    // Drops listeners whose ads are gone, so the list does not grow with each reload. The cast
    // holds because only InterstitialEvents objects are ever added.
    std::erase_if(interstitialListeners,
                  [](const auto& l) { return static_cast<InterstitialEvents&>(*l).ad.expired(); });
    interstitialListeners.push_back(events);
    ad->SetListener(events);
    (isSegmented ? segmented : standard) = ad;
    // Load comes last, after the listener and slot are set. If it reported a failure before
    // returning, OnFailedToLoad would find this ad in its slot and clear it; assigning the slot
    // afterwards would put the destroyed ad back.
    ad->Load();
}

std::shared_ptr<AdsService> AdsService::Create(const std::string& userUUID, AdsConfig config, AdNetworks networks,
                                               FrameTasks& tasks,
                                               std::function<void(std::string_view, std::string_view)> crashNote) {
    auto impl = std::make_shared<Impl>(std::move(config), std::move(networks), tasks, std::move(crashNote));
    impl->userId = userUUID;
    auto service = std::shared_ptr<AdsService>(new AdsService(impl));

    // True only with both a key and a network object. Later code relies on this flag and uses
    // offerWall without another null check.
    impl->offerEnabled = !impl->config.offerNetworkKey.empty() && impl->networks.offerWall;
    if (impl->offerEnabled) {
        auto& wall = *impl->networks.offerWall;
        auto events = std::make_shared<OfferWallEvents>();
        events->impl = impl;
        // SetListener takes a weak pointer, so without this owner the listener would be destroyed
        // at the end of the block.
        impl->offerEvents = events;
        wall.SetListener(events);
        // Covers a network that connected before the listener was set; later connections send the
        // id through WallConnected.
        if (wall.IsConnected()) wall.SetUserId(userUUID);
    }
    impl->interstitialEnabled = !impl->config.interstitialNetworkId.empty() && impl->networks.interstitial;
    if (impl->interstitialEnabled) {
        impl->PrepareInterstitial(true);
        impl->PrepareInterstitial(false);
    }
    impl->videoEnabled = !impl->config.videoNetworkGameId.empty() && impl->networks.video;
    if (impl->videoEnabled && impl->networks.video->IsSupported()) {
        impl->networks.video->AddListener(impl);
        // The video network starts one frame later.
        tasks.AtEndOfFrame([weak = std::weak_ptr<Impl>(impl)] {
            if (auto i = weak.lock()) i->networks.video->Initialize(i->config.videoNetworkGameId, false);
        });
    } else {
        // Also clears the flag when a network is configured but not supported, so IsReady does not
        // query it.
        impl->videoEnabled = false;
    }
    return service;
}

AdsService::~AdsService() = default;

bool AdsService::IsReady(AdSource source) const {
    const auto& i = *impl_;
    switch (source) {
        case AdSource::VideoNetwork: return i.videoEnabled && i.networks.video->IsReady(kRewardedVideoPlacement);
        // Being connected is enough here, because content is requested only in Show. This source
        // can therefore report ready and still end in failure.
        case AdSource::OfferNetworkVideo: return i.offerEnabled && i.networks.offerWall->IsConnected();
        case AdSource::Interstitial: return i.interstitialEnabled && i.standard && i.standard->IsLoaded();
        case AdSource::SegmentedInterstitial: return i.interstitialEnabled && i.segmented && i.segmented->IsLoaded();
        case AdSource::None: break;
    }
    return false;
}

AdSource AdsService::FirstAvailable() const {
    // The order of the list is the priority: with the video network not ready and the offer wall
    // connected, the offer network's video is chosen even if an interstitial is loaded.
    for (auto source : {AdSource::VideoNetwork, AdSource::OfferNetworkVideo, AdSource::Interstitial,
                        AdSource::SegmentedInterstitial}) {
        if (IsReady(source)) return source;
    }
    return AdSource::None;
}

std::string_view AdsService::Tag(AdSource source) {
    switch (source) {
        case AdSource::VideoNetwork: return "video";
        case AdSource::OfferNetworkVideo: return "offervideo";
        case AdSource::Interstitial: return "interstitial";
        case AdSource::SegmentedInterstitial: return "segmented";
        case AdSource::None: break;
    }
    return "";
}

void AdsService::Show(AdSource source, std::function<void()> onSuccess, std::function<void()> onFailure) {
    auto& i = *impl_;
    // Stored before the readiness check, because OnVideoResult takes the failure callback from
    // these slots. Even an immediate refusal is thus answered at the end of the frame, not inside
    // this call.
    i.onSuccess = std::move(onSuccess);
    i.onFailure = std::move(onFailure);
    if (!IsReady(source)) return i.OnVideoResult(false);
    i.Note(Tag(source));
    switch (source) {
        case AdSource::VideoNetwork: i.networks.video->Show(kRewardedVideoPlacement); break;
        case AdSource::OfferNetworkVideo: i.networks.offerWall->RequestContent(kRewardedVideoPlacement); break;
        case AdSource::Interstitial: i.standard->Show(); break;
        case AdSource::SegmentedInterstitial: i.segmented->Show(); break;
        case AdSource::None: break;
    }
}

// Starts a request whose outcome arrives through WallRequestSuccess, WallRequestFailure or
// WallDismiss. A new call replaces callbacks still waiting, without running them.
void AdsService::ShowOfferWall(std::function<void()> closed, std::function<void()> failed) {
    auto& i = *impl_;
    i.wallClosed = std::move(closed);
    i.wallFailed = std::move(failed);
    if (i.offerEnabled && i.networks.offerWall->IsConnected()) {
        i.Note(kOfferWallTag);
        i.networks.offerWall->RequestContent(kOfferWallPlacement);
        return;
    }
    // When the wall is disabled or not connected, failed runs before this function returns, so
    // callers must be ready for it during the call.
    auto call = std::exchange(i.wallFailed, nullptr);
    i.wallClosed = nullptr;
    if (call) call();
}

void AdsService::TrackPurchase(const std::string& productId, const std::string& currencyCode, double price) {
    // Without an enabled offer network the purchase is silently not reported.
    if (impl_->offerEnabled) impl_->networks.offerWall->TrackPurchase(productId, currencyCode, price);
}

}  // namespace Taleweave::Platform
