#pragma once
// LogReportApi: one log line sent to the server (sent by no flow).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The log line: message ("condition"), kind ("type") and trace.
struct LogReportParams {
    static constexpr std::string_view kId = "011005";
    String id = std::string(kId);
    String condition;
    String type;
    String trace;
};

// The log report.
struct LogReportRequest {
    Nullable<LogReportParams> params = LogReportParams{};

    void SetCondition(String condition);
    void SetType(String type);
    void SetTrace(String trace);
};

// An empty map; every entry read is skipped.
struct LogReportResponse {};

// Reports a log line.
struct LogReportApi {
    static constexpr std::string_view kId = LogReportParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-ignoreError", "X-report", "X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = LogReportRequest;
    using Response = LogReportResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<LogReportParams>& b);
void Describe(Common::ClassBuilder<LogReportRequest>& b);
void Describe(Common::ClassBuilder<LogReportResponse>& b);

using LogReportParamsFormatter = MapKeyedFormatter<LogReportParams>;
using LogReportRequestFormatter = ArrayKeyedFormatter<LogReportRequest>;
using LogReportResponseFormatter = MapKeyedFormatter<LogReportResponse>;

}  // namespace Taleweave::Records
