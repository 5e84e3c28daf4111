/*
 * Lays out the log report and fills its one entry. The setters store their texts in params, which
 * travels as the single element of an array-keyed request, itself a map with named fields. Nothing
 * is kept from the reply.
 */
#include "records/apis/log_report_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<LogReportParams>& b) {
    b.Name("Taleweave.Records.LogReportParams")
        .Field("id", &LogReportParams::id)
        .ReadOnly()
        .Field("condition", &LogReportParams::condition)
        .Field("type", &LogReportParams::type)
        .Field("trace", &LogReportParams::trace);
}

void Describe(Common::ClassBuilder<LogReportRequest>& b) {
    b.Name("Taleweave.Records.LogReportRequest").Field("params", &LogReportRequest::params);
}

// Without Field calls no reply entry has a place to go, but the type still has a name and a
// formatter row.
void Describe(Common::ClassBuilder<LogReportResponse>& b) { b.Name("Taleweave.Records.LogReportResponse"); }

// A repeated call replaces the earlier text and leaves the other two fields as they were.
void LogReportRequest::SetCondition(String condition) { EnsureEntry(params).condition = std::move(condition); }
void LogReportRequest::SetType(String type) { EnsureEntry(params).type = std::move(type); }
void LogReportRequest::SetTrace(String trace) { EnsureEntry(params).trace = std::move(trace); }

std::span<const FormatterRow> LogReportApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<LogReportParamsFormatter, LogReportRequestFormatter, LogReportResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
