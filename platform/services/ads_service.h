#pragma once
// AdsService: the three ad networks behind one interface. A `Show` is answered through one
// of its two callbacks, at most once, always at the end of a frame; a second `Show` replaces
// the pending pair. Interstitials count as watched when paid and as failed when closed
// before; a unit whose load failed is tried again after 600 seconds of the frame clock. A
// network whose configuration value is empty is off and its sources are never ready.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/services/ad_networks.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::Platform {

enum class AdSource { None = 0, VideoNetwork = 1, OfferNetworkVideo = 2, Interstitial = 3, SegmentedInterstitial = 4 };

struct AdsConfig {
    std::string offerNetworkKey;
    std::string interstitialNetworkId;
    std::string interstitialUnitId;
    std::string segmentedInterstitialUnitId;
    std::string videoNetworkGameId;
};

struct AdNetworks {
    std::shared_ptr<VideoAdNetwork> video;
    std::shared_ptr<OfferWallNetwork> offerWall;
    std::shared_ptr<InterstitialNetwork> interstitial;
};

class AdsService final {
public:
    static constexpr const char* kOfferWallPlacement = "OfferWall";
    static constexpr const char* kRewardedVideoPlacement = "rewardedVideo";
    static constexpr double kInterstitialRetrySeconds = 600.0;

    // `crashNote` sets the crash reporter's entry "ad" (may be empty).
    static std::shared_ptr<AdsService> Create(
        const std::string& userUUID, AdsConfig config, AdNetworks networks, FrameTasks& tasks,
        std::function<void(std::string_view key, std::string_view value)> crashNote);
    ~AdsService();

    bool IsReady(AdSource source) const;
    AdSource FirstAvailable() const;
    void Show(AdSource source, std::function<void()> onSuccess, std::function<void()> onFailure);
    // `failed` runs before returning when the wall cannot be requested; a request that
    // succeeds without content counts as failed too.
    void ShowOfferWall(std::function<void()> closed, std::function<void()> failed);
    void TrackPurchase(const std::string& productId, const std::string& currencyCode, double price);

    // The crash-note tag of each source.
    static std::string_view Tag(AdSource source);
    static constexpr std::string_view kOfferWallTag = "offerwall";

    struct Impl;

private:
    explicit AdsService(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};

}  // namespace Taleweave::Platform
