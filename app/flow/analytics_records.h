#pragma once
// The analytics records queued for the maker's server. Each carries a random id of its own,
// by which the server confirms it, and names its kind in `type`. Stored in "anl.dat" by the
// binary serializer under "Data.ReviewAnalyticsData", "Data.AssetDownloadAnalyticsData" and
// "Data.MetricsAnalyticsData"; reported as JSON objects of their fields and "type".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"

namespace Taleweave::Platform {
class RandomSource;
}

namespace Taleweave::App::Data {

// `length` characters, each drawn uniformly from [a-z0-9] by `random`.
std::string NewId(std::size_t length, Platform::RandomSource& random);

struct AnalyticsData {
    // A new record with a fresh id drawn from its maker's random source.
    explicit AnalyticsData(Platform::RandomSource& random) : id(NewId(8, random)) {}
    // The reader's: `id` comes from the stored record.
    AnalyticsData() = default;
    virtual ~AnalyticsData() = default;
    // The record's kind; empty for the base, which is never queued.
    virtual std::string_view Type() const { return {}; }

    std::string id;
};

struct ReviewAnalyticsData final : AnalyticsData {
    using AnalyticsData::AnalyticsData;
    std::string_view Type() const override { return "review"; }
    int32_t star = 0;
};

struct AssetDownloadAnalyticsData final : AnalyticsData {
    using AnalyticsData::AnalyticsData;
    std::string_view Type() const override { return "asset_download"; }
    int32_t episode_id = 0;
    int32_t chapter_id = 0;
    int32_t asset_num = 0;
    int32_t ms = 0;
};

struct MetricsAnalyticsData final : AnalyticsData {
    using AnalyticsData::AnalyticsData;
    std::string_view Type() const override { return "metrics"; }
    int32_t episode_id = 0;
    int32_t chapter_id = 0;
    std::string key;
    std::string value;
};

void Describe(Common::ClassBuilder<AnalyticsData>& b);
void Describe(Common::ClassBuilder<ReviewAnalyticsData>& b);
void Describe(Common::ClassBuilder<AssetDownloadAnalyticsData>& b);
void Describe(Common::ClassBuilder<MetricsAnalyticsData>& b);
void RegisterAnalyticsTypes();

// The record as one JSON object of its fields and "type"; empty when it cannot be written
// (a record without a type, or text that is no UTF-8).
std::string ToJson(const AnalyticsData& record);

}  // namespace Taleweave::App::Data
