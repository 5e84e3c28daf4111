#include "records/apis/request_error_report_api.h"

#include "records/msgpack/invariant_text.h"
#include "records/msgpack/msgpack_error.h"
#include "records/msgpack/msgpack_json.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<RequestErrorReportParams>& b) {
    b.Name("Taleweave.Records.RequestErrorReportParams")
        .Field("id", &RequestErrorReportParams::id)
        .ReadOnly()
        .Field("request", &RequestErrorReportParams::request)
        .Field("response", &RequestErrorReportParams::response);
}

void Describe(Common::ClassBuilder<RequestErrorReportRequest>& b) {
    b.Name("Taleweave.Records.RequestErrorReportRequest").Field("params", &RequestErrorReportRequest::params);
}

void Describe(Common::ClassBuilder<RequestErrorReportResponse>& b) {
    b.Name("Taleweave.Records.RequestErrorReportResponse");
}

void RequestErrorReportRequest::SetRequest(String requestJson) { EnsureEntry(params).request = std::move(requestJson); }
void RequestErrorReportRequest::SetResponse(String failureText) {
    EnsureEntry(params).response = std::move(failureText);
}

RequestErrorReportRequest MakeRequestErrorReport(std::span<const uint8_t> encodedRequest, std::string failureText) {
    Common::Result<std::string> json = MessagePackToJson(encodedRequest);
    if (!json) throw MessagePackError(json.error());
    RequestErrorReportRequest report;
    report.SetRequest(std::move(*json));
    report.SetResponse(std::move(failureText));
    return report;
}

std::string RequestErrorLogLine(std::string_view failureText, std::span<const uint8_t> encodedRequest) {
    std::string line = "Request error: ";
    line += failureText;
    Common::Result<std::string> json = MessagePackToRedactedJson(encodedRequest);
    if (!json) {
        line += "\n";
        return line;
    }
    line += "\nwith request:\n";
    line += *json;
    return line;
}

std::span<const FormatterRow> RequestErrorReportApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<RequestErrorReportParamsFormatter, RequestErrorReportRequestFormatter,
                                                  RequestErrorReportResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
