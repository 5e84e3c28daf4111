#include "records/apis/request_error_report_api.h"

#include "records/formatting/invariant_text.h"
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
    RequestErrorReportRequest report;
    report.SetRequest(MessagePackToJson(encodedRequest));
    report.SetResponse(std::move(failureText));
    return report;
}

std::string RequestErrorLogLine(std::string_view failureText, std::span<const uint8_t> encodedRequest) {
    std::string line = "Request error: ";
    line += failureText;
    try {
        std::string json = MessagePackToRedactedJson(encodedRequest);
        line += "\nwith request:\n";
        line += json;
    } catch (const MessagePackError&) {
        line += "\n";
    }
    return line;
}

}  // namespace Taleweave::Records
