// Purchases on the wire: the transaction ids of a finished purchase ("060008"), whose answer
// is an empty array, and the store receipt under its second API id ("060005") with the
// localized price as invariant decimal text.

#include <gtest/gtest.h>

#include "records/apis/purchase_complete_api.h"
#include "records/apis/store_receipt_api.h"
#include "records/wire/record_cases.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

constexpr const char* kStatusEntry = "82 A2 69 64 A6 30 35 30 30 30 31 A6 30 31 31 30 30 32 C0";
constexpr const char* kComplete =
    "91 82 A2 69 64 A6 30 36 30 30 30 38 AF 74 72 61 6E 73 61 63 74 69 6F 6E 5F 69 64 73 92 A2 74 31 A2 74 32";
constexpr const char* kReceipt =
    "84 A2 69 64 A6 30 36 30 30 30 35 A7 72 65 63 65 69 70 74 A1 72 AD 63 75 72 72 65 6E 63 79 5F 63 6F 64 65 A3 55 "
    "53 44 AF 6C 6F 63 61 6C 69 7A 65 64 5F 70 72 69 63 65 A4 30 2E 39 39";

std::string CompleteParamsHex(std::string_view ids) {
    return Join({"82", S("id"), S("060008"), S("transaction_ids"), ids});
}

std::string ReceiptHex(std::string_view receipt, std::string_view currency, std::string_view price) {
    return Join(
        {"84", S("id"), S("060005"), S("receipt"), receipt, S("currency_code"), currency, S("localized_price"), price});
}

PurchaseCompleteParams WithIds(size_t count) {
    PurchaseCompleteParams p;
    p.transaction_ids.emplace(count, String("t"));
    return p;
}

StoreReceiptRequest ReceiptRequest() {
    StoreReceiptRequest r;
    r.SetReceipt("r");
    r.SetCurrencyCode("USD");
    r.SetLocalizedPrice(Decimal{99, 2});
    return r;
}

TEST(PurchaseRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<PurchaseCompleteParams, PurchaseCompleteRequest, PurchaseCompleteResponse, StoreReceiptParams,
                       StoreReceiptRequest, StoreReceiptResponse>();
}

TEST(PurchaseRecords, TransactionIdsThroughTheSetter) {
    const BothWaysCase cases[] = {
        BothWays<PurchaseCompleteRequest>(
            "the ids t1 and t2: 35 bytes",
            [] {
                PurchaseCompleteRequest r;
                r.SetTransactionIds(std::vector<String>{String("t1"), String("t2")});
                return r;
            },
            kComplete),
        BothWays<PurchaseCompleteParams>(
            "an empty list, not a null one", [] { return WithIds(0); }, CompleteParamsHex("90")),
        Fresh<PurchaseCompleteParams>("a null list", CompleteParamsHex("C0")),
        BothWays<PurchaseCompleteParams>(
            "16 ids take dc 00 10", [] { return WithIds(16); },
            CompleteParamsHex(Join({"DC 00 10", Repeat(S("t"), 16)}))),
        BothWays<PurchaseCompleteParams>(
            "a null id keeps its place",
            [] {
                PurchaseCompleteParams p;
                p.transaction_ids = std::vector<String>{std::nullopt, String("t2")};
                return p;
            },
            CompleteParamsHex(Join({"92 C0", S("t2")}))),
        BothWays<PurchaseCompleteRequest>(
            "without its params",
            [] {
                PurchaseCompleteRequest r;
                r.params.reset();
                return r;
            },
            "91 C0"),
        Fresh<PurchaseCompleteResponse>("the answer: an empty array", "90"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<PurchaseCompleteRequest>(kComplete);
    ExpectTolerantReads<PurchaseCompleteParams>(std::string(kComplete).substr(3));

    const ReadCase reads[] = {
        Reads<PurchaseCompleteParams>("another text under id keeps 060008", Join({"81", S("id"), S("060006")}),
                                      CompleteParamsHex("C0")),
        Reads<PurchaseCompleteParams>(
            "the entries in the other order, and a nested further entry",
            Join({"83", S("transaction_ids"), "90", S("extra"), "81 a1 61 92 80 90", S("id"), S("060008")}),
            CompleteParamsHex("90")),
        Reads<PurchaseCompleteParams>("transaction_ids twice: the second list",
                                      Join({"82", S("transaction_ids"), "91 A1 61", S("transaction_ids"), "90"}),
                                      CompleteParamsHex("90")),
        Reads<PurchaseCompleteParams>("an empty map", "80", CompleteParamsHex("C0"), 1),
        Fails<PurchaseCompleteParams>("an integer id in the list", Join({"81", S("transaction_ids"), "91 01"}),
                                      InvalidCode(0x01)),
        Fails<PurchaseCompleteParams>("a text where the list belongs", Join({"81", S("transaction_ids"), S("t")}),
                                      InvalidCode(0xa1)),
        Reads<PurchaseCompleteRequest>("an empty array: no params", "90", "91 C0", 1),
        Reads<PurchaseCompleteRequest>("three elements: the params from the first",
                                       Join({"93", std::string(kComplete).substr(3), "01 80"}), kComplete),
        Reads<PurchaseCompleteResponse>("an array of values is skipped whole", "93 01 A1 78 C0", "90", 5),
        Fails<PurchaseCompleteResponse>("a map in place of the answer", "80", InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

TEST(PurchaseRecords, StoreReceiptThroughItsSetters) {
    const std::string receipt300(300, 'r');
    const BothWaysCase cases[] = {
        BothWays<StoreReceiptParams>(
            "receipt r, USD, 0.99: 60 bytes", [] { return *ReceiptRequest().params; }, kReceipt),
        Fresh<StoreReceiptParams>("the three texts null: 52 bytes", ReceiptHex("C0", "C0", "C0")),
        BothWays<StoreReceiptParams>(
            "an empty text is a0",
            [] {
                StoreReceiptParams p;
                p.currency_code = "";
                return p;
            },
            ReceiptHex("C0", "A0", "C0")),
        BothWays<StoreReceiptParams>(
            "a receipt of 300 bytes is a str 16",
            [receipt300] {
                StoreReceiptParams p;
                p.receipt = receipt300;
                return p;
            },
            ReceiptHex(Join({"DA 01 2C", Repeat("72", 300)}), "C0", "C0")),
        BothWays<StoreReceiptRequest>("the whole request: the params, then the status entry", ReceiptRequest,
                                      Join({"92", kReceipt, kStatusEntry})),
        Fresh<StoreReceiptResponse>("both members absent", "82 A6 30 36 30 30 30 35 C0 A6 30 35 30 30 30 31 C0"),
        BothWays<StoreReceiptResponse>(
            "transaction ids, a null one among them",
            [] {
                StoreReceiptResponse r;
                r.transaction_ids = std::vector<String>{String("t1"), std::nullopt};
                return r;
            },
            Join({"82 A6 30 36 30 30 30 35 92", S("t1"), "C0 A6 30 35 30 30 30 31 C0"})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<StoreReceiptParams>(kReceipt);
    ExpectTolerantReads<StoreReceiptRequest>(Join({"92", kReceipt, kStatusEntry}));
    ExpectTolerantReads<StoreReceiptResponse>(
        Join({"82 A6 30 36 30 30 30 35 92", S("t1"), "C0 A6 30 35 30 30 30 31 C0"}));
    EXPECT_EQ(Hex(ReceiptHex("C0", "C0", "C0")).size(), 52u);

    const ReadCase reads[] = {
        Reads<StoreReceiptParams>("an empty map", "80", ReceiptHex("C0", "C0", "C0"), 1),
        Reads<StoreReceiptParams>("060006 under id keeps 060005",
                                  Join({"84", S("id"), S("060006"), S("receipt"), S("r"), S("currency_code"), S("USD"),
                                        S("localized_price"), S("0.99")}),
                                  kReceipt),
        Reads<StoreReceiptParams>("receipt twice: the second", Join({"82", S("receipt"), S("x"), S("receipt"), S("r")}),
                                  ReceiptHex(S("r"), "C0", "C0")),
        Fails<StoreReceiptParams>("a float where the price text belongs",
                                  Join({"81", S("localized_price"), "CB 3F EF AE 14 7A E1 47 AE"}), InvalidCode(0xcb)),
        Reads<StoreReceiptRequest>("one element: no status entry", Join({"91", kReceipt}),
                                   Join({"92", kReceipt, "C0"})),
        Reads<StoreReceiptResponse>("an empty map", "80", "82 A6 30 36 30 30 30 35 C0 A6 30 35 30 30 30 31 C0", 1),
        Reads<StoreReceiptResponse>("the ids twice: the second list",
                                    Join({"82 A6 30 36 30 30 30 35 90 A6 30 36 30 30 30 35 C0"}),
                                    "82 A6 30 36 30 30 30 35 C0 A6 30 35 30 30 30 31 C0"),
    };
    ExpectReads(reads);
}

}  // namespace
}  // namespace Taleweave::Records
