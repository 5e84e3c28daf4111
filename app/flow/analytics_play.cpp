/*
 * Passes the play's reports on to AnalyticsService, adjusting only what the two interfaces handle
 * differently.
 */
#include "app/flow/analytics_play.h"

#include <algorithm>
#include <limits>

namespace Taleweave::App {

void PlayAnalytics::RecordMetric(const std::string& key, const std::vector<std::string>& values) {
    // The service may replace a choice value in the list it is given, so it gets a copy.
    std::vector<std::string> copy = values;
    service_.RecordMetric(key, copy);
}

void PlayAnalytics::SendChapterCompleted(const std::string& chapterNumber) {
    service_.SendChapterCompleted(chapterNumber);
}

void PlayAnalytics::SendEpisodeCompleted(const std::string& episodeNumber) {
    service_.SendEpisodeCompleted(episodeNumber);
}

void PlayAnalytics::RecordAssetDownload(int32_t reports, int64_t milliseconds) {
    // Clamped before narrowing, which could otherwise wrap: -5 becomes 0 and 3000000000 becomes
    // 2147483647.
    const int64_t clamped = std::clamp<int64_t>(milliseconds, 0, std::numeric_limits<int32_t>::max());
    service_.RecordAssetDownload(reports, static_cast<int32_t>(clamped));
}

}  // namespace Taleweave::App
