// The wire forms of the API records: every byte example both ways, the catalogue of API ids
// and header lists, and the setters as the requests they build.

#include <gtest/gtest.h>

#include <functional>

#include "records/apis/server_apis.h"
#include "records/formatting/record_test_support.h"
#include "records/msgpack/msgpack_json.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// One record with its exact encoding. `encode` builds and encodes it, `read` decodes given bytes
// into an Outcome, and `bytes` holds the expected hex, in upper or lower case.
struct ByteExample {
    const char* what;
    std::function<std::vector<uint8_t>()> encode;
    std::function<Outcome(const std::vector<uint8_t>&)> read;
    const char* bytes;
};

// T has to be named at each call, because it cannot be deduced from a lambda through
// std::function. The record type then disappears behind the two function members, so examples of
// different types fit in one array.
template <class T>
ByteExample Example(const char* what, std::function<T()> make, const char* bytes) {
    // `make` is captured by copy, since the row is used after this call has returned.
    return {what, [make] { return EncodeRecord(make()); }, [](const std::vector<uint8_t>& b) { return ReadAs<T>(b); },
            bytes};
}

// Checks both directions against the same written bytes, so a change of key, field order or
// default id shows up here even when encoding and decoding still agree with each other.
TEST(ApiRecords, ByteExamplesBothWays) {
    // To read the hex: 8n opens a map of n entries, 9n an array of n elements, A0 to BF a string
    // of up to 31 bytes, and C0 is nil. So 92 82 A2 69 64 is an array of two whose first element
    // is a map of two starting with the key "id". In the error report, b1 announces the 17 bytes
    // of the failed request as JSON text and b8 the 24 bytes of the response text.
    const ByteExample examples[] = {
        Example<AnalyticsUploadParams>(
            "analytics upload entry",
            [] {
                // The id is left alone: its member default supplies 30 31 31 30 30 32, the text
                // 011002. Only `json` needs a value, here the two bytes 7B 7D.
                AnalyticsUploadParams p;
                p.json = "{}";
                return p;
            },
            "82 A2 69 64 A6 30 31 31 30 30 32 A4 6A 73 6F 6E A2 7B 7D"),
        Example<UserStatusRequest>(
            "user status request with nothing attached", [] { return UserStatusRequest{}; },
            "92 82 A2 69 64 A6 30 35 30 30 30 31 A6 30 31 31 30 30 32 C0 C0"),
        Example<PackageUrlParams>(
            "package url params",
            [] {
                PackageUrlParams p;
                p.package_name = "a.b";
                return p;
            },
            "82 A2 69 64 A6 30 31 30 30 30 33 AC 70 61 63 6B 61 67 65 5F 6E 61 6D 65 A3 61 2E 62"),
        Example<PackageUrlRequest>(
            "package url request",
            [] {
                // The same 82 map as in the params example, now behind 91: a request is an array
                // of entries, and the setter reaches into the entry.
                PackageUrlRequest r;
                r.SetPackageName("a.b");
                return r;
            },
            "91 82 A2 69 64 A6 30 31 30 30 30 33 AC 70 61 63 6B 61 67 65 5F 6E 61 6D 65 A3 61 2E 62"),
        Example<PackageUrlResponse>(
            "package url response",
            [] {
                // `result` is null in a fresh response, so it must be emplaced before `url` can be
                // set. The answer is a map keyed by the API id, 010003, with the result as a
                // nested map; the next example shows C0 in its place.
                PackageUrlResponse r;
                r.result.emplace().url = "u";
                return r;
            },
            "81 A6 30 31 30 30 30 33 81 A3 75 72 6C A1 75"),
        Example<PackageUrlResponse>(
            "package url response without result", [] { return PackageUrlResponse{}; }, "81 A6 30 31 30 30 30 33 C0"),
        Example<BareActionRequest>(
            "bare action request", [] { return BareActionRequest{}; }, "91 81 a2 69 64 a6 30 31 32 30 30 31"),
        Example<BareActionResponse>(
            "bare action response", [] { return BareActionResponse{}; }, "80"),
        Example<StringListRequest>(
            "string list request", [] { return StringListRequest{}; }, "91 81 A2 69 64 A6 30 31 32 30 30 34"),
        Example<StringListResponse>(
            "string list response",
            [] {
                // The list stands directly under its id 012004, with no inner map: 92 for two
                // strings, then A1 61 and A2 62 63.
                StringListResponse r;
                r.result = std::vector<String>{String("a"), String("bc")};
                return r;
            },
            "81 A6 30 31 32 30 30 34 92 A1 61 A2 62 63"),
        Example<StringListResponse>(
            "string list response without list", [] { return StringListResponse{}; }, "81 A6 30 31 32 30 30 34 C0"),
        Example<AssetParams>(
            "asset params",
            [] {
                // Both values are text, so 5 is written as A1 35 and not as the integer 05.
                AssetParams p;
                p.asset_id = "5";
                p.asset_num = "2";
                return p;
            },
            "83 A2 69 64 A6 30 31 32 30 30 33 A8 61 73 73 65 74 5F 69 64 A1 35 A9 61 73 73 65 74 5F "
            "6E 75 6D A1 32"),
        Example<AssetRequest>(
            "asset request for asset 5, number 2",
            [] {
                // The setters take numbers and store text: 5 becomes "5", giving the same 83 map
                // as the params example. The second element, 050001, is there without any setter,
                // with nil under its "011002" key.
                AssetRequest r;
                r.SetAssetId(5);
                r.SetAssetNum(2);
                return r;
            },
            "92 83 A2 69 64 A6 30 31 32 30 30 33 A8 61 73 73 65 74 5F 69 64 A1 35 A9 61 73 73 65 74 "
            "5F 6E 75 6D A1 32 82 A2 69 64 A6 30 35 30 30 30 31 A6 30 31 31 30 30 32 C0"),
        Example<AssetResponse>(
            "asset response without status", [] { return AssetResponse{}; }, "81 A6 30 35 30 30 30 31 C0"),
        Example<StatusActionRequest>(
            "status action request", [] { return StatusActionRequest{}; },
            "92 81 a2 69 64 a6 30 31 32 30 30 32 82 a2 69 64 a6 30 35 30 30 30 31 a6 30 31 31 "
            "30 30 32 c0"),
        Example<StatusActionResponse>(
            "status action response without status", [] { return StatusActionResponse{}; },
            "81 a6 30 35 30 30 30 31 c0"),
        Example<RequestErrorReportRequest>(
            "error report on a failed bare action",
            [] { return MakeRequestErrorReport(EncodeRecord(BareActionRequest{}), "X_RESPONSE_STATUS: Error"); },
            "91 83 a2 69 64 a6 30 31 31 30 30 34 a7 72 65 71 75 65 73 74 b1 5b 7b 22 69 64 22 3a 22 30 31 32 30 30 31 "
            "22 "
            "7d 5d a8 72 65 73 70 6f 6e 73 65 b8 58 5f 52 45 53 50 4f 4e 53 45 5f 53 54 41 54 55 53 3a 20 45 72 72 6f "
            "72"),
        Example<DramaSearchResponse>(
            "a drama search response never carries its dramas",
            [] {
                // Three summaries are put in, yet the result is 90, an array of no elements. Code
                // that needs the dramas cannot get them by encoding this record and decoding it
                // again.
                DramaSearchResponse r;
                r.dramas.emplace(3, DramaSummary{});
                return r;
            },
            "90"),
        Example<AssetGroup>(
            "asset group 4", [] { return AssetGroup::Point; }, "04"),
    };
    for (const auto& e : examples) {
        // Both sides of the comparison go through ToHex, so the mixed letter case of the examples
        // does not matter and a mismatch prints as readable hex.
        std::vector<uint8_t> expected = Hex(e.bytes);
        EXPECT_EQ(ToHex(e.encode()), ToHex(expected)) << e.what;
        // Decodes the written bytes rather than those just encoded, so a fault in encoding cannot
        // hide one in reading.
        Outcome read = e.read(expected);
        EXPECT_EQ(read.error, "") << e.what;
        // `value` is the decoded record encoded once more; equal hex means that no field was lost
        // on the way.
        EXPECT_EQ(read.value, ToHex(expected)) << e.what;
        // The reader must stop exactly at the end: a smaller size would mean bytes left unread.
        EXPECT_EQ(read.readSize, static_cast<int32_t>(expected.size())) << e.what;
    }
}

// Inputs that do not come back as they went in: foreign ids, surplus elements, unknown keys and
// unlisted enum numbers. None of them makes decoding fail.
TEST(ApiRecords, DecodingExamples) {
    // The map holds id "x", a nil asset_id and asset_num "2".
    Outcome asset =
        ReadHex<AssetParams>("83 A2 69 64 A1 78 A8 61 73 73 65 74 5F 69 64 C0 A9 61 73 73 65 74 5F 6E 75 6D A1 32");
    // The expected record never sets an id, so the incoming "x" must have been dropped and the
    // default 012003 kept. This is the effect of a read-only id: an answer or a stored record
    // cannot rename an entry.
    EXPECT_EQ(asset.value, EncodedHex([] {
                  AssetParams p;
                  p.asset_num = "2";
                  return p;
              }()));
    // The ignored id still counts: 1 byte for the map header, 5 for the id pair, 10 for asset_id
    // with nil and 12 for asset_num with "2" make 28.
    EXPECT_EQ(asset.readSize, 28);
    Outcome request = ReadHex<AssetRequest>("93 C0 C0 C0");
    // The request has two elements, so the third nil is skipped and the record encodes as an array
    // of two. Nil elements stay null; they are not replaced by default entries.
    EXPECT_EQ(request.value, "92 c0 c0");
    // The skipped element is consumed too: one header byte and three nils. If it were left unread,
    // whatever follows the record would be read from the wrong place.
    EXPECT_EQ(request.readSize, 4);
    // Two maps are consumed, the dramas stay null.
    Outcome search = ReadHex<DramaSearchResponse>("92 81 a1 61 01 80");
    EXPECT_EQ(search.value, "90");
    // One byte for the array header, four for the map {"a": 1} and one for the empty map.
    EXPECT_EQ(search.readSize, 6);
    // A receipt response under the other API id holds no transaction ids.
    auto receipt = DecodeRecord<StoreReceiptResponse>(Hex("81 " + S("060006") + " 91 " + S("t")));
    // The unfamiliar key is passed over without an error, so success alone does not tell that the
    // expected list was present.
    ASSERT_TRUE(receipt);
    EXPECT_FALSE(receipt->transaction_ids);
    // The drama's "sex" stays the number it is.
    auto drama = DecodeRecord<DramaInfo>(Hex("81 " + S("sex") + " 02"));
    EXPECT_EQ(drama->sex, DramaSex::Male);
    // The number is taken over as it is, with no check against a list of values, so code that
    // switches on `sex` has to cope with others such as 7.
    EXPECT_EQ(DecodeRecord<DramaInfo>(Hex("81 " + S("sex") + " 07"))->sex, static_cast<DramaSex>(7));
    // An entry of three texts keeps the first two.
    auto entry = DecodeRecord<I18nEntry>(Hex("93 " + S("A") + " " + S("b") + " " + S("c")));
    EXPECT_EQ(entry->text_id, "A");
    EXPECT_EQ(entry->text, "b");
    // "020004" is read although the request never asks for it; absent keys leave null.
    auto login = DecodeRecord<LoginResponse>(Hex("81 " + S("020004") + " 81 " + S("drama_group") + " 90"));
    // The && chain stops at the first null, so no empty level is dereferenced. ASSERT ends the
    // test here, because the next line dereferences the whole path.
    ASSERT_TRUE(login && login->drama_groups && login->drama_groups->drama_group);
    // 90 gives a list that is present but empty, which differs from the null that an absent key
    // leaves.
    EXPECT_TRUE(login->drama_groups->drama_group->empty());
    EXPECT_FALSE(login->ad_bonus);
}

// The "id" of every element of a request as it goes out ("null" for a nil element).
std::vector<std::string> ElementIds(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> ids;
    MessagePackReader reader(bytes);
    // Walks the raw MessagePack instead of decoding a record, so the ids seen are those on the
    // wire and not defaults filled in by a formatter.
    uint32_t count = reader.ReadArrayHeader();
    for (uint32_t i = 0; i < count; ++i) {
        // A nil element is consumed here; otherwise the reader has not moved and the map header is
        // still next.
        if (reader.TryReadNil()) {
            ids.emplace_back("null");
            continue;
        }
        // Stays in place when a map has no "id" key, so such an element appears in the comparison
        // instead of shifting the later ones.
        std::string id = "(none)";
        uint32_t entries = reader.ReadMapHeader();
        for (uint32_t e = 0; e < entries; ++e) {
            // The id is looked for by key, not by position. Nested keys do not take part: the
            // "011002" inside a 050001 element is skipped along with its value.
            std::optional<std::string> key = reader.ReadString();
            if (key == "id") {
                id = *reader.ReadString();
            } else {
                // Passes over the whole value, nested maps and arrays included, so that the reader
                // stands on the next key.
                reader.Skip();
            }
        }
        ids.push_back(id);
    }
    return ids;
}

// What an API declares beside what is expected of it. `headers` is a span onto the API's own
// static list and owns nothing, while `expectedHeaders` and `ids` are owned copies. `ids` has one
// item per request element.
struct CatalogueRow {
    const char* api;
    std::string_view id;
    std::span<const std::string_view> headers;
    std::vector<std::string_view> expectedHeaders;
    std::function<std::vector<uint8_t>()> freshRequest;
    std::vector<std::string> ids;
};

// Takes the actual values from Api, so a row states just the expectations. Api must offer kId,
// RequiredHeaders and a Request that can be default-constructed.
template <class Api>
CatalogueRow Row(const char* name, std::vector<std::string_view> headers, std::vector<std::string> ids) {
    return {name,
            Api::kId,
            Api::RequiredHeaders,
            std::move(headers),
            [] { return EncodeRecord(typename Api::Request{}); },
            std::move(ids)};
}

// Pins the id, the ordered header list and the ordered element ids of each listed API. Adding,
// removing or moving an element of a request therefore means changing its row as well.
TEST(ApiRecords, CatalogueOfApiIdsAndHeaderLists) {
    using V = std::vector<std::string_view>;
    const V adid{"X-adid", "X-analytics"};
    // Order is part of the comparison: ChapterJump has these same five headers with X-adid and
    // X-analytics first, so it spells out its own list.
    const V versioned{"X-appVersion", "X-osType", "X-versionCheck", "X-adid", "X-analytics"};
    // The "null" that ends the Login and UserStatus rows is the element for the analytics upload,
    // which is nil until something is attached.
    const CatalogueRow rows[] = {
        Row<AssetApi>("Asset", adid, {"012003", "050001"}),
        Row<BareActionApi>("BareAction", adid, {"012001"}),
        Row<ChapterEndApi>("ChapterEnd", adid, {"050017", "050004", "050001"}),
        Row<ChapterJumpApi>("ChapterJump", {"X-adid", "X-analytics", "X-appVersion", "X-osType", "X-versionCheck"},
                            {"050019", "050001", "050005", "050014"}),
        Row<ChapterOpenApi>("ChapterOpen", versioned, {"050008", "050001", "050005", "050014"}),
        Row<DramaDataApi>("DramaData", adid, {"020001"}),
        Row<DramaSearchApi>("DramaSearch", adid, {"020005"}),
        Row<EventReportApi>("EventReport", adid, {"011003"}),
        Row<ExchangeApi>("Exchange", adid, {"060004", "050001"}),
        Row<I18nApi>("I18n", adid, {"070002"}),
        Row<LanguageListApi>("LanguageList", {"X-versionCheck", "X-appType", "X-packagename", "X-adid", "X-analytics"},
                             {"070001"}),
        Row<LocalPurchaseApi>("LocalPurchase", adid, {"080002", "080001", "050001"}),
        Row<LogReportApi>("LogReport", {"X-ignoreError", "X-report", "X-adid", "X-analytics"}, {"011005"}),
        Row<LoginApi>("Login",
                      {"X-versionCheck", "X-appVersion", "X-osType", "X-countryCode", "X-deviceName", "X-referrer",
                       "X-appType", "X-packagename", "X-adid", "X-analytics"},
                      {"010001", "020001", "010004", "010006", "050001", "013003", "070001", "060001", "060002",
                       "010005", "010007", "null"}),
        Row<ManifestListApi>("ManifestList", adid, {"020007"}),
        Row<MinigameAdBonusApi>("MinigameAdBonus", adid, {"013002", "050001"}),
        Row<MinigameStartApi>("MinigameStart", adid, {"013001", "050001"}),
        Row<PackageUrlApi>("PackageUrl", adid, {"010003"}),
        Row<ProgressLoadApi>("ProgressLoad",
                             {"X-appVersion", "X-osType", "X-referrer", "X-versionCheck", "X-adid", "X-analytics"},
                             {"050008", "050001", "080001", "050005", "050014"}),
        Row<PurchaseCompleteApi>("PurchaseComplete", adid, {"060008"}),
        Row<PurchaseReceiptApi>("PurchaseReceipt", versioned, {"060006", "050001"}),
        Row<RequestErrorReportApi>("RequestErrorReport", {"X-ignoreError", "X-report", "X-adid", "X-analytics"},
                                   {"011004"}),
        Row<ResetGameProgressApi>("ResetGameProgress", adid, {"050006"}),
        Row<ResourceListApi>("ResourceList", {"X-ignoreError", "X-adid", "X-analytics"}, {"020002"}),
        Row<RestartChapterApi>("RestartChapter", adid, {"050009", "050001", "050005", "050014"}),
        Row<SaveProgressApi>("SaveProgress", {"X-ignoreError", "X-adid", "X-analytics"},
                             {"050004", "050015", "011006"}),
        Row<SetLanguageApi>("SetLanguage", {"X-appType", "X-adid", "X-analytics"}, {"050007", "050001"}),
        Row<ShopCatalogApi>("ShopCatalog", adid, {"060001", "060002"}),
        Row<ShopProductApi>("ShopProduct", adid, {"060003", "050001"}),
        Row<StatusActionApi>("StatusAction", adid, {"012002", "050001"}),
        Row<StoreReceiptApi>("StoreReceipt", versioned, {"060005", "050001"}),
        Row<StringListApi>("StringList", {}, {"012004"}),
        Row<TicketRefillApi>("TicketRefill", adid, {"050011", "050001"}),
        Row<UserStatusApi>("UserStatus", adid, {"050001", "null"}),
        Row<VideoBonusApi>("VideoBonus", adid, {"050018", "050001"}),
    };
    for (const auto& row : rows) {
        // Copied into a vector because std::span has no equality operator.
        EXPECT_EQ(V(row.headers.begin(), row.headers.end()), row.expectedHeaders) << row.api;
        EXPECT_EQ(ElementIds(row.freshRequest()), row.ids) << row.api;
        // `front` needs at least one id in the row. For example, ChapterEnd starts with 050017, so
        // that is its kId, although it also carries 050004 and 050001.
        EXPECT_EQ(row.id, row.ids.front()) << row.api << ": the API's id is that of its first entry";
    }
    // AnalyticsApi has no Request type, so it cannot be a Row and is checked on its own.
    EXPECT_TRUE(AnalyticsApi::RequiredHeaders.empty());
}

// A request built by setters, with the JSON text of its whole encoding. Comparing the whole text
// also catches a setter that writes into an element it should leave alone.
struct SetterCase {
    const char* what;
    std::function<std::vector<uint8_t>()> build;
    const char* json;
};

// T is given by the caller, which lets the cases pass generic lambdas: `auto& r` becomes T& when
// the lambda is stored in the std::function.
template <class T>
SetterCase Built(const char* what, std::function<void(T&)> set, const char* json) {
    return {what,
            [set] {
                // Starts from a fresh request on each call, so fields without a setter call show
                // their defaults.
                T request;
                set(request);
                return EncodeRecord(request);
            },
            json};
}

// One setter may fill several elements, and the same setter name reaches different elements in
// different requests. The expected texts record which ones, with ids and numbers mostly sent as
// text.
TEST(ApiRecords, SettersBuildTheRequestsOfTheFlows) {
    const SetterCase cases[] = {
        Built<ProgressLoadRequest>(
            "progress load of drama 7, server episode 12",
            [](auto& r) {
                // One call fills four elements: 050008, 080001, 050005 and 050014 all show
                // drama_id "7".
                r.SetDramaId(7);
                // The 12 arrives in the 050008 element alone; the 080001 element goes out with
                // episode_id "0".
                r.SetEpisodeId(12);
                r.SetChapterId(1);
                r.SetSaveSlot(1);
            },
            R"([{"id":"050008","drama_id":"7","episode_id":"12","chapter_id":"1","save_slot":"1"},)"
            R"({"id":"050001","011002":null},{"id":"080001","drama_id":"7","episode_id":"0"},)"
            R"({"id":"050005","drama_id":"7"},{"id":"050014","drama_id":"7"}])"),
        Built<ChapterOpenRequest>(
            "chapter opening",
            [](auto& r) {
                // Shares its first element id, 050008, with the progress load but has no 080001
                // element, so the drama id lands in three places here.
                r.SetDramaId(7);
                r.SetEpisodeId(12);
                r.SetChapterId(2);
                r.SetSaveSlot(1);
            },
            R"([{"id":"050008","drama_id":"7","episode_id":"12","chapter_id":"2","save_slot":"1"},)"
            R"({"id":"050001","011002":null},{"id":"050005","drama_id":"7"},)"
            R"({"id":"050014","drama_id":"7"}])"),
        Built<ChapterEndRequest>(
            "end of chapter 3 of the second episode, counter raised to 41",
            [](auto& r) {
                r.SetDramaId(7);
                r.SetEpisodeId(12);
                // Fills chapter_id in the 050017 and 050004 elements and also derives `point` as
                // the chapter less one: 3 gives "2". There is no separate call for `point`.
                r.SetChapterId(3);
                r.SetStoryId(2);
                r.SetCommandId(41);
                r.SetSaveSlot(1);
                r.SetData("{}");
            },
            R"([{"id":"050017","drama_id":"7","episode_id":"12","chapter_id":"3"},)"
            R"({"id":"050004","drama_id":"7","episode_id":"12","story_id":"2","chapter_id":"3",)"
            R"("command_id":"41","point":"2","save_slot":"1","data":"{}"},)"
            R"({"id":"050001","011002":null}])"),
        Built<SaveProgressRequest>(
            "a fresh save upload", [](auto&) {},
            R"([{"id":"050004","drama_id":null,"episode_id":null,"story_id":null,)"
            R"("chapter_id":null,"command_id":null,"point":null,"save_slot":null,"data":null},)"
            R"({"id":"050015","drama_id":null,"nickname":null},)"
            R"({"id":"011006","drama_id":null,"episode_id":null,"chapter_id":null,)"
            R"("systemvol":null,"appvol":null}])"),
        Built<SaveProgressRequest>(
            "a save upload at chapter 1 with volumes 1 and 0.25",
            [](auto& r) {
                r.SetDramaId(7);
                // Goes to the 050004 and 011006 elements; the nickname element 050015 has no
                // episode_id.
                r.SetEpisodeId(12);
                // Chapter 1 gives point "0". The fresh upload above shows null for both, and
                // chapter 0 below gives "-1", so the result is not held at zero.
                r.SetChapterId(1);
                r.SetStoryId(1);
                r.SetCommandId(5);
                r.SetSaveSlot(1);
                // A null text keeps its key and is written as null, the same as if the setter had
                // not been called.
                r.SetData(std::nullopt);
                r.SetNickname("Ann");
                // Volumes become text in their shortest form: 1.0f is "1" with no decimals and
                // 0.25f is "0.25".
                r.SetSystemVolume(1.0f);
                r.SetAppVolume(0.25f);
            },
            R"([{"id":"050004","drama_id":"7","episode_id":"12","story_id":"1","chapter_id":"1",)"
            R"("command_id":"5","point":"0","save_slot":"1","data":null},)"
            R"({"id":"050015","drama_id":"7","nickname":"Ann"},)"
            R"({"id":"011006","drama_id":"7","episode_id":"12","chapter_id":"1",)"
            R"("systemvol":"1","appvol":"0.25"}])"),
        Built<SaveProgressRequest>(
            "chapter 0 gives the point -1", [](auto& r) { r.SetChapterId(0); },
            R"([{"id":"050004","drama_id":null,"episode_id":null,"story_id":null,)"
            R"("chapter_id":"0","command_id":null,"point":"-1","save_slot":null,"data":null},)"
            R"({"id":"050015","drama_id":null,"nickname":null},)"
            R"({"id":"011006","drama_id":null,"episode_id":null,"chapter_id":"0",)"
            R"("systemvol":null,"appvol":null}])"),
        Built<RestartChapterRequest>(
            "restart of drama 12", [](auto& r) { r.SetDramaId(12); },
            R"([{"id":"050009","drama_id":"12","episode_id":null,"chapter_id":null,)"
            R"("save_slot":null},{"id":"050001","011002":null},)"
            R"({"id":"050005","drama_id":"12"},{"id":"050014","drama_id":"12"}])"),
        Built<ChapterJumpRequest>(
            "jump to the first chapter of server episode 12",
            [](auto& r) {
                r.SetDramaId(7);
                // Here the 050005 element takes the episode id too, unlike in the progress load
                // and the chapter opening, where it holds just the drama id.
                r.SetEpisodeId(12);
                r.SetChapterId(1);
                r.SetSaveSlot(1);
            },
            R"([{"id":"050019","drama_id":"7","episode_id":"12","chapter_id":"1","save_slot":"1"},)"
            R"({"id":"050001","011002":null},{"id":"050005","drama_id":"7","episode_id":"12"},)"
            R"({"id":"050014","drama_id":"7"}])"),
        Built<SetLanguageRequest>(
            "language 3", [](auto& r) { r.SetLanguageId(3); },
            R"([{"id":"050007","language_id":"3"},{"id":"050001","011002":null}])"),
        Built<ResetGameProgressRequest>(
            "reset of episode 7 of drama 12",
            [](auto& r) {
                r.SetDramaId(12);
                r.SetEpisodeId(7);
                r.SetSaveSlot(1);
            },
            R"([{"id":"050006","drama_id":"12","episode_id":"7","save_slot":"1"}])"),
        Built<LocalPurchaseRequest>(
            "buying \"abc\" of drama 12, episode 3, chapter 40",
            [](auto& r) {
                r.SetProductKey("abc");
                // Set second but written last: the output follows the field order of the record,
                // not the order of the calls.
                r.SetProductNum(1);
                r.SetDramaId(12);
                // Reaches both 080002 and 080001, so this 080001 element carries "3" where the
                // progress load sends "0".
                r.SetEpisodeId(3);
                r.SetChapterId(40);
            },
            R"([{"id":"080002","product_key":"abc","drama_id":"12","episode_id":"3",)"
            R"("chapter_id":"40","product_num":"1"},{"id":"080001","drama_id":"12",)"
            R"("episode_id":"3"},{"id":"050001","011002":null}])"),
        Built<ExchangeRequest>(
            "50 of asset 7 for 100 points",
            [](auto& r) {
                r.SetAssetId(7);
                r.SetAssetNum(50);
                // As a request field the enum value goes out as the text "4", whereas the bare
                // AssetGroup in the byte examples is the integer 04.
                r.SetExchangeAssetGroupId(AssetGroup::Point);
                r.SetExchangeAssetNum(100);
            },
            R"([{"id":"060004","asset_id":"7","asset_num":"50","exchange_asset_group_id":"4",)"
            R"("exchange_asset_num":"100"},{"id":"050001","011002":null}])"),
        Built<ShopProductRequest>(
            "shop product 12", [](auto& r) { r.SetShopProductId(12); },
            R"([{"id":"060003","shop_product_id":"12"},{"id":"050001","011002":null}])"),
        Built<ShopProductRequest>(
            "shop product never set", [](auto&) {},
            R"([{"id":"060003","shop_product_id":null},{"id":"050001","011002":null}])"),
        Built<ShopCatalogRequest>(
            "fresh shop catalogue", [](auto&) {}, R"([{"id":"060001"},{"id":"060002"}])"),
        Built<PurchaseReceiptRequest>(
            "fresh receipt upload", [](auto&) {},
            R"([{"id":"060006","receipt":null,"currency_code":null,"localized_price":null},)"
            R"({"id":"050001","011002":null}])"),
        Built<PurchaseReceiptRequest>(
            "receipt with a price of scale 2",
            [](auto& r) {
                r.SetReceipt("r");
                r.SetCurrencyCode("EUR");
                // The pair is the digits and the scale: 150 with scale 2 is "1.50". The trailing
                // zero survives, so the scale is not reduced.
                r.SetLocalizedPrice(Decimal{150, 2});
            },
            R"([{"id":"060006","receipt":"r","currency_code":"EUR","localized_price":"1.50"},)"
            R"({"id":"050001","011002":null}])"),
        Built<StoreReceiptRequest>(
            "fresh store receipt upload", [](auto&) {},
            R"([{"id":"060005","receipt":null,"currency_code":null,"localized_price":null},)"
            R"({"id":"050001","011002":null}])"),
        Built<PurchaseCompleteRequest>(
            "two transaction ids",
            [](auto& r) {
                r.SetTransactionIds(std::vector<String>{String("t1"), String("t2")});
            },
            R"([{"id":"060008","transaction_ids":["t1","t2"]}])"),
        Built<PurchaseCompleteRequest>(
            "no transaction ids", [](auto& r) { r.SetTransactionIds(std::nullopt); },
            R"([{"id":"060008","transaction_ids":null}])"),
        Built<ResourceListRequest>(
            "resource list of drama 7 with an empty hash list",
            [](auto& r) {
                // This drama_id stays a number, 7 without quotes, while the manifest list and
                // drama data requests below send theirs as text.
                r.SetDramaId(7);
                r.SetPackageName("com.example");
                // An empty list is written as [], distinct from the null that the purchase
                // completion sends for a list that is not there.
                r.SetHashList(std::vector<String>{});
            },
            R"([{"id":"020002","drama_id":7,"package_name":"com.example","hash_list":[]}])"),
        Built<ManifestListRequest>(
            "manifest list of drama 12, serial 3",
            [](auto& r) {
                r.SetDramaId(12);
                r.SetSerial(3);
            },
            R"([{"id":"020007","drama_id":"12","serial":"3"}])"),
        Built<LanguageListRequest>(
            "language list for app type 3", [](auto& r) { r.SetAppType(AppType::Line3); },
            R"([{"id":"070001","app_type_id":"3"}])"),
        Built<I18nRequest>(
            "texts of language 2", [](auto& r) { r.SetLanguageId(2); }, R"([{"id":"070002","language_id":"2"}])"),
        Built<DramaDataRequest>(
            "drama 42 travels as text", [](auto& r) { r.SetDramaId(42); }, R"([{"id":"020001","drama_id":"42"}])"),
        Built<LogReportRequest>(
            "log report of a, nil, b",
            [](auto& r) {
                r.SetCondition("a");
                // The key `type` stays in the map with null; leaving the value out does not
                // shorten the entry.
                r.SetType(std::nullopt);
                r.SetTrace("b");
            },
            R"([{"id":"011005","condition":"a","type":null,"trace":"b"}])"),
        Built<EventReportRequest>(
            "event report whose counter cannot replace drama_id",
            [](auto& r) {
                r.SetDramaId(3);
                r.SetEpisodeId(40);
                r.SetChapterId(2);
                r.SetDesc("x");
                // A Dictionary can be null, so it is created in place before `->` may be used.
                Dictionary<std::string, int32_t> counters(std::in_place);
                // Collides with a field of the entry itself. The output keeps drama_id "3", and
                // the counter's 9 is dropped.
                counters->insert_or_assign("drama_id", 9);
                // A free name becomes one more key of the same map, after the fixed ones, with its
                // number as text: "hits":"5".
                counters->insert_or_assign("hits", 5);
                r.AddCounters(counters);
                // A null dictionary adds nothing and leaves the earlier counters in place.
                r.AddCounters(std::nullopt);
            },
            R"([{"id":"011003","drama_id":"3","episode_id":"40","chapter_id":"2","desc":"x",)"
            R"("hits":"5"}])"),
        Built<LoginRequest>(
            "login of user u for package p, constants version 0, app type 1",
            [](auto& r) {
                r.SetAccountId("u");
                // Fills package_name in two elements, 020001 and 010005; the account id goes into
                // 010001 alone.
                r.SetPackageName("p");
                r.SetConstantsVersion("0");
                r.SetAppType(AppType::Line1);
            },
            R"([{"id":"010001","account_id":"u"},{"id":"020001","package_name":"p"},)"
            R"({"id":"010004"},{"id":"010006","version":"0"},{"id":"050001","011002":null},)"
            R"({"id":"013003"},{"id":"070001","app_type_id":"1"},{"id":"060001"},{"id":"060002"},)"
            R"({"id":"010005","package_name":"p"},{"id":"010007"},null])"),
        Built<DramaSearchRequest>(
            "drama search", [](auto& r) { r.SetKeyword("k"); }, R"([{"id":"020005","keyword":"k"}])"),
    };
    // Compared as JSON text, so key order and the difference between 7 and "7" both count.
    for (const auto& c : cases) EXPECT_EQ(MessagePackToJson(c.build()).value(), c.json) << c.what;
}

// Encodes the same receipt through both types, swaps the id in one result and expects equal bytes.
// A field added to one type and not to the other fails here.
TEST(ApiRecords, ReceiptRecordsUnderBothApiIdsDifferOnlyInTheId) {
    PurchaseReceiptRequest purchase;
    StoreReceiptRequest store;
    purchase.SetReceipt("rcpt");
    store.SetReceipt("rcpt");
    purchase.SetLocalizedPrice(Decimal{99, 2});
    store.SetLocalizedPrice(Decimal{99, 2});
    std::string a = EncodedHex(purchase);
    std::string b = EncodedHex(store);
    // Both ids have six characters, so equal records have equal hex lengths even before the swap.
    ASSERT_EQ(a.size(), b.size());
    std::string id6 = S("060006");
    std::string id5 = S("060005");
    // Must hold before the next line, since replacing at npos would throw.
    ASSERT_NE(a.find(id6), std::string::npos);
    // Swaps the first occurrence alone; any further difference remains and fails the comparison.
    a.replace(a.find(id6), id6.size(), id5);
    EXPECT_EQ(a, b);
}

TEST(ApiRecords, CarriersAttachAnalyticsReplacingEarlierEntries) {
    UserStatusRequest request;
    request.AttachAnalytics(R"({"list":[1]})");
    request.AttachAnalytics(R"({"list":[2]})");
    // The upload is the second element of the request, and the "011002" key inside the 050001
    // entry stays null. The list appears with escaped quotes because it travels as a string, not
    // as nested data.
    EXPECT_EQ(MessagePackToJson(EncodeRecord(request)).value(),
              R"([{"id":"050001","011002":null},{"id":"011002","json":"{\"list\":[2]}"}])");
    LoginResponse response;
    response.acknowledged_ids = std::vector<String>{String("a")};
    // Read through the interface, as AnalyticsPiggyback does, to show that the response hands out
    // its own list.
    const IAnalyticsAck& ack = response;
    EXPECT_EQ(ack.AcknowledgedAnalytics(), response.acknowledged_ids);
    // A nil list acknowledges nothing.
    auto decoded = DecodeRecord<AnalyticsAckBase>(Hex("81 " + S("011002") + " c0"));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->AcknowledgedAnalytics());
}

TEST(ApiRecords, SettersOnADecodedRequestWithoutItsEntryMakeOne) {
    // An empty array is a valid request: elements that are not there leave null, not the default
    // entry that a newly constructed request has.
    auto request = DecodeRecord<DramaDataRequest>(Hex("90"));
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->params);
    request->SetDramaId(5);
    // The entry made by the setter has its default id, so the request is complete again and not
    // just a lone drama_id.
    EXPECT_EQ(MessagePackToJson(EncodeRecord(*request)).value(), R"([{"id":"020001","drama_id":"5"}])");
}

}  // namespace
}  // namespace Taleweave::Records
