#pragma once
// The play's analytics (IPlayAnalytics) over the app's AnalyticsService: the metric records
// of the play, the attribution events of finished chapters and episodes, and the download
// records. The service must outlive the adapter.

#include <cstdint>
#include <string>
#include <vector>

#include "app/flow/analytics_service.h"
#include "app/flow/play/play_services.h"

namespace Taleweave::App {

class PlayAnalytics final : public IPlayAnalytics {
public:
    explicit PlayAnalytics(AnalyticsService& service) : service_(service) {}

    void RecordMetric(const std::string& key, const std::vector<std::string>& values) override;
    void SendChapterCompleted(const std::string& chapterNumber) override;
    void SendEpisodeCompleted(const std::string& episodeNumber) override;
    // Milliseconds beyond the record's range are kept as its largest value.
    void RecordAssetDownload(int32_t reports, int64_t milliseconds) override;

private:
    AnalyticsService& service_;
};

}  // namespace Taleweave::App
