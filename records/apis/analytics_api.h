#pragma once
// AnalyticsApi: the analytics upload entry that a request can carry and the acknowledgement
// list that a response can return, with the two interfaces behind them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// A request that can carry the analytics upload (the login batch and the user status request).
class IAnalyticsCarrier {
public:
    virtual ~IAnalyticsCarrier() = default;
    // Stores a new upload entry holding `json` in the request's analytics element, replacing
    // any earlier one.
    virtual void AttachAnalytics(std::string json) = 0;
};

// A response that acknowledges analytics entries by id.
class IAnalyticsAck {
public:
    virtual ~IAnalyticsAck() = default;
    // The ids of the entries the server stored; null when it sent none.
    virtual const List<String>& AcknowledgedAnalytics() const = 0;
};

// The analytics upload entry: the pending analytics as JSON text {"list":[...]}.
struct AnalyticsUploadParams {
    static constexpr std::string_view kId = "011002";
    String id = std::string(kId);
    String json;
};

// Base of the records that carry the acknowledged analytics ids under "011002".
struct AnalyticsAckBase : IAnalyticsAck {
    List<String> acknowledged_ids;

    const List<String>& AcknowledgedAnalytics() const override { return acknowledged_ids; }
};

// Defines records only: analytics travel inside other exchanges.
struct AnalyticsApi {
    static constexpr std::string_view kId = AnalyticsUploadParams::kId;
    static constexpr std::span<const std::string_view> RequiredHeaders{};
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<AnalyticsUploadParams>& b);
void Describe(Common::ClassBuilder<AnalyticsAckBase>& b);

using AnalyticsUploadParamsFormatter = MapKeyedFormatter<AnalyticsUploadParams>;
using AnalyticsAckBaseFormatter = MapKeyedFormatter<AnalyticsAckBase>;

}  // namespace Taleweave::Records
