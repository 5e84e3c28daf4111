#pragma once
// RequestErrorReportApi: a failed exchange reported back to the server (the request as JSON
// text and the failure text), and the app log line about it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The failed request as JSON text and its failure text.
struct RequestErrorReportParams {
    static constexpr std::string_view kId = "011004";
    String id = std::string(kId);
    String request;
    String response;
};

// The report.
struct RequestErrorReportRequest {
    Nullable<RequestErrorReportParams> params = RequestErrorReportParams{};

    void SetRequest(String requestJson);
    void SetResponse(String failureText);
};

// An empty map; every entry read is skipped.
struct RequestErrorReportResponse {};

// Reports a failed request.
struct RequestErrorReportApi {
    static constexpr std::string_view kId = RequestErrorReportParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-ignoreError", "X-report", "X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = RequestErrorReportRequest;
    using Response = RequestErrorReportResponse;
    static std::span<const FormatterRow> FormatterRows();
};

// The report of a request that failed with the server's error status: its encoded bytes as
// JSON text and the failure text. Throws MessagePackError when the bytes are no MessagePack.
RequestErrorReportRequest MakeRequestErrorReport(std::span<const uint8_t> encodedRequest, std::string failureText);

// The app log line about the report: "Request error: " + failure text + "\nwith request:\n" +
// the request as JSON text with its values redacted, so that receipts, save data, tokens and
// passwords never reach the log; only the API ids ("id" values), keys, nil and booleans stay.
// Bytes that are no MessagePack give the short form "Request error: " + failure text + "\n".
std::string RequestErrorLogLine(std::string_view failureText, std::span<const uint8_t> encodedRequest);

void Describe(Common::ClassBuilder<RequestErrorReportParams>& b);
void Describe(Common::ClassBuilder<RequestErrorReportRequest>& b);
void Describe(Common::ClassBuilder<RequestErrorReportResponse>& b);

using RequestErrorReportParamsFormatter = MapKeyedFormatter<RequestErrorReportParams>;
using RequestErrorReportRequestFormatter = ArrayKeyedFormatter<RequestErrorReportRequest>;
using RequestErrorReportResponseFormatter = MapKeyedFormatter<RequestErrorReportResponse>;

}  // namespace Taleweave::Records
