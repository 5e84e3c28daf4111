#include "platform/services/placeholder_ad_network.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace Taleweave::Platform {

PlaceholderVideoAdNetwork::PlaceholderVideoAdNetwork(FrameTasks& tasks, double showSeconds,
                                                     std::function<void(bool)> onShowing)
    : tasks_(tasks), showSeconds_(std::max(0.0, showSeconds)), onShowing_(std::move(onShowing)) {}

void PlaceholderVideoAdNetwork::Post(std::function<void(VideoAdListener&)> call) {
    tasks_.AtEndOfFrame([life = std::weak_ptr<int>(life_), listener = listener_, call = std::move(call)] {
        if (life.expired()) return;
        if (auto target = listener.lock()) call(*target);
    });
}

void PlaceholderVideoAdNetwork::Initialize(const std::string& gameId, bool) {
    if (gameId.empty() || initialized_) return;
    initialized_ = true;
    Post([](VideoAdListener& l) { l.OnVideoReady("rewardedVideo"); });
}

bool PlaceholderVideoAdNetwork::IsReady(const std::string&) const { return initialized_ && !showing_; }

void PlaceholderVideoAdNetwork::Show(const std::string& placement) {
    if (!IsReady(placement)) {
        Post([](VideoAdListener& l) { l.OnVideoError("no video is ready"); });
        return;
    }
    showing_ = true;
    if (onShowing_) onShowing_(true);
    Post([placement](VideoAdListener& l) { l.OnVideoStart(placement); });
    tasks_.After(showSeconds_, [this, life = std::weak_ptr<int>(life_), placement] {
        if (life.expired()) return;
        showing_ = false;
        if (onShowing_) onShowing_(false);
        if (auto target = listener_.lock()) target->OnVideoFinish(placement, VideoAdResult::Finished);
    });
}

PlaceholderOfferWallNetwork::PlaceholderOfferWallNetwork(FrameTasks& tasks, Logger& log, double showSeconds,
                                                         std::function<void(bool)> onShowing)
    : tasks_(tasks), log_(log), showSeconds_(std::max(0.0, showSeconds)), onShowing_(std::move(onShowing)) {}

void PlaceholderOfferWallNetwork::Post(std::function<void(OfferWallListener&)> call) {
    tasks_.AtEndOfFrame([life = std::weak_ptr<int>(life_), this, call = std::move(call)] {
        if (life.expired()) return;
        if (auto target = listener_.lock()) call(*target);
    });
}

void PlaceholderOfferWallNetwork::SetListener(std::weak_ptr<OfferWallListener> listener) {
    listener_ = std::move(listener);
    connected_ = true;
    Post([](OfferWallListener& l) { l.OnConnectSuccess(); });
}

void PlaceholderOfferWallNetwork::RequestContent(const std::string& placement) {
    if (!connected_ || showing_) {
        Post([placement](OfferWallListener& l) { l.OnRequestFailure(placement, "no content"); });
        return;
    }
    Post([placement](OfferWallListener& l) { l.OnRequestSuccess(placement); });
}

void PlaceholderOfferWallNetwork::ShowContent(const std::string& placement) {
    if (!IsContentAvailable(placement)) {
        Post([placement](OfferWallListener& l) { l.OnRequestFailure(placement, "no content"); });
        return;
    }
    showing_ = true;
    if (onShowing_) onShowing_(true);
    tasks_.After(showSeconds_, [this, life = std::weak_ptr<int>(life_), placement] {
        if (life.expired()) return;
        showing_ = false;
        if (onShowing_) onShowing_(false);
        if (auto target = listener_.lock()) {
            target->OnVideoComplete(placement);
            target->OnContentDismiss(placement);
        }
    });
}

void PlaceholderOfferWallNetwork::TrackPurchase(const std::string& productId, const std::string& currencyCode,
                                                double price) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", price);
    log_.Info("offer wall: purchase tracked: " + productId + " " + amount + " " + currencyCode);
}

}  // namespace Taleweave::Platform
