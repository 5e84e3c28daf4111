#pragma once
// PlaceholderVideoAdNetwork: the desktop's rewarded-video network. It has no adverts of its
// own: a shown video is a placeholder that lasts a set time on the frame clock and then
// reports a finished view. Like every network it is used only when its configuration value
// (the game id) is not empty; an empty id leaves it never ready. Every event reaches the
// listener at the end of a frame or from a timed frame task, never from inside a call.
// PlaceholderOfferWallNetwork: the desktop's offer-wall network on the same terms: connected
// once it has a listener, every placement has content, a shown wall (or its video) stays up
// for a set time on the frame clock and is then dismissed, and a tracked purchase is logged.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/services/ad_networks.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::Platform {

class PlaceholderVideoAdNetwork final : public VideoAdNetwork {
public:
    static constexpr double kDefaultShowSeconds = 5.0;

    // `onShowing` (may be empty) is told when the placeholder goes up (true) and down (false),
    // so the desktop can draw it.
    explicit PlaceholderVideoAdNetwork(FrameTasks& tasks, double showSeconds = kDefaultShowSeconds,
                                       std::function<void(bool showing)> onShowing = {});

    bool IsSupported() const override { return true; }
    void AddListener(std::weak_ptr<VideoAdListener> listener) override { listener_ = std::move(listener); }
    void Initialize(const std::string& gameId, bool testMode) override;
    // Ready once initialised with a game id, except while a placeholder is up.
    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement) override;

    bool Showing() const { return showing_; }

private:
    void Post(std::function<void(VideoAdListener&)> call);

    FrameTasks& tasks_;
    double showSeconds_;
    std::function<void(bool)> onShowing_;
    std::weak_ptr<VideoAdListener> listener_;
    bool initialized_ = false;
    bool showing_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

class PlaceholderOfferWallNetwork final : public OfferWallNetwork {
public:
    static constexpr double kDefaultShowSeconds = 3.0;

    // `onShowing` (may be empty) is told when a wall or video goes up (true) and down (false).
    PlaceholderOfferWallNetwork(FrameTasks& tasks, Logger& log, double showSeconds = kDefaultShowSeconds,
                                std::function<void(bool showing)> onShowing = {});

    bool IsConnected() const override { return connected_; }
    void SetListener(std::weak_ptr<OfferWallListener> listener) override;
    void SetUserId(const std::string&) override {}
    void RequestContent(const std::string& placement) override;
    bool IsContentAvailable(const std::string&) const override { return connected_ && !showing_; }
    void ShowContent(const std::string& placement) override;
    void CompleteActionRequest() override {}
    void ShowEarnedCurrencyAlert() override {}
    void TrackPurchase(const std::string& productId, const std::string& currencyCode, double price) override;

    bool Showing() const { return showing_; }

private:
    void Post(std::function<void(OfferWallListener&)> call);

    FrameTasks& tasks_;
    Logger& log_;
    double showSeconds_;
    std::function<void(bool)> onShowing_;
    std::weak_ptr<OfferWallListener> listener_;
    bool connected_ = false;
    bool showing_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace Taleweave::Platform
