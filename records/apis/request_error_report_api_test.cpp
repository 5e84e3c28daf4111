#include "records/apis/request_error_report_api.h"

#include <gtest/gtest.h>

#include "records/apis/purchase_receipt_api.h"
#include "records/apis/save_progress_api.h"
#include "records/apis/user_status_api.h"
#include "records/formatting/record_test_support.h"
#include "records/msgpack/msgpack_json.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

TEST(RequestErrorReport, TheReportCarriesTheRequestAsSentWithItsAnalytics) {
    UserStatusRequest request;
    request.AttachAnalytics(R"({"list":[{"id":"a1"}]})");
    RequestErrorReportRequest report = MakeRequestErrorReport(EncodeRecord(request), "X_RESPONSE_STATUS: Error");
    EXPECT_EQ(report.params->request,
              R"([{"id":"050001","011002":null},{"id":"011002","json":"{\"list\":[{\"id\":\"a1\"}]}"}])");
    EXPECT_EQ(report.params->response, "X_RESPONSE_STATUS: Error");
}

TEST(RequestErrorReport, TheLogLineKeepsApiIdsAndFailureTextAndRedactsSecrets) {
    PurchaseReceiptRequest purchase;
    purchase.SetReceipt("RECEIPT-SECRET");
    purchase.SetCurrencyCode("EUR");
    purchase.SetLocalizedPrice(Decimal{99, 2});
    SaveProgressRequest save;
    save.SetData(R"({"nickName":"Ann","variables":{"password":"hunter2"}})");
    save.SetDramaId(7);
    struct Case {
        std::vector<uint8_t> bytes;
        std::string line;
    };
    const Case cases[] = {
        {EncodeRecord(purchase),
         "Request error: X_RESPONSE_STATUS: Error\nwith request:\n"
         R"([{"id":"060006","receipt":"[redacted]","currency_code":"[redacted]","localized_price":"[redacted]"},)"
         R"({"id":"050001","011002":null}])"},
        {EncodeRecord(save),
         "Request error: X_RESPONSE_STATUS: Error\nwith request:\n"
         R"([{"id":"050004","drama_id":"[redacted]","episode_id":null,"story_id":null,"chapter_id":null,)"
         R"("command_id":null,"point":null,"save_slot":null,"data":"[redacted]"},)"
         R"({"id":"050015","drama_id":"[redacted]","nickname":null},)"
         R"({"id":"011006","drama_id":"[redacted]","episode_id":null,"chapter_id":null,"systemvol":null,)"
         R"("appvol":null}])"},
        // Bytes that are no MessagePack give the short line.
        {Hex("92 c1"), "Request error: X_RESPONSE_STATUS: Error\n"},
    };
    for (const auto& c : cases) {
        std::string line = RequestErrorLogLine("X_RESPONSE_STATUS: Error", c.bytes);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(line.find("SECRET"), std::string::npos);
        EXPECT_EQ(line.find("hunter2"), std::string::npos);
    }
}

TEST(RequestErrorReport, JsonRenderingOfStringsKeysAndContainers) {
    // A string with a quote, a backslash, a tab and a line feed, one with 0x01, an integer key,
    // an empty array and an empty map.
    std::vector<uint8_t> bytes = Hex("84 a1 73 a4 22 5c 09 0a a1 63 a1 01 07 90 a1 65 80");
    EXPECT_EQ(MessagePackToJson(bytes).value(), "{\"s\":\"\\\"\\\\\\t\\n\",\"c\":\"\x01\",\"7\":[],\"e\":{}}");
}

TEST(RequestErrorReport, DecodedRecordsKeepTheirPresetIdAndSkipResponseEntries) {
    auto params = DecodeRecord<RequestErrorReportParams>(Hex("81 " + S("id") + " " + S("999999")));
    ASSERT_TRUE(params);
    EXPECT_EQ(params->id, "011004");
    Outcome response = ReadHex<RequestErrorReportResponse>("81 " + S("a") + " 92 01 02");
    EXPECT_EQ(response.value, "80");
    EXPECT_EQ(response.readSize, 6);
    EXPECT_EQ(ReadHex<RequestErrorReportResponse>("c0").value, "null");
    EXPECT_EQ(ReadHex<RequestErrorReportRequest>("90").value, "91 c0");
}

}  // namespace
}  // namespace Taleweave::Records
