#pragma once
// The desktop's advertising networks. They have no adverts of their own: a shown advert is a
// placeholder on the app's own screen (PlaceholderAdScreen) saying what it stands for, with the
// seconds left and a close button. It counts down on the frame clock, and the network sends
// its listener the events a real network would: the end of the countdown is an advert seen in
// full, the reader's close before it one cut short. Like every network each is used only when
// its configuration value is not empty (the ads service decides). Events reach the listener at
// the end of a frame or from a timed frame task, never from inside a call of the network.
//   PlaceholderVideoAdNetwork          ready once initialised with a game id (not while a
//                                      video is up); seen in full: finished, closed: skipped
//   PlaceholderOfferWallNetwork        connected once it has a listener, content for every
//                                      placement; the wall or its video seen in full: video
//                                      complete, then dismissed; closed: dismissed; a tracked
//                                      purchase goes to the log
//   PlaceholderInterstitialNetwork     an ad per unit that loads at the end of the frame and
//                                      shows once; seen in full: paid, then closed; closed:
//                                      closed

#include <functional>
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/services/ad_networks.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::Platform {

// What a placeholder stands for.
enum class PlaceholderAdKind { RewardedVideo, OfferWall, OfferWallVideo, Interstitial };

// Where the desktop draws its placeholders. `Show` puts one up (the number it returns names
// it) and replaces any other; `closed` runs once if the reader presses its close button while
// it is up. `SetSecondsLeft` and `Hide` of a placeholder no longer up do nothing.
class PlaceholderAdScreen {
public:
    virtual ~PlaceholderAdScreen() = default;
    virtual int Show(PlaceholderAdKind kind, int secondsLeft, std::function<void()> closed) = 0;
    virtual void SetSecondsLeft(int shown, int secondsLeft) = 0;
    virtual void Hide(int shown) = 0;
};

class PlaceholderCountdown;

class PlaceholderVideoAdNetwork final : public VideoAdNetwork {
public:
    static constexpr double kDefaultShowSeconds = 5.0;

    // `screen` (none: nothing is drawn) shows the placeholders.
    explicit PlaceholderVideoAdNetwork(FrameTasks& tasks, std::shared_ptr<PlaceholderAdScreen> screen = nullptr,
                                       double showSeconds = kDefaultShowSeconds);
    ~PlaceholderVideoAdNetwork() override;

    bool IsSupported() const override { return true; }
    void AddListener(std::weak_ptr<VideoAdListener> listener) override { listener_ = std::move(listener); }
    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement) override;

    bool Showing() const { return showing_ != nullptr; }

private:
    void Post(std::function<void(VideoAdListener&)> call);

    FrameTasks& tasks_;
    std::shared_ptr<PlaceholderAdScreen> screen_;
    double showSeconds_;
    std::weak_ptr<VideoAdListener> listener_;
    bool initialized_ = false;
    std::shared_ptr<PlaceholderCountdown> showing_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

class PlaceholderOfferWallNetwork final : public OfferWallNetwork {
public:
    static constexpr double kDefaultShowSeconds = 3.0;

    PlaceholderOfferWallNetwork(FrameTasks& tasks, Logger& log, std::shared_ptr<PlaceholderAdScreen> screen = nullptr,
                                double showSeconds = kDefaultShowSeconds);
    ~PlaceholderOfferWallNetwork() override;

    bool IsConnected() const override { return connected_; }
    void SetListener(std::weak_ptr<OfferWallListener> listener) override;
    void SetUserId(const std::string&) override {}
    void RequestContent(const std::string& placement) override;
    bool IsContentAvailable(const std::string&) const override { return connected_ && !Showing(); }
    void ShowContent(const std::string& placement) override;
    void CompleteActionRequest() override {}
    void ShowEarnedCurrencyAlert() override {}
    void TrackPurchase(const std::string& productId, const std::string& currencyCode, double price) override;

    bool Showing() const { return showing_ != nullptr; }

private:
    void Post(std::function<void(OfferWallListener&)> call);

    FrameTasks& tasks_;
    Logger& log_;
    std::shared_ptr<PlaceholderAdScreen> screen_;
    double showSeconds_;
    std::weak_ptr<OfferWallListener> listener_;
    bool connected_ = false;
    std::shared_ptr<PlaceholderCountdown> showing_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

class PlaceholderInterstitialNetwork final : public InterstitialNetwork {
public:
    static constexpr double kDefaultShowSeconds = 5.0;

    explicit PlaceholderInterstitialNetwork(FrameTasks& tasks, std::shared_ptr<PlaceholderAdScreen> screen = nullptr,
                                            double showSeconds = kDefaultShowSeconds);

    // Any unit id but the empty one (which the ads service never asks for) gives an ad.
    std::shared_ptr<InterstitialAd> Create(const std::string& unitId) override;

private:
    FrameTasks& tasks_;
    std::shared_ptr<PlaceholderAdScreen> screen_;
    double showSeconds_;
};

}  // namespace Taleweave::Platform
