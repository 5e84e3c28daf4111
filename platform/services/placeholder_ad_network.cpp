/*
 * Puts timed placeholders up in place of adverts and turns the way they end into listener events.
 * The video network, the offer wall and each interstitial ad start a PlaceholderCountdown, keep it
 * in showing_, which also marks them as busy, and give it one callback for a full run and one for
 * an early close. A full run reports straight from the timed task, while early closes and the
 * other answers go through Post and wait for the end of the frame. Weak pointers and the life_
 * tokens let queued tasks outlive their owner and then do nothing.
 */
#include "platform/services/placeholder_ad_network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace Taleweave::Platform {

namespace {

// Less than this left is the end: the frame clock's steps are not exact.
constexpr double kEndSlack = 1e-3;

int WholeSecondsLeft(double seconds) { return std::max(0, static_cast<int>(std::ceil(seconds - kEndSlack))); }

}  // namespace

// One placeholder up on the screen: counts down on the frame clock and then runs `ended`; the
// reader's close before that runs `closedEarly`. Whichever comes first takes the placeholder
// down and drops the other. Destroyed while up, it takes the placeholder down with neither.
class PlaceholderCountdown final : public std::enable_shared_from_this<PlaceholderCountdown> {
public:
    static std::shared_ptr<PlaceholderCountdown> Start(FrameTasks& tasks, std::shared_ptr<PlaceholderAdScreen> screen,
                                                       PlaceholderAdKind kind, double seconds,
                                                       std::function<void()> ended, std::function<void()> closedEarly) {
        std::shared_ptr<PlaceholderCountdown> countdown(new PlaceholderCountdown(tasks, std::move(screen)));
        // The end is a fixed point in time, so ticks that run late do not lengthen the countdown.
        countdown->endsAt_ = tasks.Now() + seconds;
        countdown->ended_ = std::move(ended);
        countdown->closedEarly_ = std::move(closedEarly);
        const std::weak_ptr<PlaceholderCountdown> weak = countdown;
        // Without a screen nothing is drawn, but the countdown runs and ends as usual.
        if (countdown->screen_) {
            // The close callback holds a weak pointer, so a screen that keeps it does not keep the
            // countdown alive.
            countdown->shown_ = countdown->screen_->Show(kind, WholeSecondsLeft(seconds), [weak] {
                if (auto live = weak.lock()) live->Finish(false);
            });
        }
        countdown->Next(seconds);
        return countdown;
    }

    ~PlaceholderCountdown() {
        if (!done_ && screen_) screen_->Hide(shown_);
    }
    PlaceholderCountdown(const PlaceholderCountdown&) = delete;
    PlaceholderCountdown& operator=(const PlaceholderCountdown&) = delete;

private:
    PlaceholderCountdown(FrameTasks& tasks, std::shared_ptr<PlaceholderAdScreen> screen)
        : tasks_(tasks), screen_(std::move(screen)) {}

    // Schedules one tick, a second ahead or less if the end is nearer: 2.5 seconds tick at 1, 2
    // and 2.5. The task holds the countdown weakly, so dropping the owner's pointer stops the
    // chain.
    void Next(double left) {
        tasks_.After(std::min(1.0, left), [weak = weak_from_this()] {
            if (auto live = weak.lock()) live->Tick();
        });
    }

    void Tick() {
        // The tick queued before an early close can still arrive while someone holds the
        // countdown.
        if (done_) return;
        const double left = endsAt_ - tasks_.Now();
        if (left <= kEndSlack) {
            Finish(true);
            return;
        }
        if (screen_) screen_->SetSecondsLeft(shown_, WholeSecondsLeft(left));
        Next(left);
    }

    void Finish(bool seenInFull) {
        if (done_) return;
        // Set before anything else is called, so a second Finish from the screen or the callback
        // returns at once.
        done_ = true;
        const auto self = shared_from_this();  // the callback may let go of this countdown
        // Hidden before the callback runs, so whatever the callback puts up next is not affected.
        if (screen_) screen_->Hide(shown_);
        // The chosen callback moves to a local and both members are cleared, which frees what the
        // other one captured and lets this one run without depending on the members.
        std::function<void()> then = std::move(seenInFull ? ended_ : closedEarly_);
        ended_ = nullptr;
        closedEarly_ = nullptr;
        if (then) then();
    }

    FrameTasks& tasks_;
    std::shared_ptr<PlaceholderAdScreen> screen_;
    double endsAt_ = 0.0;
    int shown_ = 0;
    bool done_ = false;
    std::function<void()> ended_;
    std::function<void()> closedEarly_;
};

// ---- video ----

PlaceholderVideoAdNetwork::PlaceholderVideoAdNetwork(FrameTasks& tasks, std::shared_ptr<PlaceholderAdScreen> screen,
                                                     double showSeconds)
    : tasks_(tasks), screen_(std::move(screen)), showSeconds_(std::max(0.0, showSeconds)) {}

PlaceholderVideoAdNetwork::~PlaceholderVideoAdNetwork() = default;

// The listener is the one set at the time of the call, held weakly. A destroyed network or
// listener makes the queued event vanish.
void PlaceholderVideoAdNetwork::Post(std::function<void(VideoAdListener&)> call) {
    tasks_.AtEndOfFrame([life = std::weak_ptr<int>(life_), listener = listener_, call = std::move(call)] {
        if (life.expired()) return;
        if (auto target = listener.lock()) call(*target);
    });
}

void PlaceholderVideoAdNetwork::Initialize(const std::string& gameId, bool) {
    // A repeated call changes nothing, so the ready event is posted once; an empty id leaves the
    // network unready.
    if (gameId.empty() || initialized_) return;
    initialized_ = true;
    Post([](VideoAdListener& l) { l.OnVideoReady("rewardedVideo"); });
}

bool PlaceholderVideoAdNetwork::IsReady(const std::string&) const { return initialized_ && !Showing(); }

void PlaceholderVideoAdNetwork::Show(const std::string& placement) {
    if (!IsReady(placement)) {
        Post([](VideoAdListener& l) { l.OnVideoError("no video is ready"); });
        return;
    }
    // Start is queued for the end of this frame, while the countdown begins now.
    Post([placement](VideoAdListener& l) { l.OnVideoStart(placement); });
    // The callbacks may capture `this` because the network owns the countdown, and a destroyed
    // countdown runs neither of them.
    showing_ = PlaceholderCountdown::Start(
        tasks_, screen_, PlaceholderAdKind::RewardedVideo, showSeconds_,
        [this, placement] {
            // Cleared before the listener is told, so IsReady is true again inside OnVideoFinish
            // and another video can be shown from there.
            showing_.reset();
            if (auto target = listener_.lock()) target->OnVideoFinish(placement, VideoAdResult::Finished);
        },
        [this, placement] {
            showing_.reset();
            // The close comes from the screen's button, outside the frame tasks, so its event is
            // queued.
            Post([placement](VideoAdListener& l) { l.OnVideoFinish(placement, VideoAdResult::Skipped); });
        });
}

// ---- offer wall ----

PlaceholderOfferWallNetwork::PlaceholderOfferWallNetwork(FrameTasks& tasks, Logger& log,
                                                         std::shared_ptr<PlaceholderAdScreen> screen,
                                                         double showSeconds)
    : tasks_(tasks), log_(log), screen_(std::move(screen)), showSeconds_(std::max(0.0, showSeconds)) {}

PlaceholderOfferWallNetwork::~PlaceholderOfferWallNetwork() = default;

void PlaceholderOfferWallNetwork::Post(std::function<void(OfferWallListener&)> call) {
    // Unlike the video network's Post, this reads listener_ when the task runs, so a listener
    // replaced in the meantime gets the event. The life check must come first, as `this` may be
    // gone.
    tasks_.AtEndOfFrame([life = std::weak_ptr<int>(life_), this, call = std::move(call)] {
        if (life.expired()) return;
        if (auto target = listener_.lock()) call(*target);
    });
}

void PlaceholderOfferWallNetwork::SetListener(std::weak_ptr<OfferWallListener> listener) {
    listener_ = std::move(listener);
    // Connected at once, though the listener hears of it at the end of the frame.
    connected_ = true;
    Post([](OfferWallListener& l) { l.OnConnectSuccess(); });
}

void PlaceholderOfferWallNetwork::RequestContent(const std::string& placement) {
    // A placeholder that is up blocks requests for every placement, not just its own.
    if (!connected_ || Showing()) {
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
    // The placement name picks the placeholder's kind; timing and events are the same for both.
    const PlaceholderAdKind kind =
        placement == "rewardedVideo" ? PlaceholderAdKind::OfferWallVideo : PlaceholderAdKind::OfferWall;
    showing_ = PlaceholderCountdown::Start(
        tasks_, screen_, kind, showSeconds_,
        [this, placement] {
            showing_.reset();
            if (auto target = listener_.lock()) {
                // `target` keeps the listener alive across both calls, and the wall is already
                // free for new content when they run.
                target->OnVideoComplete(placement);
                target->OnContentDismiss(placement);
            }
        },
        [this, placement] {
            showing_.reset();
            Post([placement](OfferWallListener& l) { l.OnContentDismiss(placement); });
        });
}

void PlaceholderOfferWallNetwork::TrackPurchase(const std::string& productId, const std::string& currencyCode,
                                                double price) {
    char amount[32];
    // Two decimals, cut to fit the buffer: a price of 120 is logged as "120.00".
    std::snprintf(amount, sizeof amount, "%.2f", price);
    log_.Info("offer wall: purchase tracked: " + productId + " " + amount + " " + currencyCode);
}

// ---- interstitial ----

namespace {

// One advert with a single life: Load, then Show, then paid and closed or just closed. It must be
// owned by a shared_ptr, since its tasks and countdown reach it through weak_from_this.
class PlaceholderInterstitialAd final : public InterstitialAd,
                                        public std::enable_shared_from_this<PlaceholderInterstitialAd> {
public:
    PlaceholderInterstitialAd(FrameTasks& tasks, std::shared_ptr<PlaceholderAdScreen> screen, double showSeconds)
        : tasks_(tasks), screen_(std::move(screen)), showSeconds_(showSeconds) {}

    void SetListener(std::weak_ptr<InterstitialListener> listener) override { listener_ = std::move(listener); }

    void Load() override {
        if (destroyed_ || loaded_ || showing_) return;
        Post([](PlaceholderInterstitialAd& ad, InterstitialListener& l) {
            // Set in the queued call and before OnLoaded, so the listener can call Show from
            // inside it. With no live listener the ad stays unloaded.
            ad.loaded_ = true;
            l.OnLoaded();
        });
    }

    bool IsLoaded() const override { return loaded_ && !destroyed_; }

    // An ad shows once; the ads service makes a new one for the next.
    void Show() override {
        if (!IsLoaded()) {
            Post([](PlaceholderInterstitialAd&, InterstitialListener& l) { l.OnFailedToShow(); });
            return;
        }
        // Spent as soon as it is shown, so another Show answers OnFailedToShow.
        loaded_ = false;
        const std::weak_ptr<PlaceholderInterstitialAd> weak = weak_from_this();
        showing_ = PlaceholderCountdown::Start(
            tasks_, screen_, PlaceholderAdKind::Interstitial, showSeconds_,
            [weak] {
                // Paid may make the service let go of this ad: it stays for the close.
                const auto self = weak.lock();
                // An ad released while its placeholder is up reports nothing.
                if (!self) return;
                self->showing_.reset();
                if (auto target = self->listener_.lock()) {
                    target->OnPaid();
                    target->OnClosed();
                }
            },
            [weak] {
                const auto self = weak.lock();
                if (!self) return;
                self->showing_.reset();
                self->Post([](PlaceholderInterstitialAd&, InterstitialListener& l) { l.OnClosed(); });
            });
    }

    void Destroy() override {
        // Final: later loads are ignored, and events already queued are dropped by the check in
        // Post. Letting go of the countdown takes the placeholder down without running either
        // callback.
        destroyed_ = true;
        loaded_ = false;
        showing_.reset();
    }

private:
    void Post(std::function<void(PlaceholderInterstitialAd&, InterstitialListener&)> call) {
        tasks_.AtEndOfFrame([weak = weak_from_this(), call = std::move(call)] {
            const auto self = weak.lock();
            if (!self || self->destroyed_) return;
            // The listener is looked up at delivery, so one set after Load still hears the result.
            if (auto target = self->listener_.lock()) call(*self, *target);
        });
    }

    FrameTasks& tasks_;
    std::shared_ptr<PlaceholderAdScreen> screen_;
    double showSeconds_;
    std::weak_ptr<InterstitialListener> listener_;
    bool loaded_ = false;
    bool destroyed_ = false;
    std::shared_ptr<PlaceholderCountdown> showing_;
};

}  // namespace

// Negative durations become 0 here; the ads take the value as given.
PlaceholderInterstitialNetwork::PlaceholderInterstitialNetwork(FrameTasks& tasks,
                                                               std::shared_ptr<PlaceholderAdScreen> screen,
                                                               double showSeconds)
    : tasks_(tasks), screen_(std::move(screen)), showSeconds_(std::max(0.0, showSeconds)) {}

std::shared_ptr<InterstitialAd> PlaceholderInterstitialNetwork::Create(const std::string& unitId) {
    if (unitId.empty()) return nullptr;
    // The ad shares the screen and refers to the frame tasks but not to this network, so it may
    // outlive the network but not the tasks.
    return std::make_shared<PlaceholderInterstitialAd>(tasks_, screen_, showSeconds_);
}

}  // namespace Taleweave::Platform
