#pragma once
// The three advertising networks as the app uses them: a rewarded-video network, an
// offer-wall network (with its own rewarded video) and an interstitial network. Events may
// arrive at any point of a frame, on the main thread.

#include <functional>
#include <memory>
#include <string>

namespace Taleweave::Platform {

enum class VideoAdResult { Finished, Skipped, Failed };

class VideoAdListener {
public:
    virtual ~VideoAdListener() = default;
    virtual void OnVideoReady(const std::string& placement) = 0;
    virtual void OnVideoError(const std::string& message) = 0;
    virtual void OnVideoStart(const std::string& placement) = 0;
    virtual void OnVideoFinish(const std::string& placement, VideoAdResult result) = 0;
};

class VideoAdNetwork {
public:
    virtual ~VideoAdNetwork() = default;
    virtual bool IsSupported() const = 0;
    // Held weakly.
    virtual void AddListener(std::weak_ptr<VideoAdListener> listener) = 0;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsReady(const std::string& placement) const = 0;
    virtual void Show(const std::string& placement) = 0;
};

class OfferWallListener {
public:
    virtual ~OfferWallListener() = default;
    virtual void OnConnectSuccess() = 0;
    virtual void OnRequestSuccess(const std::string& placement) = 0;
    virtual void OnRequestFailure(const std::string& placement, const std::string& error) = 0;
    virtual void OnContentDismiss(const std::string& placement) = 0;
    virtual void OnVideoComplete(const std::string& placement) = 0;
    virtual void OnVideoError(const std::string& placement) = 0;
    // An offer asks the app to complete a purchase or reward action.
    virtual void OnActionRequest() = 0;
    virtual void OnEarnedCurrency(const std::string& currency, int amount) = 0;
};

class OfferWallNetwork {
public:
    virtual ~OfferWallNetwork() = default;
    virtual bool IsConnected() const = 0;
    virtual void SetListener(std::weak_ptr<OfferWallListener> listener) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    // Creates the placement of that name and requests its content.
    virtual void RequestContent(const std::string& placement) = 0;
    virtual bool IsContentAvailable(const std::string& placement) const = 0;
    virtual void ShowContent(const std::string& placement) = 0;
    virtual void CompleteActionRequest() = 0;
    virtual void ShowEarnedCurrencyAlert() = 0;
    virtual void TrackPurchase(const std::string& productId, const std::string& currencyCode, double price) = 0;
};

class InterstitialListener {
public:
    virtual ~InterstitialListener() = default;
    virtual void OnPaid() = 0;
    virtual void OnClosed() = 0;
    virtual void OnFailedToShow() = 0;
    virtual void OnLoaded() = 0;
    virtual void OnFailedToLoad() = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void SetListener(std::weak_ptr<InterstitialListener> listener) = 0;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
};

class InterstitialNetwork {
public:
    virtual ~InterstitialNetwork() = default;
    virtual std::shared_ptr<InterstitialAd> Create(const std::string& unitId) = 0;
};

}  // namespace Taleweave::Platform
