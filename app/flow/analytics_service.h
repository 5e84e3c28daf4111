#pragma once
// AnalyticsService: everything the app reports about the reader's behaviour.
//
// - The queue for the maker's server: analytics records waiting to ride along with server
//   requests, kept in the user-data file "anl.dat" with one deferred write per quiet second. A
//   record whose JSON alone exceeds the report budget is dropped, so that it can never block
//   the records behind it.
// - The outside services (attribution, analytics and push messaging, social SDK), started by
//   the constructor when their configuration value is set. A service that fails to start or
//   to take an event is logged and left behind; the reader never sees it.
// - The referrer for the login: a deep link's "referrer" parameter, else the platform's
//   install referrer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/flow/analytics_records.h"
#include "app/flow/server/analytics_context.h"
#include "common/reflect/ordered_map.h"
#include "common/user_data_archive.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/services/analytics_services.h"
#include "records/apis/analytics_piggyback.h"

namespace Taleweave::App {

// What the outside services are started with. An empty key leaves its service off.
struct AnalyticsSettings {
    std::string applicationId;      // the app's package name
    std::string attributionDevKey;  // the attribution service's developer key
    std::string messagingAppId;     // the analytics and push-messaging service's application id
    std::string socialAppId;        // the social SDK's application id
    bool developmentBuild = false;  // topics under "dev." instead of "prod."

    // The keys of the service configuration. It holds no messaging id: messaging stays off
    // unless the caller sets `messagingAppId`.
    static AnalyticsSettings FromConstants(std::string applicationId, bool developmentBuild);
};

// The platform pieces the service talks to; any of them may be missing.
struct AnalyticsOutside {
    std::shared_ptr<Platform::AttributionService> attribution;
    std::shared_ptr<Platform::MessagingService> messaging;
    std::shared_ptr<Platform::SocialSdk> social;
    // The platform's install referrer, or none. What it throws reaches GetReferrer's caller.
    std::function<std::optional<std::string>()> installReferrer;
    // The crash-report entry of the messaging state: "in", "cw", "rd", "tr", "st", or
    // "er <status>" / "ex <exception type>".
    std::function<void(std::string_view)> messagingState;
};

// One completed store purchase, as the analytics events report it.
struct PurchaseReport {
    std::string isoCurrencyCode;
    double localizedPrice = 0.0;
    std::string localizedTitle;
    std::string transactionId;  // an identifier: never logged
};

// The request layer reaches the queue as its analytics delegate, the server client sets the
// context as its analytics context.
class AnalyticsService final : public Records::AnalyticsDelegate, public IAnalyticsContext {
public:
    static constexpr std::string_view kFileName = "anl.dat";
    static constexpr std::size_t kMaxReportLength = 10000;
    static constexpr std::size_t kMaxFileSize = 100000;

    static constexpr std::string_view kBroadcastTopic = "allDevices.any";

    // The queue alone, without outside services, kept in `archive`. New records draw their ids
    // from `random`.
    AnalyticsService(Platform::Logger& log, Platform::RandomSource& random, Common::UserDataArchive archive);
    // Loads the queue, then starts the attribution service, the messaging service and the
    // social SDK, each only when its key is set and its piece is given.
    AnalyticsService(Platform::Logger& log, Platform::RandomSource& random, Common::UserDataArchive archive,
                     AnalyticsSettings settings, AnalyticsOutside outside);
    ~AnalyticsService() override;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // The referrer for the login, never none: a deep link's, else the install referrer's. The
    // install referrer is asked until it gives a value, then no more. Throws what it threw.
    std::string GetReferrer();
    // A deep link ("x://referrer?referrer=<percent-encoded>"): its referrer replaces the
    // cached one. A link that cannot be read is logged and changes nothing.
    void OpenDeepLink(std::string_view url);

    // Attribution events.
    void SendLogin();
    void SendChapterCompleted(const std::string& chapter);  // the chapter's position, 1-based
    void SendEpisodeCompleted(const std::string& episode);  // the episode's position, 1-based
    // To all three services: attribution, messaging (once ready) and the social SDK (once
    // initialised).
    void SendPurchase(const PurchaseReport& purchase);

    // Context of the records made from now on: 1-based positions of the episode and the
    // chapter (0 when the chapter is not in the drama) and the chapter's choice metrics.
    void SetContext(int32_t episode, int32_t chapter, std::optional<ChoiceMetrics> choiceMetrics) override;
    // A "metrics" record; a single "choice" value found in the choice metrics is replaced by
    // its mapped text, in `values` too.
    void RecordMetric(const std::string& key, std::vector<std::string>& values);
    void RecordReview(int32_t star);
    // An "asset_download" record: progress reports of the download and its milliseconds.
    void RecordAssetDownload(int32_t count, int32_t milliseconds);

    // The fourth dot-part of the application id, else "googleplay".
    static std::string StoreName(std::string_view applicationId);
    // The price with at most two decimals, no trailing zeros, '.' as the point ("4.5", "3").
    static std::string PriceText(double price);

    bool MessagingReady() const { return messagingReady_; }
    bool SocialStarted() const { return socialStarted_; }

    bool HasPendingRecords() override;
    std::string GetPendingJson() override;
    void Remove(const Records::List<Records::String>& ids) override;
    void Disable() override;

    // The records waiting, oldest first.
    const std::vector<std::shared_ptr<Data::AnalyticsData>>& Queue() const { return queue_; }
    bool Enabled() const { return enabled_; }
    // Writes the queue now (the deferred write does this one second after the last change).
    bool Write();

private:
    // Queues the record; ignored once disabled.
    void Add(std::shared_ptr<Data::AnalyticsData> record);
    void WriteSoon();
    void Load();
    void StartAttribution();
    void InitMessaging();
    void OnMessagingChecked(Platform::DependencyStatus status);
    void InitSocial();
    void OnSocialReady();
    void SendAttribution(const std::string& name, const Platform::EventValues& values);
    void SetMessagingState(std::string_view state);
    std::string Scrubbed(std::string text) const;

    Platform::Logger& log_;
    Platform::RandomSource& random_;
    Common::UserDataArchive archive_;
    std::vector<std::shared_ptr<Data::AnalyticsData>> queue_;
    bool enabled_ = true;
    Platform::RoutineHandle pendingWrite_;

    AnalyticsSettings settings_;
    AnalyticsOutside outside_;
    bool attributionOn_ = false;
    bool messagingReady_ = false;
    bool socialStarted_ = false;
    std::optional<std::string> referrer_;
    int32_t episode_ = 0;
    int32_t chapter_ = 0;
    std::optional<ChoiceMetrics> choiceMetrics_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Taleweave::App
