// The request error report ("011004") on the wire: the refused request rendered as JSON text,
// the report built from its bytes and failure text, and the answer that holds nothing.

#include <gtest/gtest.h>

#include "records/apis/request_error_report_api.h"
#include "records/apis/ticket_refill_api.h"
#include "records/msgpack/msgpack_json.h"
#include "records/wire/record_cases.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// The refused request of the example: a ticket refill as the client sends it.
constexpr const char* kRefused =
    "92 81 A2 69 64 A6 30 35 30 30 31 31 82 A2 69 64 A6 30 35 30 30 30 31 A6 30 31 31 30 30 32 C0";
// The text has 47 bytes, more than the 31 a one-byte text header can state, so in kReport it
// stands behind D9 2F, a header with a separate length byte (2F is 47).
constexpr const char* kRefusedJson = R"([{"id":"050011"},{"id":"050001","011002":null}])";
// An array of one map. The two headers take 2 bytes, the id pair 10, the request key and text 8 +
// 49, the response key and text 9 + 2, together 80. The inner text is kRefusedJson byte for byte,
// so the two constants must change together.
constexpr const char* kReport =
    "91 83 A2 69 64 A6 30 31 31 30 30 34 A7 72 65 71 75 65 73 74 D9 2F 5B 7B 22 69 64 22 3A 22 30 35 30 30 31 31 22 "
    "7D 2C 7B 22 69 64 22 3A 22 30 35 30 30 30 31 22 2C 22 30 31 31 30 30 32 22 3A 6E 75 6C 6C 7D 5D A8 72 65 73 70 "
    "6F 6E 73 65 A1 78";
// The params map alone, with no array header. A null text keeps its key and takes C0 as its value,
// so the map still counts three entries.
constexpr const char* kNullTexts =
    "83 A2 69 64 A6 30 31 31 30 30 34 A7 72 65 71 75 65 73 74 C0 A8 72 65 73 70 6F 6E 73 65 C0";

// Both arguments are values already encoded as hex, so a case can pass a text, C0 for null, or a
// long header followed by its bytes.
std::string ParamsHex(std::string_view request, std::string_view response) {
    return Join({"83", S("id"), S("011004"), S("request"), request, S("response"), response});
}

// The letter q is the byte 71, which the long cases repeat after their length header. The response
// stays null and gives the closing C0.
RequestErrorReportParams WithRequestText(size_t length) {
    RequestErrorReportParams p;
    p.request = std::string(length, 'q');
    return p;
}

TEST(ErrorReportRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<RequestErrorReportParams, RequestErrorReportRequest, RequestErrorReportResponse>();
}

TEST(ErrorReportRecords, TheRefusedRequestAsJsonText) {
    const std::vector<uint8_t> refused = Hex(kRefused);
    // Ties the hand-written bytes to the real record: if a fresh refill request were written
    // differently, the JSON below would describe a request the client does not send.
    EXPECT_EQ(ToHex(EncodeRecord(TicketRefillRequest{})), ToHex(refused));
    const std::string json = MessagePackToJson(refused).value();
    EXPECT_EQ(json, kRefusedJson);
    EXPECT_EQ(json.size(), 47u);
    // No bytes at all give an empty text and not a failure, so value() may be called on the
    // result.
    EXPECT_EQ(MessagePackToJson({}).value(), "");
}

TEST(ErrorReportRecords, ReportThroughItsSetters) {
    // The two long cases cross the borders of the text headers: 300 is 01 2C and fits the two
    // length bytes of DA, while 70000 is 00 01 11 70 and needs the four of DB.
    const BothWaysCase cases[] = {
        BothWays<RequestErrorReportRequest>(
            "the refused refill with the failure text x: 80 bytes",
            [] { return MakeRequestErrorReport(Hex(kRefused), "x"); }, kReport),
        BothWays<RequestErrorReportRequest>(
            "the same through the two setters",
            [] {
                RequestErrorReportRequest r;
                // The setter fills the params a fresh request already holds; the same JSON text
                // must lead to the same 80 bytes as MakeRequestErrorReport.
                r.SetRequest(kRefusedJson);
                r.SetResponse("x");
                return r;
            },
            kReport),
        Fresh<RequestErrorReportParams>("both texts null: 30 bytes", kNullTexts),
        BothWays<RequestErrorReportParams>(
            "an empty text is a0",
            [] {
                RequestErrorReportParams p;
                // An empty text is a value of its own, A0, while the request left null beside it
                // is C0.
                p.response = "";
                return p;
            },
            ParamsHex("C0", "A0")),
        BothWays<RequestErrorReportParams>(
            "300 bytes are a str 16", [] { return WithRequestText(300); },
            ParamsHex(Join({"DA 01 2C", Repeat("71", 300)}), "C0")),
        BothWays<RequestErrorReportParams>(
            "70000 bytes are a str 32", [] { return WithRequestText(70000); },
            ParamsHex(Join({"DB 00 01 11 70", Repeat("71", 70000)}), "C0")),
        BothWays<RequestErrorReportRequest>(
            "without its params",
            [] {
                RequestErrorReportRequest r;
                // The array keeps its one place and holds nil there, so the result is 91 C0 and
                // not 90.
                r.params.reset();
                return r;
            },
            "91 C0"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<RequestErrorReportRequest>(kReport);
    // Drops the three characters of "91 ", the array header and its space, which leaves the params
    // map to be read on its own.
    ExpectTolerantReads<RequestErrorReportParams>(std::string(kReport).substr(3));

    // A missing key leaves its text null, and a key given twice keeps the later text. The value
    // under id is read but does not replace 011004. Unknown entries are passed over with whatever
    // is nested in them, as "92 80 91 90" shows.
    const ReadCase reads[] = {
        Reads<RequestErrorReportParams>("an empty map", "80", kNullTexts, 1),
        Reads<RequestErrorReportParams>("050011 under id keeps 011004",
                                        Join({"83", S("id"), S("050011"), S("request"), S("r"), S("response"), S("x")}),
                                        ParamsHex(S("r"), S("x"))),
        Reads<RequestErrorReportParams>(
            "response first, and a further entry with a nested array",
            Join({"83", S("response"), S("x"), S("trace"), "92 80 91 90", S("request"), S("r")}),
            ParamsHex(S("r"), S("x"))),
        Reads<RequestErrorReportParams>("request twice: the second text",
                                        Join({"82", S("request"), S("a"), S("request"), S("r")}),
                                        ParamsHex(S("r"), "C0")),
        Fails<RequestErrorReportParams>("an integer under request", Join({"81", S("request"), "01"}),
                                        InvalidCode(0x01)),
        Reads<RequestErrorReportRequest>("an empty array: no params", "90", "91 C0", 1),
        Reads<RequestErrorReportRequest>(
            "a status entry after the params is skipped",
            Join({"92", kNullTexts, "82 A2 69 64 A6 30 35 30 30 30 31 A6 30 31 31 30 30 32 C0"}),
            Join({"91", kNullTexts})),
    };
    ExpectReads(reads);
}

TEST(ErrorReportRecords, AnswerWithoutContent) {
    const BothWaysCase cases[] = {
        Fresh<RequestErrorReportResponse>("an empty map", "80"),
    };
    ExpectBothWays(cases);

    // The 9 is the byte count of the input: header 1, key and true 3, key and array of two 5.
    // Skipped entries therefore still count as read, though nothing of them is written back.
    const ReadCase reads[] = {
        Reads<RequestErrorReportResponse>("every entry skipped", "82 A1 61 C3 A1 62 92 01 02", "80", 9),
        Reads<RequestErrorReportResponse>("an empty map", "80", "80", 1),
        Reads<RequestErrorReportResponse>("nil", "C0", "null", 1),
        // One reader for every record takes the empty fixarray as an empty map, here too.
        Reads<RequestErrorReportResponse>("the empty fixarray", "90", "80", 1),
        Fails<RequestErrorReportResponse>("an array of one", "91 C0", InvalidCode(0x91)),
        Fails<RequestErrorReportResponse>("an integer key", "81 05 C0", InvalidCode(0x05)),
    };
    ExpectReads(reads);
}

}  // namespace
}  // namespace Taleweave::Records
