/*
 * Creates the ids of analytics records, describes the record types to the binary serializer and
 * turns records into JSON for the server. A new kind of record needs its own Describe, a place in
 * RegisterAnalyticsTypes and a branch in ToJson; without the branch, its JSON holds only the id
 * and the type.
 */
#include "app/flow/analytics_records.h"

#include <nlohmann/json.hpp>

#include "platform/core/random.h"

namespace Taleweave::App::Data {

std::string NewId(std::size_t length, Platform::RandomSource& random) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string id;
    // The valid indexes are 0 to 35, and index 36 is the terminating zero, so this relies on Range
    // leaving out its upper bound.
    for (std::size_t i = 0; i < length; ++i) id += kChars[random.Range(0, 36)];
    return id;
}

void Describe(Common::ClassBuilder<AnalyticsData>& b) { b.Name("Data.AnalyticsData").Field("id", &AnalyticsData::id); }

void Describe(Common::ClassBuilder<ReviewAnalyticsData>& b) {
    b.Name("Data.ReviewAnalyticsData").Base<AnalyticsData>().Field("star", &ReviewAnalyticsData::star);
}

void Describe(Common::ClassBuilder<AssetDownloadAnalyticsData>& b) {
    b.Name("Data.AssetDownloadAnalyticsData")
        .Base<AnalyticsData>()
        .Field("episode_id", &AssetDownloadAnalyticsData::episode_id)
        .Field("chapter_id", &AssetDownloadAnalyticsData::chapter_id)
        .Field("asset_num", &AssetDownloadAnalyticsData::asset_num)
        .Field("ms", &AssetDownloadAnalyticsData::ms);
}

void Describe(Common::ClassBuilder<MetricsAnalyticsData>& b) {
    b.Name("Data.MetricsAnalyticsData")
        .Base<AnalyticsData>()
        .Field("episode_id", &MetricsAnalyticsData::episode_id)
        .Field("chapter_id", &MetricsAnalyticsData::chapter_id)
        .Field("key", &MetricsAnalyticsData::key)
        .Field("value", &MetricsAnalyticsData::value);
}

// Has to run before a stored queue is read, because the records are held through base pointers and
// their real types are found by registration. AnalyticsService::Load calls it first.
void RegisterAnalyticsTypes() {
    Common::Register<AnalyticsData, ReviewAnalyticsData, AssetDownloadAnalyticsData, MetricsAnalyticsData>();
}

std::string ToJson(const AnalyticsData& record) {
    if (record.Type().empty()) return {};
    // The ordered form keeps the fields as inserted, with "type" last:
    // {"id":"k3x9a0bz","star":5,"type":"review"}.
    nlohmann::ordered_json json;
    json["id"] = record.id;
    if (const auto* review = dynamic_cast<const ReviewAnalyticsData*>(&record)) {
        json["star"] = review->star;
    } else if (const auto* download = dynamic_cast<const AssetDownloadAnalyticsData*>(&record)) {
        json["episode_id"] = download->episode_id;
        json["chapter_id"] = download->chapter_id;
        json["asset_num"] = download->asset_num;
        json["ms"] = download->ms;
    } else if (const auto* metrics = dynamic_cast<const MetricsAnalyticsData*>(&record)) {
        json["episode_id"] = metrics->episode_id;
        json["chapter_id"] = metrics->chapter_id;
        json["key"] = metrics->key;
        json["value"] = metrics->value;
    }
    json["type"] = std::string(record.Type());
    try {
        return json.dump();
    } catch (const nlohmann::json::exception&) {
        return {};  // text that is no UTF-8
    }
}

}  // namespace Taleweave::App::Data
