#pragma once
// EventReportApi: a position in a drama with a description and named counters, sent as one
// string dictionary (sent by no flow).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The event report: a dictionary whose "id" is its API id, in insertion order.
struct EventReportRequest {
    static constexpr std::string_view kId = "011003";
    Dictionary<std::string, String> params = Common::OrderedMap<std::string, String>{{"id", String(std::string(kId))}};

    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    void SetChapterId(int32_t chapterId);
    void SetDesc(std::string desc);
    // Adds each counter whose name is not in the dictionary yet, as decimal text; null adds nothing.
    void AddCounters(const Dictionary<std::string, int32_t>& counters);
};

// An empty map; every entry read is skipped.
struct EventReportResponse {};

// Reports an event.
struct EventReportApi {
    static constexpr std::string_view kId = EventReportRequest::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = EventReportRequest;
    using Response = EventReportResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<EventReportRequest>& b);
void Describe(Common::ClassBuilder<EventReportResponse>& b);

using EventReportRequestFormatter = ArrayKeyedFormatter<EventReportRequest>;
using EventReportResponseFormatter = MapKeyedFormatter<EventReportResponse>;

}  // namespace Taleweave::Records
